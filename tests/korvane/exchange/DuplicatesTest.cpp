// Duplicate links: the same-address rule and the grouped, sorted result.
#include "Duplicates.h"
#include "LinkStore.h"
#include "StoreTestSupport.h"
#include <gtest/gtest.h>

namespace {

TEST(Duplicates, SameAddressRule) {
    struct Case {
        const char* A;
        const char* B;
        bool Same;
    } cases[] = {
        {"HTTP://Example.COM/Path", "http://example.com/Path", true},     // scheme and host case
        {"http://example.com/Path", "http://example.com/path", false},    // the path keeps its case
        {"http://example.com:80/a", "http://example.com/a", true},        // default ports
        {"https://example.com:443/", "https://example.com", true},
        {"ftp://f.example:21/x", "ftp://f.example/x", true},
        {"http://example.com:8080/", "http://example.com/", false},
        {"https://example.com:80/", "https://example.com/", false},       // not https's port
        {"http://example.com/", "http://example.com", true},              // one "/" after the host
        {"http://example.com/?q", "http://example.com?q", true},
        {"http://example.com//", "http://example.com", false},            // only a single "/"
        {"http://example.com/a/", "http://example.com/a", false},         // not after a path
        {"http://User@Example.com/", "http://User@example.com", true},    // the user part keeps its case
        {"http://user@example.com/", "http://User@example.com/", false},
        {"mailto:A@B.example", "mailto:A@B.example", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameAddressKey(c.A) == SameAddressKey(c.B), c.Same) << c.A << " / " << c.B;
        for (const char* url : {c.A, c.B}) {
            EXPECT_EQ(IsOwnAddressKey(url), SameAddressKey(url) == url) << url;
            EXPECT_TRUE(IsOwnAddressKey(SameAddressKey(url))) << url;
        }
    }
}

TEST(Duplicates, EveryLinkOfASharedAddressGroupedAndSortedByAddress) {
    ScriptedPrompter prompter;
    LinkStore store(prompter);
    Fill(store, {Rec("F:Favorites\\A\\"), Rec("Favorites\\A\\z1", "http://z.example/"),
                 Rec("Favorites\\A\\b1", "http://B.example"), Rec("Favorites\\A\\alone", "http://alone.example/"),
                 Rec("F:Favorites\\C\\"), Rec("Favorites\\C\\b2", "http://b.example:80/"),
                 Rec("Favorites\\C\\z2", "HTTP://Z.EXAMPLE"), Rec("Favorites\\C\\b3", "http://b.example/"),
                 Rec("Favorites\\C\\empty1", ""), Rec("Favorites\\C\\empty2", "")});
    std::vector<std::string> got;
    for (const TLinkRecord* r : FindDuplicates(store.LinkList)) got.emplace_back(r->GetPath());
    EXPECT_EQ(got, (std::vector<std::string>{"Favorites\\A\\b1", "Favorites\\C\\b2", "Favorites\\C\\b3",
                                             "Favorites\\A\\z1", "Favorites\\C\\z2"}));
    // The list shows them as find results: every one with its folder.
    TListing shown = ListSubtree(FindDuplicates(store.LinkList), RootFolder);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].Name, "b1");
    EXPECT_EQ(shown[0].Path, "Favorites\\A\\");
}

}  // namespace
