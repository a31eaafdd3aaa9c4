// Where an import goes and what it changes on the way; the export's round trip.
#include "BookmarkHtml.h"
#include "ExchangeTestSupport.h"
#include "LinkExchange.h"
#include "LinkStore.h"
#include "Platform.h"
#include "StoreTestSupport.h"
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr int64_t kNow = 1750000000;

TBookmarkTree Read(const std::string& html) { return ReadBookmarkHtml(html); }

std::vector<std::pair<std::string, std::string>> PathsAndUrls(const TLinkList& list) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const TLinkRecord& r : list) out.emplace_back(std::string(r.GetPath()), std::string(r.GetUrl()));
    return out;
}

TEST(Import, AddsOneNewFolderBelowTheCurrentFolderAndTouchesNothingElse) {
    ScriptedPrompter prompter;
    LinkStore store(prompter);
    Fill(store, {Rec("F:Favorites\\News\\"), Rec("Favorites\\News\\Daily", "http://daily.example/"),
                 Rec("F:Favorites\\News\\imported BOOKMARKS.html\\"), Rec("Favorites\\Top", "http://top.example/")});
    store.Modified = false;
    const std::string before(reinterpret_cast<const char*>(store.LinkList.Data()), store.LinkList.Count() * sizeof(TLinkRecord));
    store.SetCurrentFolder("Favorites\\News\\");

    const std::string html = "<DL><DT><H3>Sport</H3><DL><DT><A HREF=\"https://s.example/\" ADD_DATE=\"1700000000\">Scores</A></DL>"
                             "<DT><A HREF=\"http://daily.example/\">Daily</A></DL>";
    TImportPlan plan = PlanImport(store.LinkList, store.CurrentFolder(), Read(html), "Imported bookmarks.html", kNow);
    EXPECT_EQ(plan.Summary.FolderPath, "Favorites\\News\\Imported bookmarks.html (2)\\");
    ApplyImport(store, plan);
    EXPECT_TRUE(store.Modified);

    // Every old record is still there byte for byte; the new ones lie in the new folder.
    int old = 0;
    for (const TLinkRecord& r : store.LinkList) {
        std::string bytes(reinterpret_cast<const char*>(&r), sizeof r);
        if (before.find(bytes) != std::string::npos) ++old;
        else EXPECT_EQ(std::string(r.GetPath()).rfind(plan.Summary.FolderPath, 0), 0u) << r.GetPath();
    }
    EXPECT_EQ(old, 4);
    EXPECT_EQ(store.LinkList.Count(), 8);
    const auto paths = PathsAndUrls(store.LinkList);
    const std::pair<std::string, std::string> expected[] = {
        {"Favorites\\News\\Imported bookmarks.html (2)\\", ""},
        {"Favorites\\News\\Imported bookmarks.html (2)\\Daily", "http://daily.example/"},
        {"Favorites\\News\\Imported bookmarks.html (2)\\Sport\\", ""},
        {"Favorites\\News\\Imported bookmarks.html (2)\\Sport\\Scores", "https://s.example/"}};
    for (const auto& e : expected) EXPECT_NE(std::find(paths.begin(), paths.end(), e), paths.end()) << e.first;
    // The list is in order, so the tree shows the new folder in its place.
    for (int i = 1; i < store.LinkList.Count(); ++i)
        EXPECT_LE(CompareRecordPaths(store.LinkList[i - 1], store.LinkList[i]), 0);
    for (const TLinkRecord& r : store.LinkList) {
        if (r.GetPath() == "Favorites\\News\\Imported bookmarks.html (2)\\Sport\\Scores") {
            EXPECT_EQ(r.Date, UnixToFileDate(1700000000));
        } else if (r.GetPath() == "Favorites\\News\\Imported bookmarks.html (2)\\Daily") {
            EXPECT_EQ(r.Date, UnixToFileDate(kNow));
        }
    }
}

