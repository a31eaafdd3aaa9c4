// The Windows half of the peer checks: exports a link file and imports a bookmark file through
// the same calls as File > Export and File > Import > "Favorites Links from Netscape", so the
// driver on the Linux side can hand the results to another bookmark program and back.
//   peer_exchange export LINKFILE HTMLFILE   the whole link file as a bookmark file
//   peer_exchange import HTMLFILE LINKFILE   the bookmark file into a new, empty link file
// Prints what it did; ends with 0, or 1 and the error's text.
#include "BookmarkHtml.h"
#include "Bookmarks.h"
#include "LinkExchange.h"
#include "LinkStore.h"
#include "Paths.h"
#include <cstdio>
#include <exception>
#include <string>

namespace {

// No question may wait for an answer nobody gives: any question fails the run.
class RefusingPrompter : public TPrompter {
public:
    TModalResult MessageDlgBeep(const std::string& text, TMsgDlgType, TMsgDlgButtons) override {
        std::fprintf(stderr, "unexpected question: %s\n", text.c_str());
        return TModalResult::Cancel;
    }
};

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: peer_exchange export LINKFILE HTMLFILE | import HTMLFILE LINKFILE\n");
        return 2;
    }
    const std::string command = argv[1], from = argv[2], to = argv[3];
    try {
        RefusingPrompter prompter;
        LinkStore store(prompter);
        if (command == "export") {
            store.LoadLinkFile(from);
            const TBookmarkTree tree = TreeFromRecords(store.LinkList, "Favorites\\");
            WriteBookmarkFile(to, WriteBookmarkHtml(tree));
            std::printf("%d links in %d folders exported\n", tree.LinkCount(), tree.FolderCount());
            return 0;
        }
        if (command == "import") {
            const TBookmarkTree tree = ReadBookmarkHtml(ReadBookmarkFile(from));
            const TImportPlan plan = PlanImport(store.LinkList, store.CurrentFolder(), tree,
                                                "Imported " + FileNameOf(from), UnixNow());
            ApplyImport(store, plan);
            store.SaveLinkFile(to);
            std::printf("%s\n", DescribeImport(plan.Summary).c_str());
            if (!tree.Damage.empty()) std::printf("damage: %s\n", tree.Damage.c_str());
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
}
