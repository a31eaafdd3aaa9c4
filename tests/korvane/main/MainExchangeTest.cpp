// Links in and out through the real window: File > Import of a bookmark file and of a browser
// profile, File > Export and the tree's Export, Edit > Find duplicates, the daily backup before
// a save and File > Restore backup. Files are read back byte for byte.
#include "MainFixture.h"

#include "BookmarkHtml.h"
#include "Paths.h"

namespace {

using namespace forms;
using namespace maintest;

std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

const char kBookmarkFile[] =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
    "    <DT><H3 ADD_DATE=\"1700000000\">Reading</H3>\n    <DL><p>\n"
    "        <DT><A HREF=\"https://read.example/\" ADD_DATE=\"1700000100\">Read &amp; learn</A>\n"
    "        <DT><A HREF=\"javascript:void(0)\">Bookmarklet</A>\n"
    "    </DL><p>\n"
    "    <DT><A HREF=\"http://daily.example/\" ADD_DATE=\"1700000200\">Daily paper</A>\n"
    "</DL><p>\n";

// "Title url" or "Title\\" of each node, the root's first.
std::vector<std::string> Titles(const TBookmarkTree& tree) {
    std::vector<std::string> titles;
    for (const TBookmarkNode& n : tree.Nodes()) titles.push_back(n.Title + (n.IsFolder ? "\\" : " " + n.Url));
    return titles;
}

class MainExchangeTest : public MainTest {
protected:
    std::string sampleBytes;

    void SetUp() override {
        MainTest::SetUp();
        OpenSample();
        sampleBytes = FileBytes(dir + "\\links.ldb");
        main->Today = [] { return std::string("2026-05-01"); };
    }

    MenuItem* ImportItem(const std::string& caption) const { return MenuByCaption(main->MImport, caption); }
    // The sample's records are all still there, byte for byte.
    void ExpectSampleKept() const {
        for (size_t i = 0; i < sampleBytes.size(); i += sizeof(TLinkRecord)) {
            bool found = false;
            for (const TLinkRecord& r : main->Store.LinkList)
                found = found || std::string(reinterpret_cast<const char*>(&r), sizeof r) == sampleBytes.substr(i, sizeof r);
            EXPECT_TRUE(found) << "record " << i / sizeof(TLinkRecord);
        }
    }
};

TEST_F(MainExchangeTest, ImportOfABookmarkFileGoesIntoANewFolderAndIsSaved) {
    ChooseFolder("News");
    const std::string html = dir + "\\bookmarks.html";
    WriteFile(html, kBookmarkFile);
    std::string answer;
    main->AskBookmarkFileName = [&] { return answer; };

    // Cancel in the Open dialog, and a file that cannot be read: nothing changes.
    MenuItem* netscape = ImportItem("Favorites Links from &Netscape");
    ASSERT_NE(netscape, nullptr);
    EXPECT_FALSE(Grayed(netscape));
    Command(netscape);
    answer = dir + "\\missing.html";
    prompter.answers = {mrOk};
    Command(netscape);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_NE(prompter.asked[0].text.find(answer), std::string::npos) << prompter.asked[0].text;
    EXPECT_EQ(prompter.asked[0].type, MsgDlgType::Error);
    EXPECT_EQ(main->Store.LinkList.Count(), 9);
    EXPECT_FALSE(main->Store.Modified);

    answer = html;
    prompter.answers = {mrOk};
    Command(netscape);
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].text, "Imported into \"Imported bookmarks.html\":\r\n"
                                      "2 links in 1 folder; 1 skipped: not a web address");
    EXPECT_TRUE(main->Store.Modified);
    ExpectSampleKept();
    const std::string folder = "Favorites\\News\\Imported bookmarks.html\\";
    EXPECT_EQ(main->Store.CurrentFolder(), folder);
    EXPECT_TRUE(Node("News/Imported bookmarks.html").Selected());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "Reading", "Daily paper"}));

    // A second import of the same file is numbered, and the first stays as it was.
    ChooseFolder("News");
    prompter.answers = {mrOk};
    Command(netscape);
    EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\News\\Imported bookmarks.html (2)\\");

    // Saved: the file holds the sample and both imports; the file as it was is the day's backup.
    main->FileSave();
    EXPECT_EQ(FileBytes(dir + "\\Backups\\links 2026-05-01.ldb"), sampleBytes);
    const std::string saved = FileBytes(dir + "\\links.ldb");
    ASSERT_EQ(saved.size(), (9 + 2 * 4) * sizeof(TLinkRecord));
    std::vector<std::pair<std::string, std::string>> imported;
    for (size_t i = 0; i < saved.size(); i += sizeof(TLinkRecord)) {
        const TLinkRecord* r = reinterpret_cast<const TLinkRecord*>(saved.data() + i);
        if (StartsWith(r->GetPath(), folder))
            imported.emplace_back(std::string(r->GetPath().substr(folder.size())), std::string(r->GetUrl()));
    }
    EXPECT_EQ(imported, (std::vector<std::pair<std::string, std::string>>{
                            {"", ""}, {"Daily paper", "http://daily.example/"}, {"Reading\\", ""},
                            {"Reading\\Read & learn", "https://read.example/"}}));
}

