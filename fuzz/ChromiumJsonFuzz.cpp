// Fuzz target: a Chromium "Bookmarks" file (JSON): the reader over the JSON library's events,
// then the import and round trip every bookmark reader's result goes through. Refused: a file
// with nothing to import.
#include "ExchangeChecks.h"

#include "ChromiumBookmarks.h"

namespace {

class ChromiumJsonFuzz : public fuzz::Target {
public:
    ChromiumJsonFuzz() : Target("chromiumjson") {}

    fuzz::InputFormat Format() const override {
        fuzz::InputFormat format;
        format.Tokens = {"{", "}", "[", "]", ",", ":", "\"children\":[", "\"type\":\"folder\"", "\"type\":\"url\"",
                         "\"name\":", "\"url\":", "\"date_added\":\"13344991200000000\"", "\"roots\":{", "null", "true",
                         "1e999", "-0", "\"\\u0000\"", "\"\\ud83d\\ude00\"", "\"\\u00E9\"", "\"javascript:x\"",
                         "\"http://a/\"", "{\"type\":\"folder\",\"name\":\"f\",\"children\":[", "/*", "*/", "//"};
        format.Separators = "{}[],:\"";
        return format;
    }

    fuzz::Outcome Run(const std::string& input) override {
        return fuzz::CheckImportAndRoundTrip(ReadChromiumBookmarks(input));
    }
};

}  // namespace

FUZZ_MAIN(ChromiumJsonFuzz)
