// End to end: the real Korvane.exe started as separate processes under Wine.
#include "Robot.h"
#include "AddItem.h"
#include "Manifest.h"
#include "System.h"
#include "TextRules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string KorvaneExe() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string s = self;
    for (int i = 0; i < 4; ++i) s = s.substr(0, s.find_last_of('\\'));  // up to the build folder
    return s + "\\korvane\\main\\Korvane.exe";
}

struct Process {
    PROCESS_INFORMATION pi{};
    explicit Process(const std::string& args) {
        std::string cmd = "\"" + KorvaneExe() + "\" " + args;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        EXPECT_TRUE(CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    }
    // Arguments in any script, as a shell passes them.
    explicit Process(const std::wstring& args) {
        const std::string exe = KorvaneExe();
        std::wstring cmd = L"\"" + AnsiToUtf16(exe) + L"\" " + args;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        EXPECT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    }
    ~Process() {
        if (!pi.hProcess) return;
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
            for (HWND w : Windows("TFAddItem")) PostMessageA(w, WM_CLOSE, 0, 0);
            for (HWND w : Windows("TMessageForm"))
                PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(w, IDNO)));
            for (HWND w : Windows("TFMainKvKorvane")) PostMessageA(w, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(pi.hProcess, 10000) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    bool Exited(DWORD ms, DWORD& code) {
        if (WaitForSingleObject(pi.hProcess, ms) != WAIT_OBJECT_0) return false;
        GetExitCodeProcess(pi.hProcess, &code);
        return true;
    }
    struct Ctx {
        DWORD pid;
        const char* cls;
        std::vector<HWND> found;
    };
    static BOOL CALLBACK Collect(HWND w, LPARAM p) {
        auto* c = reinterpret_cast<Ctx*>(p);
        char name[64];
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == c->pid && GetClassNameA(w, name, sizeof name) && (std::string(name) == c->cls || !*c->cls) &&
            IsWindowVisible(w))
            c->found.push_back(w);
        return TRUE;
    }
    std::vector<HWND> Windows(const char* cls) const {
        Ctx ctx{pi.dwProcessId, cls, {}};
        EnumWindows(Collect, reinterpret_cast<LPARAM>(&ctx));
        return ctx.found;
    }
    // No run of these tests gives an error box: not even the shell of the test prefix, which
    // has no notification area and refuses the tray icon. A box that shows is a failure, and it
    // is acknowledged so that the test can go on.
    void FailOnErrorBoxes() const {
        for (HWND w : Windows("#32770")) {
            std::string texts;
            for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                char t[512] = "";
                SendMessageTimeoutA(c, WM_GETTEXT, sizeof t, reinterpret_cast<LPARAM>(t), SMTO_ABORTIFHUNG, 2000, nullptr);
                if (*t) texts += std::string(t) + "|";
            }
            ADD_FAILURE() << "error box: " << texts;
            PostMessageA(w, WM_COMMAND, IDOK, 0);
        }
    }
    HWND WaitWindow(const char* cls, DWORD ms = 20000) const {
        for (DWORD t = 0; t < ms; t += 100, Sleep(100)) {
            auto w = Windows(cls);
            FailOnErrorBoxes();  // after the look, so a box shown before the window is seen
            if (!w.empty()) return w[0];
        }
        return nullptr;
    }
};

std::string Text(HWND w) {
    char buf[512] = "";
    SendMessageTimeoutA(w, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 5000, nullptr);
    return buf;
}

std::wstring WideText(HWND w) {
    wchar_t buf[512] = L"";
    SendMessageTimeoutW(w, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 5000, nullptr);
    return buf;
}

std::vector<std::wstring> WideAddDialogFields(HWND dialog) {
    return {WideText(GetDlgItem(dialog, IDC_ADDITEM_URL)), WideText(GetDlgItem(dialog, IDC_ADDITEM_DESCRIPTION))};
}