TEST_F(MainExchangeTest, TheImportMenuListsTheBrowsersFoundAndImportsOne) {
    CreateDirectoryA((dir + "\\Default").c_str(), nullptr);
    WriteFile(dir + "\\Default\\Bookmarks",
              R"({"roots":{"bookmark_bar":{"type":"folder","name":"Bookmarks bar","children":[
                 {"type":"url","name":"Search","url":"http://search.example/","date_added":"13344991200000000"}]}}})");
    TBrowserProfile chrome;
    chrome.Browser = chrome.Caption = "Chrome";
    chrome.Profile = "Default";
    chrome.File = dir + "\\Default\\Bookmarks";
    TBrowserProfile firefox;
    firefox.Is = TBrowserProfile::Firefox;
    firefox.Browser = "Firefox";
    firefox.Caption = "Firefox (old)";
    firefox.File = dir + "\\gone\\places.sqlite";
    // The File menu opening finds the profiles made since the window was.
    std::vector<TBrowserProfile> installed;
    main->FindProfiles = [&] { return installed; };
    main->RebuildImportMenu();
    EXPECT_EQ(main->MImport->Count(), 2);
    installed = {chrome, firefox};
    SendMessageA(main->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(main->MFile->Handle()), 0);
    std::vector<std::string> captions;
    for (int i = 0; i < main->MImport->Count(); ++i) captions.push_back(main->MImport->Item(i)->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"Favorites Links from Internet Explorer", "Favorites Links from &Netscape",
                                                  "-", "&1 Bookmarks from Chrome", "&2 Bookmarks from Firefox (old)"}));
    // The native submenu the user sees says the same.
    ASSERT_EQ(GetMenuItemCount(main->MImport->Handle()), 5);
    char native[64] = "";
    GetMenuStringA(main->MImport->Handle(), 4, native, sizeof native, MF_BYPOSITION);
    EXPECT_STREQ(native, "&2 Bookmarks from Firefox (old)");

    prompter.answers = {mrOk};
    Command(ImportItem("&2 Bookmarks from Firefox (old)"));
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_NE(prompter.asked[0].text.find(firefox.File), std::string::npos) << prompter.asked[0].text;
    EXPECT_FALSE(main->Store.Modified);

    prompter.answers = {mrOk};
    Command(ImportItem("&1 Bookmarks from Chrome"));
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].text, "Imported into \"Imported from Chrome\":\r\n1 link in 1 folder");
    EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\Imported from Chrome\\");
    ExpectSampleKept();
    EXPECT_EQ(UrlOf("Favorites\\Imported from Chrome\\Bookmarks bar\\Search"), "http://search.example/");
}

