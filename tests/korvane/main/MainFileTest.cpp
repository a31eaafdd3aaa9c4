// The main window's file commands, recent files, options and Favorites watch: the real window
// headless over link files in a fresh folder, its file dialogs and questions answered by the test.
#include "Main.h"

#include "Options.h"
#include "Platform.h"
#include "MainTestSupport.h"
#include "Settings.h"
#include "System.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>

using namespace forms;

// Memory running out, without taking gigabytes: while a limit is set, every allocation of this
// test program larger than it fails as an exhausted heap fails.
namespace {
std::atomic<size_t> allocationLimit{0};

class AllocationsFailAbove {
public:
    explicit AllocationsFailAbove(size_t bytes) { allocationLimit = bytes; }
    ~AllocationsFailAbove() { allocationLimit = 0; }
};
}  // namespace

void* operator new(size_t size) {
    const size_t limit = allocationLimit;
    if (limit && size > limit) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

const uint32_t kDate = 0x30210000;

// The bytes of a link file holding these paths ("\" at the end: a folder), sorted as the program
// keeps them.
std::string LinkFileBytes(const std::vector<std::string>& paths) {
    std::string bytes;
    for (const std::string& p : paths) {
        TLinkRecord r = MakeLinkRecord(p, p.back() == '\\' ? "" : "http://" + p.substr(10) + ".example/", kDate,
                                       p.back() == '\\' ? FolderType : UrlType);
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return bytes;
}

std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MainFileTest : public ::testing::Test {
protected:
    std::string title = "KorvaneFileTest" + std::to_string(GetCurrentProcessId());
    std::string dir;
    ScriptedPrompter prompter;
    std::vector<std::string> errors;
    std::unique_ptr<TFMainKvKorvane> main;
    // The file dialogs: what they answer and the folders the Open dialog started in.
    std::string openAnswer, saveAnswer;
    std::vector<std::string> openFolders;
    int saveAsked = 0;
    const std::vector<std::string> first = {"Favorites\\Alpha", "Favorites\\Beta\\", "Favorites\\Beta\\Gamma"};
    const std::vector<std::string> second = {"Favorites\\One", "Favorites\\Two"};

    void SetUp() override {
        PrepareTestApplication(title, errors);
        dir = MakeTestFolder("kvfile");
        Registry().DeleteKey(settings::ProductKey());
        SetSetting("LastOpenFile", Write("first.ldb", first));
    }

    void TearDown() override {
        if (main) main->Store.Modified = false;
        main.reset();
        Application::Instance().ProcessMessages();
        Application::Instance().ClearTerminated();
        Application::Instance().OnException = nullptr;
        Registry().DeleteKey(settings::ProductKey());
        RemoveTestFolder(dir);
    }

    std::string Write(const std::string& name, const std::vector<std::string>& paths) {
        std::string file = dir + "\\" + name;
        std::ofstream(file, std::ios::binary) << LinkFileBytes(paths);
        return file;
    }

    void SetSetting(const std::string& name, const std::string& value) {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(settings::SettingsKey(), true));
        reg.WriteString(name, value);
    }
    void SetSetting(const std::string& name, int value) {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(settings::SettingsKey(), true));
        reg.WriteInteger(name, value);
    }
    std::string Setting(const std::string& name) {
        Registry reg;
        return reg.OpenKey(settings::SettingsKey(), false) ? reg.ReadString(name) : "";
    }

    void Create() {
        main = std::make_unique<TFMainKvKorvane>(dir);
        main->Prompter = &prompter;
        main->TrayIcon1.NotifyIcon = [](DWORD, NOTIFYICONDATAA*) { return TRUE; };
        main->AskOpenFileName = [this](const std::string& folder) {
            openFolders.push_back(folder);
            return openAnswer;
        };
        main->AskSaveFileName = [this] {
            ++saveAsked;
            return saveAnswer;
        };
        main->KorvanesIni = dir + "\\Korvanes.ini";
        main->FavoritesWatchFolder.clear();
    }
    void Show() {
        if (!main) Create();
        main->Show();
        WaitForShown(main->TreeLinks);
    }

    // The open list's paths, in order.
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const TLinkRecord& r : main->Store.LinkList) paths.emplace_back(r.GetPath());
        return paths;
    }
    // A change of the open list, as an editing command makes it.
    void Modify() {
        main->Store.LinkList.Delete(0);
        main->Store.Modified = true;
        main->UpdateCommandStates();
    }
    std::vector<std::string> Captions(MenuItem& menu) const {
        std::vector<std::string> captions;
        for (int i = 0; i < menu.Count(); ++i) captions.push_back(menu.Item(i)->Caption());
        return captions;
    }
    bool Grayed(MenuItem* item) const { return GetMenuState(item->OwnerMenu(), item->Id(), MF_BYCOMMAND) & MF_GRAYED; }
    std::string IniFolder() const {
        char folder[300] = "";
        GetPrivateProfileStringA("KorvanesPaths", "Korvanes.exe", "", folder, sizeof folder, main->KorvanesIni.c_str());
        return folder;
    }
    // Chooses an entry of File > ReOpen as the menu does, and waits until it has been handled.
    void ChooseRecent(int index) {
        SendMessageA(main->Handle(), WM_COMMAND, main->MReOpen->Item(index)->Id(), 0);
        MSG msg;
        PumpMessages(5000, [&] { return !PeekMessageA(&msg, main->Handle(), UM_OPENRECENT, UM_OPENRECENT, PM_NOREMOVE); });
    }
};

