// Fuzz target: setup's reader of key files (lines ended by CR LF or LF alone), asked for the
// sections and keys the text itself names, as setup asks for the ones it knows.
#include "FuzzDriver.h"

#include "IniFile.h"

#include <set>
#include <string_view>
#include <unordered_set>

namespace {

// Up to limit distinct texts found between open and close (a section's name) or at the start
// of a line up to '=' (a key).
std::set<std::string> Names(const std::string& text, size_t limit, bool sections) {
    std::set<std::string> names;
    size_t at = 0;
    while (names.size() < limit && at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (sections) {
            size_t open = line.find('['), close = line.find(']', open);
            if (open != std::string::npos && close != std::string::npos) names.insert(line.substr(open + 1, close - open - 1));
        } else if (line.find('=') != std::string::npos) {
            names.insert(line.substr(0, line.find('=')));
        }
        at = end + 1;
    }
    return names;
}

class IniFileFuzz : public fuzz::Target {
public:
    IniFileFuzz() : Target("inifile") {}

    fuzz::InputFormat Format() const override {
        fuzz::InputFormat format;
        format.Tokens = {"[", "]", "=", "\r\n", "\r", "\n", "[SETUP_INFO]", "[GENERAL_INFO]", "ProductName=",
                         "yes", "TRUE", "1", " ", "\t", "[]", "=\r\n"};
        format.Separators = "\r\n=]";
        return format;
    }

    fuzz::Outcome Run(const std::string& input) override {
        IniFile ini = IniFile::FromText(input);
        // The lines of the text (ended by CR LF or LF alone), looked up whole: finding a long line
        // in the text instead would cost the text's length for every character of a long run.
        std::unordered_set<std::string_view> lines;
        for (size_t at = 0, end; (end = input.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string_view line = std::string_view(input).substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines.insert(line);
        }
        std::set<std::string> sections = Names(input, 8, true);
        sections.insert("SETUP_INFO");
        sections.insert("");
        std::set<std::string> keys = Names(input, 16, false);
        keys.insert("ProductName");
        for (const std::string& section : sections) {
            const int count = ini.GetLineCount(section);
            FUZZ_CHECK(count >= 0, section);
            std::string line;
            for (int n : {0, 1, count / 2, count - 1}) {
                if (n < 0 || n >= count) continue;
                FUZZ_CHECK(ini.GetLine(section, n, line), section + " line " + std::to_string(n));
                FUZZ_CHECK(!line.empty() && line.find("\r\n") == std::string::npos, line);
            }
            FUZZ_CHECK(!ini.GetLine(section, count, line) && line.empty(), section);
            FUZZ_CHECK(!ini.GetLine(section, -1, line), section);
            for (const std::string& key : keys) {
                std::string value;
                bool found = ini.GetValue(section, key, std::string(), value);
                FUZZ_CHECK(found == !value.empty(), key);
                // A value comes whole from one line of the text.
                if (found) FUZZ_CHECK(lines.count(key + "=" + value), key);
                bool flag = ini.GetBool(section, key, true);
                if (!found) FUZZ_CHECK(flag, key);
                // The default stands for a missing key; a key without a value gives an empty text.
                const std::string withDefault = ini.GetValue(section, key, "default");
                FUZZ_CHECK(found ? withDefault == value : withDefault == "default" || withDefault.empty(), key);
            }
        }
        return fuzz::Outcome::Accepted;
    }
};

}  // namespace

FUZZ_MAIN(IniFileFuzz)