TEST_F(MainExchangeTest, ExportOfTheFileAndOfOneFolderReadsBackTheSame) {
    std::vector<std::string> suggested;
    std::string answer = dir + "\\all.html";
    main->AskExportFileName = [&](const std::string& s) {
        suggested.push_back(s);
        return answer;
    };
    prompter.answers = {mrOk};
    MenuItem* exportItem = MenuByCaption(main->MFile, "&Export");
    ASSERT_NE(exportItem, nullptr);
    EXPECT_FALSE(Grayed(exportItem));
    Command(exportItem);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "6 links in 3 folders exported to\r\n" + answer);
    TBookmarkTree tree = ReadBookmarkHtml(FileBytes(answer));
    EXPECT_EQ(Titles(tree), (std::vector<std::string>{"\\", "Archive site http://archive.example/", "Art\\",
                                                "Gallery http://gallery.example/", "Blog http://blog.example/", "News\\",
                                                "Daily paper http://daily.example/", "Sport\\",
                                                "Scores http://scores.example/news", "Search http://search.example/"}));
    EXPECT_EQ(tree[2].Added, FileDateToUnix(Dos(2000, 1, 1)));
    EXPECT_FALSE(main->Store.Modified);

    // The tree's pop-up menu exports the folder pressed, named after it.
    answer = dir + "\\news.html";
    main->TreeLinksMouseDown(MouseButton::Right, 0, NodePoint(Node("News"), main->TreeLinks).x,
                             NodePoint(Node("News"), main->TreeLinks).y);
    prompter.answers = {mrOk};
    main->MTreeExport->Click();
    EXPECT_EQ(suggested, (std::vector<std::string>{"bookmarks.html", "News.html"}));
    EXPECT_EQ(Titles(ReadBookmarkHtml(FileBytes(answer))),
              (std::vector<std::string>{"\\", "Daily paper http://daily.example/", "Sport\\", "Scores http://scores.example/news"}));
}

TEST_F(MainExchangeTest, FindDuplicatesListsThemAsFindResults) {
    MenuItem* find = MenuByCaption(main->MEdit, "Find d&uplicates");
    ASSERT_NE(find, nullptr);
    prompter.answers = {mrOk};
    Command(find);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "No two links have the same address.");

    // Two more links: one with the address of Blog written another way, one of Scores'.
    const uint32_t date = Dos(2010, 1, 1);
    main->Store.LinkList.Add("Favorites\\Art\\Blog again", "HTTP://Blog.Example:80", date, UrlType);
    main->Store.LinkList.Add("Favorites\\News\\Sport\\Results", "http://scores.example/news", date, UrlType);
    main->Store.LinkList.Sort();
    ChooseFolder("Art");
    Command(find);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Blog again", "Blog", "Results", "Scores"}));
    EXPECT_EQ(Rows(4), (std::vector<std::string>{"Favorites\\Art\\", "Favorites\\", "Favorites\\News\\Sport\\",
                                                 "Favorites\\News\\Sport\\"}));
    EXPECT_TRUE(main->FindResultShown());

    // Edit acts on the row's own link, in its own folder, as it does on a find result.
    ChooseRow("Blog again");
    const int result = WhileShown([&] { main->EditClick(); }, [&] {
        EXPECT_EQ(addItem->EditDescription.Text(), "Blog again");
        addItem->EditName.SetText("http://blog-again.example/");
        Click(addItem->BOk);
    });
    EXPECT_EQ(result, mrOk);
    for (const TLinkRecord& r : main->Store.LinkList) {
        if (r.GetPath() == "Favorites\\Art\\Blog again") EXPECT_EQ(r.GetUrl(), "http://blog-again.example/");
        if (r.GetPath() == "Favorites\\Blog") EXPECT_EQ(r.GetUrl(), "http://blog.example/");
    }

    // Delete acts on the rows chosen, wherever they live, as it does on find results.
    Command(find);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Results", "Scores"}));
    ChooseRow("Results");
    prompter.answers = {mrYes};
    main->DeleteClick();
    std::vector<std::string> paths = Paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "Favorites\\News\\Sport\\Results"), 0);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "Favorites\\News\\Sport\\Scores"), 1);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "Favorites\\Art\\Blog again"), 1);
}