TEST_F(MainFileTest, NewAsksAboutChangesFirst) {
    struct Case {
        int answer;
        bool goesOn, saved;
    };
    for (const Case& c : {Case{mrCancel, false, false}, Case{mrNo, true, false}, Case{mrYes, true, true}}) {
        SCOPED_TRACE(c.answer);
        Show();
        Modify();
        main->Store.CopyBuffer.push_back(main->Store.LinkList[0]);
        main->Store.CopySource = "Favorites\\";
        prompter.answers = {c.answer};
        main->FileNewClick();
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].text, "Save the new modification ?");
        EXPECT_EQ(prompter.asked[0].buttons, mbYesNoCancel);
        EXPECT_EQ(ReadBytes(dir + "\\first.ldb"), LinkFileBytes(c.saved ? std::vector<std::string>(first.begin() + 1, first.end()) : first));
        if (c.goesOn) {
            EXPECT_EQ(main->Caption(), "Korvane - untitled.ldb");
            EXPECT_EQ(main->Store.CurrentFileName, "");
            EXPECT_EQ(main->Store.LinkList.Count(), 0);
            EXPECT_EQ(main->TreeLinks.Count(), 1);
            EXPECT_FALSE(main->ActSave.Enabled());
            // What was copied can still be pasted into the new list's root.
            EXPECT_EQ(main->Store.CopyBuffer.size(), 1u);
            EXPECT_EQ(main->Store.CopySource, "");
            EXPECT_TRUE(main->ActPaste.Enabled());
        } else {
            EXPECT_EQ(main->Caption(), "Korvane - first.ldb");
            EXPECT_EQ(main->Store.LinkList.Count(), 2);
            EXPECT_TRUE(main->Store.Modified);
        }
        main->Store.Modified = false;
        main.reset();
        prompter.asked.clear();
        std::ofstream(dir + "\\first.ldb", std::ios::binary) << LinkFileBytes(first);
    }
}