TEST(Import, NamesAddressesAndLengthsByRule) {
    struct Case {
        const char* Why;
        std::string Html;
        std::vector<std::pair<std::string, std::string>> Records;   // below the new folder
        std::string Notice;
    };
    const std::string deepFolder(200, 'd');
    const std::string longTitle(300, 't');
    const Case cases[] = {
        {"a backslash and the other characters a name cannot hold",
         "<DL><DT><H3>A\\B: C|D</H3><DL><DT><A HREF=\"http://x/\">What? \"Yes\" <b>*</b> a/b\\c</A></DL>",
         {{"A-B- C-D\\", ""}, {"A-B- C-D\\What- -Yes- - a-b-c", "http://x/"}},
         "1 link in 1 folder; 2 names changed"},
        {"empty titles: a link takes its address, a folder a name of its own; leading dots go",
         "<DL><DT><H3>  </H3><DL><DT><A HREF=\"https://e.example/p\"> </A></DL><DT><H3>..hidden</H3>",
         {{"New folder\\", ""}, {"New folder\\https:--e.example-p", "https://e.example/p"}, {"hidden\\", ""}},
         "1 link in 2 folders; 2 names changed"},
        {"links without a web address are skipped",
         "<DL><DT><A HREF=\"javascript:alert(1)\">js</A><DT><A HREF=\"place:sort=8\">recent</A>"
         "<DT><A HREF=\"data:text/html,hi\">data</A><DT><A HREF=\"file:///C:/x.exe\">file</A>"
         "<DT><A HREF=\"www.example.com\">bare</A><DT><A HREF=\"FTP://f.example/\">ftp</A>",
         {{"ftp", "FTP://f.example/"}},
         "1 link in 0 folders; 5 skipped: not a web address"},
        {"a title too long for its depth is cut where the record ends",
         "<DL><DT><H3>" + deepFolder + "</H3><DL><DT><A HREF=\"http://x/\">" + longTitle + "</A><DT><H3>sub</H3><DL><DT><A HREF=\"http://y/\">y</A></DL></DL>",
         {{deepFolder + "\\", ""},
          {deepFolder + "\\" + std::string(255 - 32 - 201, 't'), "http://x/"},
          {deepFolder + "\\sub\\", ""},
          {deepFolder + "\\sub\\y", "http://y/"}},
         "2 links in 2 folders; 1 description shortened"},
        {"characters the code page cannot hold are left out, the closest one taken where it has one",
         "<DL><DT><A HREF=\"http://x/\">caf\xC3\xA9 \xE2\x80\x94 \xE4\xB8\xAD\xE6\x96\x87!</A>",
         {{"caf\xE9 \x97 !", "http://x/"}},
         "1 link in 0 folders; 1 with characters left out"},
        {"an address with a non-Latin host and path becomes its ASCII form, which loses nothing",
         "<DL><DT><A HREF=\"http://\xE4\xBE\x8B\xE3\x81\x88.jp/\xE5\x8C\x97\xE4\xBA\xAC?q=\xF0\x9F\x98\x80\">x</A>",
         {{"x", "http://xn--r8jz45g.jp/%E5%8C%97%E4%BA%AC?q=%F0%9F%98%80"}},
         "1 link in 0 folders"},
        {"names taken in the same folder are numbered",
         "<DL><DT><A HREF=\"http://a/\">Same</A><DT><A HREF=\"http://b/\">same</A><DT><H3>same</H3>",
         {{"Same", "http://a/"}, {"same (2)", "http://b/"}, {"same (3)\\", ""}},
         "2 links in 1 folder; 2 names changed"},
        {"an address longer than a record holds is skipped, never cut into another address",
         "<DL><DT><A HREF=\"http://x/" + std::string(250, 'q') + "\">long</A>",
         {},
         "0 links in 0 folders; 1 skipped: address too long"},
    };
    for (const Case& c : cases) {
        ScriptedPrompter prompter;
        LinkStore store(prompter);
        TImportPlan plan = PlanImport(store.LinkList, "Favorites\\", Read(c.Html), "Imported from Firefox", kNow);
        ASSERT_EQ(plan.Summary.FolderPath, "Favorites\\Imported from Firefox\\") << c.Why;
        std::vector<std::pair<std::string, std::string>> got;
        for (size_t i = 1; i < plan.Records.size(); ++i)
            got.emplace_back(std::string(plan.Records[i].GetPath().substr(plan.Summary.FolderPath.size())),
                             std::string(plan.Records[i].GetUrl()));
        EXPECT_EQ(got, c.Records) << c.Why;
        EXPECT_EQ(DescribeImport(plan.Summary), c.Notice) << c.Why;
        for (const TLinkRecord& r : plan.Records) EXPECT_LE(r.GetPath().size(), MaxPathLength);
    }
}

TEST(Import, ThousandsOfLinksOfOneNameAreNumberedInTurn) {
    // Titles equal as they are, and titles that become equal where a deep folder cuts them: the
    // k-th takes " (k)", its text cut so that the number fits in the record.
    const std::string deepFolder(200, 'd');
    const std::string longTitle(60, 't');
    std::string html = "<DL><DT><H3>" + deepFolder + "</H3><DL>";
    for (int k = 1; k <= 3000; ++k) {
        html += "<DT><A HREF=\"http://h/" + std::to_string(k) + "\">Home</A>";
        html += "<DT><A HREF=\"http://t/" + std::to_string(k) + "\">" + longTitle + std::to_string(k) + "</A>";
    }
    html += "</DL>";
    ScriptedPrompter prompter;
    LinkStore store(prompter);
    TImportPlan plan = PlanImport(store.LinkList, "Favorites\\", Read(html), "Imported bookmarks.html", kNow);
    const std::string folder = plan.Summary.FolderPath + deepFolder + "\\";
    const size_t room = MaxPathLength - folder.size();
    std::map<std::string, std::string> byUrl;
    for (const TLinkRecord& r : plan.Records) byUrl[std::string(r.GetUrl())] = std::string(r.GetPath());
    for (int k = 1; k <= 3000; ++k) {
        const std::string number = k == 1 ? "" : " (" + std::to_string(k) + ")";
        EXPECT_EQ(byUrl["http://h/" + std::to_string(k)], folder + "Home" + number);
        EXPECT_EQ(byUrl["http://t/" + std::to_string(k)], folder + std::string(room - number.size(), 't') + number);
    }
    EXPECT_EQ(plan.Summary.Links, 6000);
    EXPECT_EQ(plan.Summary.Renamed, 2 * 2999);
}