TEST_F(MainExchangeTest, TheFirstSaveOfADayKeepsABackupAndRestoreOpensOneUntitled) {
    const auto realChooser = main->ChooseBackup;
    const std::string file = dir + "\\links.ldb";
    const std::string backups = dir + "\\Backups\\";
    auto change = [&](const char* name) {
        main->Store.LinkList.Add(std::string("Favorites\\") + name, "http://x.example/", Dos(2011, 1, 1), UrlType);
        main->Store.Modified = true;
        main->FileSave();
    };
    change("one");
    change("two");   // the same day: the morning's copy stays
    EXPECT_EQ(FileBytes(backups + "links 2026-05-01.ldb"), sampleBytes);
    const std::string afterTwo = FileBytes(file);
    main->Today = [] { return std::string("2026-05-02"); };
    change("three");
    EXPECT_EQ(FileBytes(backups + "links 2026-05-02.ldb"), afterTwo);

    // With unsaved changes the save question comes first; Cancel keeps everything.
    main->ChooseBackup = [](const std::vector<TBackup>&) { return 0; };
    main->Store.LinkList.Add("Favorites\\unsaved", "http://u.example/", Dos(2011, 1, 1), UrlType);
    main->Store.Modified = true;
    prompter.answers = {mrCancel};
    main->RestoreBackupClick();
    EXPECT_EQ(prompter.asked.back().text, "Save the new modification ?");
    EXPECT_EQ(main->Store.LinkList.Count(), 13);
    EXPECT_EQ(main->Store.CurrentFileName, file);

    // The real chooser: its rows read back, the older backup chosen and OK clicked inside its
    // modal loop.
    main->ChooseBackup = realChooser;
    std::vector<std::string> offered;
    Timer timer;
    timer.SetInterval(10);
    timer.OnTimer = [&] {
        HWND dialog = FindWindowA("TFRestoreBackup", nullptr);
        if (!dialog || !IsWindowVisible(dialog)) return;
        timer.SetEnabled(false);
        HWND list = FindWindowExA(dialog, nullptr, "SysListView32", nullptr);
        const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int r = 0; r < rows; ++r) {
            std::string row;
            for (int c = 0; c < 3; ++c) {
                char text[128] = "";
                LVITEMA item{};
                item.iSubItem = c;
                item.pszText = text;
                item.cchTextMax = sizeof text;
                SendMessageA(list, LVM_GETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
                row += (c ? " | " : "") + std::string(text);
            }
            offered.push_back(row);
        }
        LVITEMA state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = 0;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
        HWND ok = FindWindowExA(dialog, nullptr, "Button", "OK");
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ok), BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    };
    timer.SetEnabled(true);
    prompter.answers = {mrNo};
    Command(MenuByCaption(main->MFile, "Restore &backup..."));
    timer.SetEnabled(false);
    EXPECT_EQ(offered, (std::vector<std::string>{"2026-05-02 | 8 | links 2026-05-02.ldb", "2026-05-01 | 6 | links 2026-05-01.ldb"}));
    EXPECT_EQ(main->Store.LinkList.Count(), 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(main->Store.LinkList.Data()), sampleBytes.size()), sampleBytes);
    EXPECT_EQ(main->Caption(), "Korvane - untitled.ldb");
    EXPECT_TRUE(main->Store.CurrentFileName.empty());
    EXPECT_TRUE(main->Store.Modified);
    // The file itself is untouched until the user saves under a name.
    EXPECT_EQ(FileBytes(file).size(), 12 * sizeof(TLinkRecord));
    main->Store.Modified = false;
}

}  // namespace