TEST_F(MainFileTest, OpenStartsInTheRememberedFolderAndRemembersTheFile) {
    CreateDirectoryA((dir + "\\sub").c_str(), nullptr);
    std::string secondFile = Write("sub\\second.ldb", second);
    Show();
    EXPECT_EQ(main->RecentFiles.Count(), 0);
    EXPECT_TRUE(Grayed(main->MReOpen));

    // Cancelled: nothing changes, nothing is remembered.
    main->FileOpenClick();
    EXPECT_EQ(openFolders, std::vector<std::string>{dir});
    EXPECT_EQ(main->Caption(), "Korvane - first.ldb");
    EXPECT_EQ(IniFolder(), "");

    openAnswer = secondFile;
    main->FileOpenClick();
    EXPECT_EQ(Paths(), second);
    EXPECT_EQ(main->Caption(), "Korvane - second.ldb");
    EXPECT_EQ(main->Store.CurrentFileName, secondFile);
    EXPECT_FALSE(main->Store.Modified);
    EXPECT_EQ(Setting("LastOpenFile"), secondFile);
    EXPECT_EQ(IniFolder(), dir + "\\sub\\");
    EXPECT_EQ(Captions(*main->MReOpen), std::vector<std::string>{"&1 " + secondFile});
    EXPECT_EQ(Captions(main->PopFile.Items()), std::vector<std::string>{"&1 " + secondFile});
    EXPECT_FALSE(Grayed(main->MReOpen));

    main->FileOpenClick();
    EXPECT_EQ(openFolders.back(), dir + "\\sub\\");
    // A remembered folder that is gone, or that names a file, is passed over.
    for (const std::string& gone : {dir + "\\gone\\", secondFile}) {
        WritePrivateProfileStringA("KorvanesPaths", "Korvanes.exe", gone.c_str(), main->KorvanesIni.c_str());
        main->FileOpenClick();
        EXPECT_EQ(openFolders.back(), dir) << gone;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(MainFileTest, AFileThatCannotBeReadWholeLeavesTheOpenListAlone) {
    std::string full = LinkFileBytes(second);
    std::ofstream(dir + "\\cut.ldb", std::ios::binary) << full.substr(0, full.size() - 100);
    std::ofstream(dir + "\\short.ldb", std::ios::binary) << std::string(300, 'x');
    std::string locked = Write("locked.ldb", second);
    HANDLE lock = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    Show();
    Modify();
    const std::vector<std::string> kept = Paths();
    for (const char* name : {"cut.ldb", "short.ldb", "locked.ldb", "missing.ldb"}) {
        SCOPED_TRACE(name);
        errors.clear();
        prompter.answers = {mrNo};
        openAnswer = dir + "\\" + name;
        std::string before = ReadBytes(openAnswer);
        main->FileOpenClick();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(openAnswer), std::string::npos) << errors[0];
        EXPECT_EQ(Paths(), kept);
        EXPECT_EQ(main->Store.CurrentFileName, dir + "\\first.ldb");
        EXPECT_EQ(main->Caption(), "Korvane - first.ldb");
        EXPECT_TRUE(main->Store.Modified);
        EXPECT_EQ(main->RecentFiles.Count(), 0);
        EXPECT_EQ(ReadBytes(openAnswer), before);
    }
    CloseHandle(lock);
    // Save still writes the list that was open to the file that was open.
    main->FileSave();
    EXPECT_EQ(ReadBytes(dir + "\\first.ldb"), LinkFileBytes(kept));
}

// A file whose records do not fit in the memory left: Open says so in words and keeps the list
// that was open, its file and its changes; at the first show the window opens with an empty,
// untitled list (a save cannot write it over the file).
TEST_F(MainFileTest, AFileTooLargeForMemoryIsRefusedInWordsAndTheOpenListStays) {
    std::vector<std::string> many = {"Favorites\\Many\\"};
    for (int i = 0; i < 3999; ++i) many.push_back("Favorites\\Many\\Link " + std::to_string(i));
    const std::string big = Write("big.ldb", many);
    const std::string refusal = "The link file is too large to open: " + FormatCount(4000) + " records, 2 MB";
    EXPECT_EQ(FormatCount(4000), "4,000");  // the test prefix's locale
    Show();
    Modify();
    const std::vector<std::string> kept = Paths();
    errors.clear();
    openAnswer = big;
    prompter.answers = {mrNo};
    {
        AllocationsFailAbove limit(1 << 20);  // the file's records take 2 MB
        main->FileOpenClick();
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], refusal);
    EXPECT_EQ(Paths(), kept);
    EXPECT_EQ(main->Store.CurrentFileName, dir + "\\first.ldb");
    EXPECT_EQ(main->Caption(), "Korvane - first.ldb");
    EXPECT_TRUE(main->Store.Modified);
    EXPECT_EQ(main->RecentFiles.Count(), 0);
    // With the memory there, the same file opens.
    prompter.answers = {mrNo};
    main->FileOpenClick();
    EXPECT_EQ(main->Store.LinkList.Count(), 4000);
    EXPECT_EQ(main->Store.CurrentFileName, big);
    main.reset();

    SetSetting("LastOpenFile", big);
    errors.clear();
    {
        AllocationsFailAbove limit(1 << 20);
        Show();
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], refusal);
    EXPECT_EQ(main->Store.LinkList.Count(), 0);
    EXPECT_EQ(main->Store.CurrentFileName, "");
    EXPECT_EQ(main->Caption(), "Korvane - untitled.ldb");
}