TEST(Import, DamagedAndBoundedSourcesSayWhatWasLeftOut) {
    TImportSummary s;
    s.Links = 1204;
    s.Folders = 87;
    s.Shortened = 12;
    s.CharactersLeftOut = 3;
    s.NotWebAddress = 5;
    EXPECT_EQ(DescribeImport(s), "1,204 links in 87 folders; 12 descriptions shortened, 3 with characters left out, 5 skipped: not a web address");
    s = TImportSummary{};
    s.Links = 1;
    s.LeftOut = 2;
    s.Damage = "The file ends in damage: 40% of it could not be read.";
    EXPECT_EQ(DescribeImport(s), "1 link in 0 folders; 2 left out: unreadable or beyond the reader's limits\r\n"
                                 "The file ends in damage: 40% of it could not be read.");
    const std::pair<int, const char*> counts[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}};
    for (auto [n, text] : counts) EXPECT_EQ(FormatCount(n), text);
}

TEST(Import, GoesToTheRootWhenTheCurrentFolderLeavesNoRoom) {
    ScriptedPrompter prompter;
    LinkStore store(prompter);
    const std::string deep = "Favorites\\" + std::string(230, 'x') + "\\";
    TImportPlan plan = PlanImport(store.LinkList, deep, Read("<DL><DT><A HREF=\"http://a/\">a</A>"), "Imported a.html", kNow);
    EXPECT_EQ(plan.Summary.FolderPath, "Favorites\\Imported a.html\\");
    EXPECT_EQ(plan.Summary.Links, 1);
}

// Export, then import: the same folders, descriptions, addresses and dates (to the minute).
TEST(Export, RoundTripGivesBackFoldersDescriptionsAddressesAndDates) {
    ScriptedPrompter prompter;
    LinkStore store(prompter);
    const uint32_t d1 = 0x5A2C6000, d2 = 0x4B3A7C21, d3 = 0x21010000;   // 2025, 2017, 1996
    Fill(store, {Rec("F:Favorites\\News & Views\\", "", "Folder", d2),
                 Rec("Favorites\\News & Views\\Tom's caf\xE9 & bar: 100%", "http://a.example/?q=1&r=2", "Url", d1),
                 Rec("F:Favorites\\News & Views\\Deeper\\", "", "Folder", d3),
                 Rec("Favorites\\News & Views\\Deeper\\Link", "https://b.example/", "Url", d2),
                 Rec("F:Favorites\\Empty\\", "", "Folder", d1),
                 Rec("Favorites\\Top level", "ftp://c.example/", "Url", d3),
                 Rec("Favorites\\Orphan\\Inside", "http://o.example/", "Url", d1)});
    const std::string html = WriteBookmarkHtml(TreeFromRecords(store.LinkList, RootFolder));

    LinkStore other(prompter);
    TImportPlan plan = PlanImport(other.LinkList, RootFolder, Read(html), "Imported round.html", kNow);
    ApplyImport(other, plan);
    const std::string prefix = plan.Summary.FolderPath;
    std::vector<std::tuple<std::string, std::string, uint32_t>> expected, got;
    for (const TLinkRecord& r : store.LinkList)
        expected.emplace_back(std::string(r.GetPath().substr(10)), std::string(r.GetUrl()), r.Date >> 5);
    // The folder that had no record of its own gets one, dated by the import.
    expected.emplace_back("Orphan\\", "", UnixToFileDate(kNow) >> 5);
    for (const TLinkRecord& r : other.LinkList) {
        if (r.GetPath() == prefix) continue;
        ASSERT_EQ(std::string(r.GetPath()).rfind(prefix, 0), 0u);
        got.emplace_back(std::string(r.GetPath().substr(prefix.size())), std::string(r.GetUrl()), r.Date >> 5);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);   // dates compared without their seconds
    EXPECT_EQ(plan.Summary.Renamed, 0);

    // One folder alone: its contents at the top of the file.
    TBookmarkTree one = TreeFromRecords(store.LinkList, "Favorites\\News & Views\\");
    EXPECT_EQ(Outline(one), "Tom's caf\xC3\xA9 & bar: 100% <http://a.example/?q=1&r=2> " + std::to_string(FileDateToUnix(d1)) +
                                "\n[Deeper] " + std::to_string(FileDateToUnix(d3)) +
                                "\n  Link <https://b.example/> " + std::to_string(FileDateToUnix(d2)) + "\n");
}

}  // namespace
