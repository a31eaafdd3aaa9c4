// Helpers of the exchange tests.
#include "ExchangeTestSupport.h"

std::string Outline(const TBookmarkTree& tree) {
    std::string out;
    for (int i = 1; i < tree.Count(); ++i) {
        const TBookmarkNode& n = tree[i];
        out.append(2 * (tree.Depth(i) - 1), ' ');
        if (n.IsFolder) out += "[" + n.Title + "] " + std::to_string(n.Added) + "\n";
        else out += n.Title + " <" + n.Url + "> " + std::to_string(n.Added) + "\n";
    }
    return out;
}