TEST_F(MainFileTest, AFailedSaveKeepsTheOldFileAndTheChanges) {
    std::string readOnly = Write("readonly.ldb", second);
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    std::string held = Write("held.ldb", second);
    struct Case {
        const char* what;
        std::string file;
        bool saveAs;
    };
    const Case cases[] = {{"read-only file", readOnly, false},
                          {"file held open", held, false},
                          {"missing folder", dir + "\\gone\\new.ldb", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSetting("LastOpenFile", c.saveAs ? dir + "\\first.ldb" : c.file);
        Show();
        Modify();
        std::string name = main->Store.CurrentFileName, before = ReadBytes(c.file);
        HANDLE hold = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        errors.clear();
        saveAnswer = c.file;
        if (c.saveAs) main->FileSaveAsClick();
        else main->FileSave();
        CloseHandle(hold);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.file), std::string::npos) << errors[0];
        EXPECT_EQ(ReadBytes(c.file), before);
        EXPECT_TRUE(main->Store.Modified);
        EXPECT_TRUE(main->ActSave.Enabled());
        EXPECT_EQ(main->Store.CurrentFileName, name);
        if (!c.saveAs) {
            // Closing, when the save it asks for fails, keeps the window and the changes.
            prompter.answers = {mrYes};
            hold = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            SendMessageA(main->Handle(), WM_CLOSE, 0, 0);
            CloseHandle(hold);
            EXPECT_TRUE(main->Visible());
            EXPECT_TRUE(main->Store.Modified);
            EXPECT_EQ(errors.size(), 2u);
        }
        main->Store.Modified = false;
        main.reset();
    }
}

TEST_F(MainFileTest, SaveAsksForANameOnlyWhenUntitled) {
    Show();
    main->FileNewClick();
    main->Store.LinkList.Add("Favorites\\New", "http://New.example/", kDate, UrlType);
    main->Store.Modified = true;
    main->UpdateCommandStates();
    main->FileSave();  // the name dialog is cancelled
    EXPECT_EQ(saveAsked, 1);
    EXPECT_TRUE(main->Store.Modified);
    EXPECT_TRUE(main->ActSave.Enabled());
    EXPECT_EQ(main->Caption(), "Korvane - untitled.ldb");

    saveAnswer = dir + "\\named.ldb";
    main->FileSave();
    EXPECT_FALSE(main->Store.Modified);
    EXPECT_FALSE(main->ActSave.Enabled());
    EXPECT_EQ(main->Caption(), "Korvane - named.ldb");
    EXPECT_EQ(Setting("LastOpenFile"), saveAnswer);
    EXPECT_EQ(ReadBytes(saveAnswer), LinkFileBytes({"Favorites\\New"}));

    main->Store.Modified = true;
    main->FileSave();  // titled now: no name asked
    EXPECT_EQ(saveAsked, 2);
    saveAnswer = dir + "\\renamed.ldb";
    main->FileSaveAsClick();
    EXPECT_EQ(main->Caption(), "Korvane - renamed.ldb");
    EXPECT_EQ(main->Store.CurrentFileName, saveAnswer);
    EXPECT_EQ(Setting("LastOpenFile"), saveAnswer);
    EXPECT_EQ(main->RecentFiles.Count(), 0);  // saving leaves the recent files alone
    EXPECT_TRUE(errors.empty());
}

TEST_F(MainFileTest, ImportReplacesTheListAndKeepsTheFile) {
    std::string fav = dir + "\\fav";
    CreateDirectoryA(fav.c_str(), nullptr);
    CreateDirectoryA((fav + "\\Zeta").c_str(), nullptr);
    std::ofstream(fav + "\\Zeta\\In.url") << "[InternetShortcut]\r\nURL=http://in.example/\r\n";
    std::ofstream(fav + "\\Top.url") << "[InternetShortcut]\r\nURL=http://top.example/\r\n";
    Show();
    std::string chosen;
    std::vector<std::string> calls;
    main->ChooseFolderFn = [&](const std::string& t, const std::string& initial) {
        calls.push_back(t + "|" + initial);
        return chosen;
    };
    main->FavoritesFolder = dir;
    main->ImportFavoritesClick();  // cancelled
    EXPECT_EQ(calls, std::vector<std::string>{"Choose favorites folder:|" + dir});
    EXPECT_EQ(Paths(), first);
    EXPECT_FALSE(main->Store.Modified);

    chosen = fav;
    main->ImportFavoritesClick();
    EXPECT_EQ(main->FavoritesFolder, fav);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"Favorites\\Top.url", "Favorites\\Zeta\\", "Favorites\\Zeta\\In.url"}));
    EXPECT_TRUE(main->Store.Modified);
    EXPECT_EQ(main->Caption(), "Korvane - first.ldb");
    EXPECT_EQ(main->TreeLinks.Count(), 2);
    main->FileSave();
    EXPECT_EQ(ReadBytes(dir + "\\first.ldb").size(), 3 * sizeof(TLinkRecord));
}