// The address and the description the Add dialog shows.
std::vector<std::string> AddDialogFields(HWND dialog) {
    return {Text(GetDlgItem(dialog, IDC_ADDITEM_URL)), Text(GetDlgItem(dialog, IDC_ADDITEM_DESCRIPTION))};
}

// A click on a button of another process's window, as the button reports it.
void Press(HWND window, int id) {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StartTest : public ::testing::Test {
protected:
    std::string file;
    void SetUp() override {
        forms::Registry reg;
        reg.DeleteKey("\\SOFTWARE\\Korvane");
        char tmp[MAX_PATH];
        GetTempPathA(MAX_PATH, tmp);
        file = std::string(tmp) + "kvstart" + std::to_string(GetCurrentProcessId()) + ".ldb";
        std::ofstream(file, std::ios::binary).write(std::string(528, '\0').data(), 0);
    }
    void TearDown() override {
        forms::Registry reg;
        reg.DeleteKey("\\SOFTWARE\\Korvane");
        DeleteFileA(file.c_str());
        // A save keeps the day's backup of the file beside it.
        const size_t slash = file.find_last_of('\\');
        const std::string folder = file.substr(0, slash + 1) + "Backups";
        const std::string stem = file.substr(slash + 1, file.size() - slash - 1 - 4);
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((folder + "\\" + stem + " *.ldb").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do DeleteFileA((folder + "\\" + fd.cFileName).c_str());
            while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryA(folder.c_str());
    }
    void Settings(bool onlyOne, bool withFile) {
        forms::Registry reg;
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Korvane\\Settings", true));
        reg.WriteBool("OnlyOne", onlyOne);
        if (withFile) reg.WriteString("LastOpenFile", file);
    }
};

TEST_F(StartTest, ASecondStartHandsItsAddressToTheRunningCopy) {
    Settings(true, true);
    Process first("");
    HWND main = first.WaitWindow("TFMainKvKorvane");
    ASSERT_TRUE(main);
    struct Case { std::string args; std::vector<std::string> fields; };
    const Case cases[] = {{"http://one.example/", {"http://one.example/", "blank"}},
                          {"http://two.example/ \"Two words\" ignored", {"http://two.example/", "Two words"}}};
    for (const Case& c : cases) {
        DWORD code = 99;
        {
            Process second(c.args);
            ASSERT_TRUE(second.Exited(20000, code));
            EXPECT_TRUE(second.Windows("TFMainKvKorvane").empty());
        }
        EXPECT_EQ(code, 0u);
        HWND dialog = first.WaitWindow("TFAddItem");
        ASSERT_TRUE(dialog);
        EXPECT_EQ(AddDialogFields(dialog), c.fields);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
        for (int i = 0; i < 100 && !first.Windows("TFAddItem").empty(); ++i) Sleep(100);
    }
    EXPECT_EQ(first.Windows("TFMainKvKorvane").size(), 1u);
}

// Arguments the code page cannot hold reach the dialog's fields whole: from the first start's
// own command line, and handed over by a second start.
TEST_F(StartTest, ArgumentsInAnyScriptReachTheDialogWhole) {
    Settings(true, true);
    const std::vector<std::wstring> atStart = {L"http://\x4F8B\x3048.jp/\x5317\x4EAC", L"\x6771\x4EAC Caf\xE9"};
    Process first(L"\"" + atStart[0] + L"\" \"" + atStart[1] + L"\"");
    HWND dialog = first.WaitWindow("TFAddItem");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(WideAddDialogFields(dialog), atStart);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    for (int i = 0; i < 100 && !first.Windows("TFAddItem").empty(); ++i) Sleep(100);
    ASSERT_TRUE(first.Windows("TFAddItem").empty());

    const std::vector<std::wstring> handed = {L"http://\x043F\x0440\x0438\x043C\x0435\x0440.\x0440\x0444/?q=\xD83D\xDE00",
                                              L"\x041F\x0440\x0438\x043C\x0435\x0440 \x2014 ok"};
    DWORD code = 99;
    {
        Process second(handed[0] + L" \"" + handed[1] + L"\"");
        ASSERT_TRUE(second.Exited(20000, code));
    }
    EXPECT_EQ(code, 0u);
    dialog = first.WaitWindow("TFAddItem");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(WideAddDialogFields(dialog), handed);
}

TEST_F(StartTest, WithoutOnlyOneTwoCopiesRun) {
    Settings(false, true);
    Process first("");
    ASSERT_TRUE(first.WaitWindow("TFMainKvKorvane"));
    Process second("");
    ASSERT_TRUE(second.WaitWindow("TFMainKvKorvane"));
    DWORD code;
    EXPECT_FALSE(first.Exited(0, code));
}

TEST_F(StartTest, AFirstStartOffersTheImportAndShowsAnUntitledList) {
    std::string defaultFile = KorvaneExe().substr(0, KorvaneExe().find_last_of('\\')) + "\\default.ldb";
    ASSERT_EQ(GetFileAttributesA(defaultFile.c_str()), INVALID_FILE_ATTRIBUTES);
    Process first("");
    HWND question = first.WaitWindow("TMessageForm");
    ASSERT_TRUE(question);
    EXPECT_EQ(Text(question), "Information");
    // The splash, which stays on top of everything, has gone before the question showed.
    for (HWND splash : first.Windows("TKvSplash")) EXPECT_FALSE(IsWindowVisible(splash));
    PostMessageA(question, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(question, IDNO)));
    HWND main = first.WaitWindow("TFMainKvKorvane");
    ASSERT_TRUE(main);
    for (int i = 0; i < 50 && Text(main) != "Korvane - untitled.ldb"; ++i) Sleep(100);
    EXPECT_EQ(Text(main), "Korvane - untitled.ldb");
}

TEST_F(StartTest, ARecentFileOpensFromTheReOpenMenu) {
    Settings(false, true);
    std::string recent = file.substr(0, file.size() - 4) + "recent.ldb";
    std::ofstream(recent, std::ios::binary).flush();
    {
        forms::Registry reg;
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Korvane\\FileHistory", true));
        reg.WriteString("File1", recent);
    }
    auto caption = [](const std::string& path) { return "Korvane - " + path.substr(path.find_last_of('\\') + 1); };
    auto waitCaption = [](HWND w, const std::string& want) {
        for (int i = 0; i < 200 && Text(w) != want; ++i) Sleep(100);
        return Text(w);
    };
    {
        Process korvane("");
        HWND main = korvane.WaitWindow("TFMainKvKorvane");
        ASSERT_TRUE(main);
        ASSERT_EQ(waitCaption(main, caption(file)), caption(file));
        // File > ReOpen > &1, tried again should the keys go astray (a window of another test
        // program may take them).
        for (int attempt = 0; attempt < 5 && Text(main) != caption(recent); ++attempt) {
            korvane.FailOnErrorBoxes();
            if (robot::ChooseMenu(main, "fr1", 3000)) {
                for (int i = 0; i < 30 && Text(main) != caption(recent); ++i) Sleep(100);
            }
            for (int i = 0; i < 3; ++i) PostMessageA(main, WM_KEYDOWN, VK_ESCAPE, 0);  // closes what stayed open
        }
        EXPECT_EQ(Text(main), caption(recent));
        PostMessageA(main, WM_CLOSE, 0, 0);
        DWORD code = 99;
        EXPECT_TRUE(korvane.Exited(20000, code));
    }
    forms::Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Korvane\\Settings", false));
    EXPECT_EQ(reg.ReadString("LastOpenFile"), recent);
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Korvane\\FileHistory", false));
    EXPECT_EQ(reg.ReadString("File1"), recent);
    DeleteFileA(recent.c_str());
}

TEST(KorvaneProgram, CarriesItsIconAndVersion) {
    std::string exe = KorvaneExe();
    DWORD handle = 0, size = GetFileVersionInfoSizeA(exe.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(3, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 2));
    char* text = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904e4\\ProductVersion", reinterpret_cast<void**>(&text), &len));
    EXPECT_STREQ(text, "1.3.2");

    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    EXPECT_TRUE(FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14)));  // the icon group
    FreeLibrary(module);
}

