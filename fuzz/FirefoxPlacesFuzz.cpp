// Fuzz target: a Firefox places.sqlite: written into the sandbox, copied and read through SQLite
// as an import reads a profile, then the import and round trip every bookmark reader's result
// goes through. Refused: a file SQLite or the reader refuses with its message (it must name
// the file), and a database with nothing to import.
#include "ExchangeChecks.h"

#include "FirefoxPlaces.h"
#include "Sandbox.h"

#include <windows.h>

namespace {

class FirefoxPlacesFuzz : public fuzz::Target {
public:
    FirefoxPlacesFuzz() : Target("firefoxplaces") {}

    fuzz::InputFormat Format() const override {
        fuzz::InputFormat format;
        format.Tokens = {"SQLite format 3", std::string(4, '\0'), std::string(4, '\xFF'), "moz_bookmarks", "moz_places",
                         "root________", "toolbar_____", "tags________", "http://a/", "place:", "javascript:"};
        format.Separators = std::string("\0\x01\x0D", 3);
        format.MaxSize = 1u << 20;
        return format;
    }

    void Begin(const std::string& sandbox, const std::string&) override {
        folder_ = fuzz::InputFolder(sandbox + "\\profile");
    }

    fuzz::Outcome Run(const std::string& input) override {
        FUZZ_CHECK(folder_.Renew(), "no input folder");
        const std::string file = folder_.Path() + "\\places.sqlite";
        {
            HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            FUZZ_CHECK(h != INVALID_HANDLE_VALUE, "cannot write the input");
            DWORD put = 0;
            WriteFile(h, input.data(), static_cast<DWORD>(input.size()), &put, nullptr);
            CloseHandle(h);
        }
        TBookmarkTree tree;
        try {
            tree = ReadFirefoxProfile(file);
        } catch (const EBookmarkError& e) {
            FUZZ_CHECK(std::string(e.what()).find(file) != std::string::npos, std::string("a message naming no file: ") + e.what());
            return fuzz::Outcome::Refused;
        }
        // The reader works on a copy: the profile's own file is as it was.
        HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        FUZZ_CHECK(h != INVALID_HANDLE_VALUE, "the profile's file is gone");
        std::string back(input.size() + 1, '\0');
        DWORD got = 0;
        ReadFile(h, &back[0], static_cast<DWORD>(back.size()), &got, nullptr);
        CloseHandle(h);
        back.resize(got);
        FUZZ_CHECK(back == input, "the profile's own file was changed");
        return fuzz::CheckImportAndRoundTrip(tree);
    }

private:
    fuzz::InputFolder folder_;
};

}  // namespace

FUZZ_MAIN(FirefoxPlacesFuzz)