TEST_F(MainFileTest, RecentFilesComeFromTheRegistryAndGoBackAtClose) {
    std::string secondFile = Write("second.ldb", second), cut = dir + "\\cut.ldb", gone = dir + "\\gone.ldb";
    std::ofstream(cut, std::ios::binary) << std::string(600, 'x');
    {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(settings::FileHistoryKey(), true));
        reg.WriteString("File1", secondFile);
        reg.WriteInteger("File2", 3);  // no text: passed over
        reg.WriteString("File4", gone);
        reg.WriteString("File5", cut);
        reg.WriteString("File6", dir + "\\beyond the maximum.ldb");
    }
    SetSetting("MaxFiles", "3");
    Show();
    EXPECT_EQ(main->RecentFiles.Files(), (std::vector<std::string>{secondFile, gone, cut}));
    EXPECT_EQ(Captions(main->PopFile.Items()), Captions(*main->MReOpen));

    ChooseRecent(0);
    EXPECT_EQ(main->Caption(), "Korvane - second.ldb");
    EXPECT_EQ(Paths(), second);
    EXPECT_EQ(Setting("LastOpenFile"), secondFile);
    EXPECT_EQ(main->RecentFiles.Count(), 3);  // entries stay unless the option says otherwise

    // A file that is gone: the message, and the entry leaves both menus.
    prompter.answers = {mrOk};
    ChooseRecent(1);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "File does not exist !");
    EXPECT_EQ(prompter.asked[0].type, MsgDlgType::Error);
    EXPECT_EQ(prompter.asked[0].buttons, mbOK);
    EXPECT_EQ(main->RecentFiles.Files(), (std::vector<std::string>{secondFile, cut}));
    EXPECT_EQ(Captions(main->PopFile.Items()), (std::vector<std::string>{"&1 " + secondFile, "&2 " + cut}));
    EXPECT_EQ(main->Caption(), "Korvane - second.ldb");

    // A file that cannot be read whole: the message, and the open list stays.
    ChooseRecent(1);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Paths(), second);

    // With "DeleteEntryOnClick" the entry goes once it has been opened.
    main->RecentFiles.DeleteEntryOnClick = true;
    ChooseRecent(0);
    EXPECT_EQ(main->Store.CurrentFileName, secondFile);
    EXPECT_EQ(main->RecentFiles.Files(), std::vector<std::string>{cut});

    main->Close();
    EXPECT_EQ(settings::ReadFileHistory(), std::vector<std::string>{cut});

    // Without "SaveEntryList" the stored list is not read at start.
    main.reset();
    SetSetting("SaveEntryList", 0);
    Show();
    EXPECT_EQ(main->RecentFiles.Count(), 0);
    EXPECT_TRUE(Grayed(main->MReOpen));
}