// Korvane runs as whoever starts it; it reaches link files and the Favorites folder through
// paths of any length, so it claims long paths.
TEST(KorvaneProgram, ManifestDeclaresAModernProgramThatRunsAsItsUser) {
    const std::string text = manifest::Read(KorvaneExe());
    EXPECT_EQ(manifest::Problems(text, {"asInvoker", true}), std::vector<std::string>{});

    // The check itself sees each way a manifest is silently ignored or wrong.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    const struct {
        const char* why;
        std::string text;
    } broken[] = {
        {"no manifest", ""},
        {"not well-formed", replaced("</dependency>", "")},
        {"old common controls", replaced("version=\"6.0.0.0\"", "version=\"5.82.0.0\"")},
        {"Windows 10 and 11 missing", replaced("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{00000000-0000-0000-0000-000000000000}")},
        {"DPI setting outside its namespace", replaced(" xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\"", "")},
        {"system-aware only", replaced(">true/pm<", ">true<")},
        {"per monitor v1 only", replaced(">PerMonitorV2, PerMonitor<", ">PerMonitor<")},
        {"other execution level", replaced("\"asInvoker\"", "\"highestAvailable\"")},
        {"no long paths", replaced(">true</longPathAware>", ">false</longPathAware>")},
    };
    for (const auto& b : broken)
        EXPECT_FALSE(manifest::Problems(b.text, {"asInvoker", true}).empty()) << b.why;
}

