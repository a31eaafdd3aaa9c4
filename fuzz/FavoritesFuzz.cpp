// Fuzz target: the Favorites scan over a folder tree of .URL files and folders, then the
// records it made saved as a link file, read back and listed.
//
// An input describes the tree: a line "> path" starts a file (or, ending in "\", a folder)
// below the favorites folder; the lines after it, up to the next "> " line, are the file.
#include "FuzzDriver.h"
#include "Sandbox.h"

#include "Favorites.h"
#include "LinkStore.h"
#include "Paths.h"
#include "StoreTestSupport.h"

#include <windows.h>

#include <cstring>

namespace {

class FavoritesFuzz : public fuzz::Target {
public:
    FavoritesFuzz() : Target("favorites") {}

    fuzz::InputFormat Format() const override {
        fuzz::InputFormat format;
        format.Tokens = {"\r\n> ", ".url", ".URL", "\\", "[InternetShortcut]\r\n", "URL=", "\r\n", "..\\", "\r\n> a\\"};
        format.Separators = "\r\n\\=";
        return format;
    }

    void Begin(const std::string& sandbox, const std::string&) override {
        folder_ = fuzz::InputFolder(sandbox + "\\Favorites");
        saved_ = sandbox + "\\scan.ldb";
    }

    fuzz::Outcome Run(const std::string& input) override {
        FUZZ_CHECK(folder_.Renew(), folder_.Path());
        favorites_ = folder_.Path();
        bool refused = !WriteTree(input);

        TLinkList list;
        ScanFavoritesFolder(list, favorites_);
        for (const TLinkRecord& r : list) {
            const std::string path(r.GetPath());
            FUZZ_CHECK(StartsWith(path, RootFolder), path);
            // Every record names what is on disk: a folder, or a shortcut file.
            const std::string onDisk = favorites_ + path.substr(std::strlen("Favorites"));
            // The shortcut search also finds "x.URLy" (by its short name), as the system's own does.
            FUZZ_CHECK(r.IsFolder() ? path.back() == '\\' : r.GetItemType() == UrlType, path);
            // A path the record had to cut names nothing.
            if (path.size() < 255)
                FUZZ_CHECK(GetFileAttributesA(onDisk.c_str()) != INVALID_FILE_ATTRIBUTES, "no such place: " + onDisk);
        }

        // The scan's records as the import leaves them: unsorted in the list, then saved and read.
        ScriptedPrompter prompter;
        LinkStore store(prompter);
        store.LinkList = list;
        store.SaveLinkFile(saved_);
        store.LoadLinkFile(saved_);
        FUZZ_CHECK(store.LinkList.Count() == list.Count(), "records read back");
        store.LinkList.Sort();
        store.ListFolder();
        store.ListSubtree();
        return refused ? fuzz::Outcome::Refused : fuzz::Outcome::Accepted;
    }

private:
    // Writes the files and folders the input describes; false when one could not be made
    // (a name the file system refuses, a path outside the favorites folder).
    bool WriteTree(const std::string& input) {
        bool all = true;
        size_t at = input.compare(0, 2, "> ") == 0 ? 0 : input.find("\r\n> ");
        while (at != std::string::npos && at < input.size()) {
            size_t nameStart = input.find("> ", at) + 2;
            size_t nameEnd = input.find("\r\n", nameStart);
            if (nameEnd == std::string::npos) nameEnd = input.size();
            size_t next = input.find("\r\n> ", nameEnd);
            const std::string name = input.substr(nameStart, nameEnd - nameStart);
            const size_t bodyStart = std::min(nameEnd + 2, input.size());
            const std::string body = input.substr(bodyStart, next == std::string::npos ? std::string::npos : next - bodyStart);
            at = next;
            const std::string path = favorites_ + "\\" + name;
            if (!fuzz::IsConfined(path, favorites_)) {
                all = false;
                continue;
            }
            const bool folder = path.back() == '\\';
            const std::string parent = folder ? path.substr(0, path.size() - 1) : path.substr(0, path.find_last_of('\\'));
            bool made = fuzz::MakeFolders(parent);
            if (!folder) made = made && fuzz::WriteFileBytes(path, body);
            all = all && made;
        }
        return all;
    }

    fuzz::InputFolder folder_;
    std::string favorites_, saved_;
};

}  // namespace

FUZZ_MAIN(FavoritesFuzz)