TEST_F(MainFileTest, TheMainWindowFollowsTheOptions) {
    SetSetting("ToolBar", 0);
    SetSetting("MainStatus", 0);
    SetSetting("Style", 0);
    SetSetting("Icons", 1);
    SetSetting("Show preview panel", 0);
    SetSetting("DeleteEntryOnClick", 1);
    Create();
    TFOptions options(main->OptionsTarget());
    Show();
    auto checked = [](MenuItem* m) { return m->Checked(); };
    auto listStyle = [&] { return GetWindowLongA(main->ListLinks.Handle(), GWL_STYLE) & LVS_TYPEMASK; };
    EXPECT_FALSE(main->ControlBar.Visible());
    EXPECT_FALSE(checked(main->MToolbar));
    EXPECT_FALSE(main->KvStatusBar.Visible());
    EXPECT_FALSE(checked(main->MStatusbar));
    EXPECT_TRUE(checked(main->MClassic));
    EXPECT_TRUE(main->BClassic->Down());
    EXPECT_EQ(main->ListLinks.ItemText(0, 0), "Alpha");  // every link below the root, no folders
    EXPECT_TRUE(checked(main->MList));
    EXPECT_TRUE(main->BList->Down());
    EXPECT_EQ(listStyle(), LVS_LIST);
    EXPECT_FALSE(checked(main->MPreview));
    EXPECT_FALSE(main->Panel10.Visible());
    EXPECT_TRUE(main->RecentFiles.DeleteEntryOnClick);
    EXPECT_TRUE(main->TrayIcon1.Active());  // the start-up puts the icon up in any case

    auto click = [](const Control& c) { SendMessageA(c.Handle(), BM_CLICK, 0, 0); };
    for (CheckBox* c : {&options.CheckToolBar, &options.CheckMainStatus, &options.CheckShowBrowser,
                        &options.CheckIconSysTray, &options.CheckDeleteEntry,
                        static_cast<CheckBox*>(&options.RadioStyle.Item(1)),
                        static_cast<CheckBox*>(&options.RadioIcons.Item(0))})
        click(*c);
    EXPECT_TRUE(main->MClassic->Checked());  // nothing happens before Apply
    click(options.ButApply);
    EXPECT_TRUE(main->ControlBar.Visible());
    EXPECT_TRUE(checked(main->MToolbar));
    EXPECT_TRUE(main->KvStatusBar.Visible());
    EXPECT_TRUE(checked(main->MExplorer));
    EXPECT_TRUE(main->BExplorer->Down());
    EXPECT_EQ(main->ListLinks.ItemText(0, 0), "Beta");  // the root folder's entries, folders first
    EXPECT_TRUE(checked(main->MLargeIcons));
    EXPECT_EQ(listStyle(), LVS_ICON);
    EXPECT_TRUE(checked(main->MPreview));
    EXPECT_TRUE(main->Panel10.Visible());
    EXPECT_FALSE(main->TrayIcon1.Active());
    EXPECT_FALSE(main->RecentFiles.DeleteEntryOnClick);

    // Delete All empties the ReOpen menu and the Open button's drop-down.
    main->RecentFiles.Add(dir + "\\first.ldb");
    main->RebuildRecentMenu();
    click(options.BDeleteAll);
    EXPECT_EQ(main->RecentFiles.Count(), 0);
    EXPECT_EQ(main->MReOpen->Count(), 0);
    EXPECT_TRUE(Grayed(main->MReOpen));
    EXPECT_EQ(main->PopFile.Items().Count(), 0);
    EXPECT_TRUE(Registry().KeyExists(settings::FileHistoryKey()));
    EXPECT_TRUE(errors.empty());
}

TEST_F(MainFileTest, ChangesBelowTheFavoritesFolderOpenTheInformationWindow) {
    std::string fav = dir + "\\fav";
    CreateDirectoryA(fav.c_str(), nullptr);
    Create();
    main->FavoritesWatchFolder = fav;
    Show();
    ASSERT_TRUE(main->FavoritesWatch.Watching());
    CreateDirectoryA((fav + "\\News").c_str(), nullptr);  // after the start, for Wine to watch it
    PumpMessages(10000, [&] { return !main->InformationWindows.empty(); });
    main->InformationWindows.clear();
    std::ofstream(fav + "\\News\\Daily.url") << "[InternetShortcut]\r\nURL=http://daily.example/\r\n";
    PumpMessages(10000, [&] { return !main->InformationWindows.empty(); });
    ASSERT_EQ(main->InformationWindows.size(), 1u);
    Form& info = *main->InformationWindows[0];
    EXPECT_EQ(info.Caption(), "Information");
    EXPECT_EQ(info.Width(), 200);
    EXPECT_EQ(info.Height(), 123);
    EXPECT_TRUE(info.Visible());
    EXPECT_TRUE(info.StayOnTop());
    LONG style = GetWindowLongA(info.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));  // not modal
    SendMessageA(info.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(info.Handle(), nullptr);

    // Every later change opens another one; the link file is not touched.
    MoveFileA((fav + "\\News\\Daily.url").c_str(), (fav + "\\News\\Paper.url").c_str());
    PumpMessages(10000, [&] { return main->InformationWindows.size() == 1 && main->InformationWindows[0]->Handle(); });
    EXPECT_TRUE(main->InformationWindows.back()->Visible());
    EXPECT_EQ(ReadBytes(dir + "\\first.ldb"), LinkFileBytes(first));

    main->Close();
    EXPECT_FALSE(main->FavoritesWatch.Watching());
}

}  // namespace