BOOL CALLBACK FindListView(HWND w, LPARAM found) {
    char cls[32];
    GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) != "SysListView32") return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
}

HWND ListView(HWND window) {
    HWND list = nullptr;
    EnumChildWindows(window, FindListView, reinterpret_cast<LPARAM>(&list));
    return list;
}

// A cell of another process's list view, read through memory lent by that process.
std::string RemoteItemText(HWND list, int row, int column) {
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return "(no access)";
    char text[512] = "";
    auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, sizeof(LVITEMA) + sizeof text, MEM_COMMIT, PAGE_READWRITE));
    if (remote) {
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = remote + sizeof item;
        item.cchTextMax = sizeof text;
        WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
        SendMessageTimeoutA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000, nullptr);
        ReadProcessMemory(process, remote + sizeof item, text, sizeof text - 1, nullptr);
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return text;
}

// Waits until the process has no window of the class left.
bool WaitGone(const Process& p, const char* cls) {
    for (int i = 0; i < 200 && !p.Windows(cls).empty(); ++i) Sleep(50);
    return p.Windows(cls).empty();
}

// Closes the main window and answers the save question with Yes.
void CloseAndSave(Process& p) {
    HWND main = p.WaitWindow("TFMainKvKorvane");
    ASSERT_TRUE(main);
    PostMessageA(main, WM_CLOSE, 0, 0);
    HWND question = p.WaitWindow("TMessageForm");
    ASSERT_TRUE(question);
    bool asked = false;
    for (HWND c = GetWindow(question, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        asked = asked || Text(c) == "Save the new modification ?";
    EXPECT_TRUE(asked);
    Press(question, IDYES);
    DWORD code = 99;
    ASSERT_TRUE(p.Exited(20000, code));
    EXPECT_EQ(code, 0u);
}

// The record the Add dialog makes, with the date the file holds (checked to be today's).
std::string ExpectedRecord(const std::string& file, size_t index, const std::string& path, const std::string& url) {
    const std::string bytes = ReadAll(file);
    if (bytes.size() < (index + 1) * sizeof(TLinkRecord)) return "";
    TLinkRecord stored;
    std::memcpy(&stored, bytes.data() + index * sizeof stored, sizeof stored);
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(stored.Date >> 16, ((now.wYear - 1980u) << 9) | (now.wMonth << 5) | now.wDay);
    TLinkRecord expected = MakeLinkRecord(path, url, stored.Date, UrlType);
    return std::string(reinterpret_cast<const char*>(&expected), sizeof expected);
}

TEST_F(StartTest, ALinkAddedThroughTheDialogIsSavedAndFoundAtTheNextStart) {
    Settings(false, true);
    {
        // Started with an address and a description: the Add dialog opens with them.
        Process first("http://e2e.example/ \"First try\"");
        HWND dialog = first.WaitWindow("TFAddItem");
        ASSERT_TRUE(dialog);
        EXPECT_EQ(Text(dialog), "Add Url");
        EXPECT_EQ(AddDialogFields(dialog), (std::vector<std::string>{"http://e2e.example/", "First try"}));
        SendMessageTimeoutA(GetDlgItem(dialog, IDC_ADDITEM_DESCRIPTION), WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>("Kept link"), SMTO_ABORTIFHUNG, 5000, nullptr);
        Press(dialog, IDC_ADDITEM_OK);
        ASSERT_TRUE(WaitGone(first, "TFAddItem"));
        CloseAndSave(first);
    }
    const std::string bytes = ReadAll(file);
    ASSERT_EQ(bytes.size(), sizeof(TLinkRecord));
    EXPECT_EQ(bytes, ExpectedRecord(file, 0, "Favorites\\Kept link", "http://e2e.example/"));

    // The next start lists it.
    Process again("");
    HWND main = again.WaitWindow("TFMainKvKorvane");
    ASSERT_TRUE(main);
    HWND list = ListView(main);
    ASSERT_TRUE(list);
    for (int i = 0; i < 100 && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) != 1; ++i) Sleep(50);
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(RemoteItemText(list, 0, 0), "Kept link");
    EXPECT_EQ(RemoteItemText(list, 0, 1), "http://e2e.example/");
}

TEST_F(StartTest, ASecondStartAddsToTheCurrentFolderAndTheSaveQuestionWritesIt) {
    const TLinkRecord alpha = MakeLinkRecord("Favorites\\Alpha", "http://alpha.example/", 0x30210000, UrlType);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(&alpha), sizeof alpha);
    Settings(true, true);
    Process first("");
    ASSERT_TRUE(first.WaitWindow("TFMainKvKorvane"));
    DWORD code = 99;
    {
        Process second("http://two.example/ \"Two words\"");
        ASSERT_TRUE(second.Exited(20000, code));
    }
    EXPECT_EQ(code, 0u);
    HWND dialog = first.WaitWindow("TFAddItem");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(AddDialogFields(dialog), (std::vector<std::string>{"http://two.example/", "Two words"}));
    EXPECT_EQ(Text(GetDlgItem(dialog, IDC_ADDITEM_PATH)), "Favorites\\");
    Press(dialog, IDC_ADDITEM_OK);
    ASSERT_TRUE(WaitGone(first, "TFAddItem"));
    CloseAndSave(first);
    const std::string bytes = ReadAll(file);
    ASSERT_EQ(bytes.size(), 2 * sizeof(TLinkRecord));
    EXPECT_EQ(bytes.substr(0, sizeof alpha), std::string(reinterpret_cast<const char*>(&alpha), sizeof alpha));
    EXPECT_EQ(bytes.substr(sizeof alpha), ExpectedRecord(file, 1, "Favorites\\Two words", "http://two.example/"));
}

}  // namespace

namespace {

// A window of the process with this class and caption, acknowledging the report of a missing
// notification area meanwhile.
HWND WaitDialog(const Process& p, const char* cls, const std::string& caption, DWORD ms = 20000) {
    for (DWORD t = 0; t < ms; t += 100, Sleep(100)) {
        for (HWND w : p.Windows("#32770"))
            if (Text(w) != caption) PostMessageA(w, WM_COMMAND, IDOK, 0);
        for (HWND w : p.Windows(cls))
            if (Text(w) == caption) return w;
    }
    return nullptr;
}

// The texts of a window's children.
std::string ChildTexts(HWND w) {
    std::string all;
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) all += Text(c) + "|";
    return all;
}

TEST_F(StartTest, ABookmarkFileImportedThroughTheMenuAndTheOpenDialogIsSaved) {
    Settings(false, true);
    const std::string html = file.substr(0, file.size() - 4) + " bookmarks.html";
    std::ofstream(html, std::ios::binary)
        << "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
           "<DL><p>\n    <DT><H3 ADD_DATE=\"1700000000\">Caf\xC3\xA9s</H3>\n    <DL><p>\n"
           "        <DT><A HREF=\"https://cafe.example/\" ADD_DATE=\"1700000100000\">Best &amp; nearest</A>\n"
           "    </DL><p>\n</DL><p>\n";
    {
        Process korvane("");
        HWND main = korvane.WaitWindow("TFMainKvKorvane");
        ASSERT_TRUE(main);
        // File > Import > Favorites Links from Netscape, then the Open dialog takes the file's name.
        HWND open = nullptr;
        for (int attempt = 0; attempt < 5 && !open; ++attempt) {
            if (robot::ChooseMenu(main, "fin", 3000)) open = WaitDialog(korvane, "#32770", "Open", 5000);
            if (!open)
                for (int i = 0; i < 3; ++i) PostMessageA(main, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        ASSERT_TRUE(open) << "no Open dialog";
        ASSERT_TRUE(robot::SetControlText(open, 1148, html)) << robot::Dump(open);
        ASSERT_TRUE(robot::PressControl(open, IDOK));
        HWND notice = WaitDialog(korvane, "TMessageForm", "Information");
        ASSERT_TRUE(notice);
        EXPECT_NE(ChildTexts(notice).find("1 link in 1 folder"), std::string::npos) << ChildTexts(notice);
        Press(notice, IDOK);
        ASSERT_TRUE(WaitGone(korvane, "TMessageForm"));
        CloseAndSave(korvane);
    }
    DeleteFileA(html.c_str());
    // The file's bytes: the new folder, then its contents, with the file's own dates.
    const std::string bytes = ReadAll(file);
    ASSERT_EQ(bytes.size(), 3 * sizeof(TLinkRecord));
    const std::string top = "Favorites\\Imported " + html.substr(html.find_last_of('\\') + 1) + "\\";
    auto record = [&](size_t i) { return reinterpret_cast<const TLinkRecord*>(bytes.data() + i * sizeof(TLinkRecord)); };
    EXPECT_EQ(record(0)->GetPath(), top);
    EXPECT_TRUE(record(0)->IsFolder());
    auto expect = [](const std::string& path, const std::string& url, const char* type, int64_t unix) {
        FILETIME utc, local;
        const int64_t ticks = unix * 10000000LL + 116444736000000000LL;
        utc.dwLowDateTime = static_cast<DWORD>(ticks);
        utc.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
        SYSTEMTIME su, sl;
        FileTimeToSystemTime(&utc, &su);
        SystemTimeToTzSpecificLocalTime(nullptr, &su, &sl);
        SystemTimeToFileTime(&sl, &local);
        WORD d = 0, t = 0;
        FileTimeToDosDateTime(&local, &d, &t);
        TLinkRecord r = MakeLinkRecord(path, url, (static_cast<uint32_t>(d) << 16) | t, type);
        return std::string(reinterpret_cast<const char*>(&r), sizeof r);
    };
    EXPECT_EQ(bytes.substr(sizeof(TLinkRecord), sizeof(TLinkRecord)), expect(top + "Caf\xE9s\\", "", "Folder", 1700000000));
    EXPECT_EQ(bytes.substr(2 * sizeof(TLinkRecord)),
              expect(top + "Caf\xE9s\\Best & nearest", "https://cafe.example/", "Url", 1700000100));
}

}  // namespace
