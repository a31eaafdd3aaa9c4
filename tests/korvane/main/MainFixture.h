// The fixture of the main window's tests: the real window created headless over a link file
// written by the test, its questions answered by a script, its controls read back natively.
#pragma once
#include "Main.h"

#include "About.h"
#include "AddItem.h"
#include "MainTestSupport.h"
#include "System.h"
#include "../forms/Mouse.h"
#include "../forms/PressKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <optional>

namespace maintest {

using namespace forms;

using ::Question;
using ::ScriptedPrompter;

inline uint32_t Dos(int y, int m, int d) { return (static_cast<uint32_t>(y - 1980) << 25) | (m << 21) | (d << 16); }

struct Rec {
    const char* path;
    const char* url;
    uint32_t date;
};

// Sorted by path, as the program keeps its files.
const Rec kLinks[] = {
    {"Favorites\\Archive site", "http://archive.example/", Dos(2002, 3, 3)},
    {"Favorites\\Art\\", "", Dos(2000, 1, 1)},
    {"Favorites\\Art\\Gallery", "http://gallery.example/", Dos(2000, 2, 2)},
    {"Favorites\\Blog", "http://blog.example/", Dos(2003, 4, 4)},
    {"Favorites\\News\\", "", Dos(2000, 1, 1)},
    {"Favorites\\News\\Daily paper", "http://daily.example/", Dos(2004, 5, 5)},
    {"Favorites\\News\\Sport\\", "", Dos(2000, 1, 1)},
    {"Favorites\\News\\Sport\\Scores", "http://scores.example/news", Dos(2005, 6, 6)},
    {"Favorites\\Search", "http://search.example/", Dos(2001, 7, 7)},
};

class MainTest : public ::testing::Test {
protected:
    std::string title = "KorvaneTest" + std::to_string(GetCurrentProcessId());
    std::string dir;
    ScriptedPrompter prompter;
    std::vector<std::string> errors;
    std::vector<std::string> opened;
    std::unique_ptr<TFMainKvKorvane> main;
    std::unique_ptr<TFAddItem> addItem;
    std::unique_ptr<TFAbout> about;

    void SetUp() override {
        PrepareTestApplication(title, errors);
        dir = MakeTestFolder("kvmain");
        Registry reg;
        reg.DeleteKey(Key());
        ASSERT_TRUE(reg.OpenKey(SettingsKey(), true));
    }

    void TearDown() override {
        main.reset();
        addItem.reset();
        about.reset();
        Application::Instance().ProcessMessages();
        Application::Instance().ClearTerminated();
        Registry reg;
        reg.DeleteKey(Key());
        RemoveTestFolder(dir);
    }

    std::string Key() const { return "\\SOFTWARE\\" + title; }
    std::string SettingsKey() const { return Key() + "\\Settings"; }

    std::string WriteLinks(const std::string& name) {
        std::string path = dir + "\\" + name;
        std::ofstream out(path, std::ios::binary);
        for (const Rec& r : kLinks) {
            std::string p = r.path;
            TLinkRecord rec = MakeLinkRecord(p, r.url, r.date, p.back() == '\\' ? FolderType : UrlType);
            out.write(reinterpret_cast<const char*>(&rec), sizeof rec);
        }
        return path;
    }

    void SetSetting(const std::string& name, const std::string& value) {
        Registry reg;
        reg.OpenKey(SettingsKey(), true);
        reg.WriteString(name, value);
    }
    void SetSetting(const std::string& name, int value) {
        Registry reg;
        reg.OpenKey(SettingsKey(), true);
        reg.WriteInteger(name, value);
    }

    void Create() {
        main = std::make_unique<TFMainKvKorvane>(dir);
        main->Prompter = &prompter;
        main->TrayIcon1.NotifyIcon = [](DWORD, NOTIFYICONDATAA*) { return TRUE; };
        main->ShellOpen = [this](const std::string& f) { opened.push_back(f); };
        main->AskSaveFileName = [] { return std::string(); };
        addItem = std::make_unique<TFAddItem>();
        about = std::make_unique<TFAbout>();
        main->AddItem = addItem.get();
        main->About = about.get();
    }

    // Opens the sample file as the last one used and shows the window.
    void OpenSample() {
        SetSetting("LastOpenFile", WriteLinks("links.ldb"));
        Create();
        main->Show();
        WaitForShown(main->TreeLinks);
    }

    // Opens, as the last file used, a link file of folder records with these paths, in order.
    void OpenFolders(const std::vector<std::string>& folders) {
        const std::string path = dir + "\\folders.ldb";
        {
            std::ofstream out(path, std::ios::binary);
            for (const std::string& p : folders) {
                TLinkRecord r = MakeLinkRecord(p, "", Dos(2001, 1, 1), FolderType);
                out.write(reinterpret_cast<const char*>(&r), sizeof r);
            }
        }
        SetSetting("LastOpenFile", path);
        Create();
        main->Show();
        WaitForShown(main->TreeLinks);
    }
    // Folders below the root (named by topName), each followed by its subfolders (subName).
    static std::vector<std::string> FolderGrid(int tops, int subs, const std::function<std::string(int)>& topName,
                                               const std::function<std::string(int)>& subName) {
        std::vector<std::string> folders;
        for (int f = 0; f < tops; ++f) {
            const std::string top = std::string(RootFolder) + topName(f) + "\\";
            folders.push_back(top);
            for (int g = 0; g < subs; ++g) folders.push_back(top + subName(g) + "\\");
        }
        return folders;
    }
    // A number with at least two digits.
    static std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

    std::vector<std::string> Rows(int column = 0) const {
        std::vector<std::string> rows;
        int n = static_cast<int>(SendMessageA(main->ListLinks.Handle(), LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) rows.push_back(main->ListLinks.ItemText(i, column));
        return rows;
    }

    TreeNode Node(const std::string& path) const {
        TreeNode n = main->TreeLinks.Root();
        size_t pos = 0;
        while (n && pos < path.size()) {
            size_t end = path.find('/', pos);
            std::string name = path.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            TreeNode found;
            for (TreeNode c : n.Children())
                if (c.Text() == name) found = c;
            n = found;
            pos = end == std::string::npos ? path.size() : end + 1;
        }
        return n;
    }

    // Gives a control the keyboard focus; another test program on the same desktop may hold
    // the activation for a moment.
    void Focus(Control& c) {
        for (int i = 0; i < 100 && !c.Focused(); ++i) {
            SetForegroundWindow(main->Handle());
            SetActiveWindow(main->Handle());
            c.SetFocus();
            if (!c.Focused()) PumpMessages(10);
        }
        ASSERT_TRUE(c.Focused());
    }

    // Selects a tree node with the tree focused and waits for the tree's delayed change to reach
    // the window. The change counts only while the tree has the focus, which another test program
    // on the desktop may take for a moment: then the attempt is made again from where the caller
    // left the window, the current entry included (a failed attempt may have moved it).
    void ChooseFolder(const std::string& path) {
        const std::string want = std::string(RootFolder) + (path.empty() ? "" : Replace(path) + "\\");
        TreeView& tree = main->TreeLinks;
        if (main->Store.CurrentFolder() == want && Node(path).Selected()) return;
        const int itemIndex = main->CurrentItemIndex;
        const auto change = tree.OnChange;
        bool focusedAtChange = false;
        tree.OnChange = [&](TreeNode n) {
            focusedAtChange = tree.Focused();
            change(n);
        };
        // Selects a node and waits for its change to run.
        auto select = [&](TreeNode n) {
            focusedAtChange = false;
            n.Select();
            PumpMessages(5000, [&] { return !tree.ChangePending(); });
        };
        bool chosen = false;
        for (int attempt = 0; attempt < 5 && !chosen; ++attempt) {
            main->CurrentItemIndex = itemIndex;
            Focus(tree);
            // A change needs another node first: the root (the node may have no sibling), or
            // for the root one of its children.
            if (Node(path).Selected()) {
                if (TreeNode other = path.empty() ? Node("").FirstChild() : Node("")) select(other);
                main->CurrentItemIndex = itemIndex;
                Focus(tree);
            }
            select(Node(path));
            chosen = focusedAtChange && main->Store.CurrentFolder() == want;
        }
        tree.OnChange = change;
        ASSERT_TRUE(chosen) << path;
        ASSERT_EQ(main->Store.CurrentFolder(), want);
    }
    static std::string Replace(std::string s) {
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    }

    void Command(MenuItem* item) { SendMessageA(main->Handle(), WM_COMMAND, item->Id(), 0); }
    static bool Checked(MenuItem* item) {
        return GetMenuState(item->OwnerMenu(), item->Id(), MF_BYCOMMAND) & MF_CHECKED;
    }
    static bool Grayed(MenuItem* item) {
        return GetMenuState(item->OwnerMenu(), item->Id(), MF_BYCOMMAND) & MF_GRAYED;
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (int i = 0; i < main->Store.LinkList.Count(); ++i)
            paths.emplace_back(main->Store.LinkList[i].GetPath());
        return paths;
    }
    const TLinkRecord* Find(const std::string& path) const {
        for (const TLinkRecord& r : main->Store.LinkList)
            if (r.GetPath() == path) return &r;
        return nullptr;
    }
    // The address of the link at path, "(none)" when there is none.
    std::string UrlOf(const std::string& path) const {
        const TLinkRecord* r = Find(path);
        return r ? std::string(r->GetUrl()) : std::string("(none)");
    }
    // A point of the tree (its client coordinates) as the list, which drags, sees it.
    POINT TreePoint(POINT p) const { return Between(main->TreeLinks, p, main->ListLinks); }
    POINT OverNode(const std::string& path) const { return TreePoint(NodePoint(Node(path), main->TreeLinks)); }
    MenuItem* MenuByCaption(MenuItem* parent, const std::string& caption) const {
        for (int i = 0; i < parent->Count(); ++i)
            if (parent->Item(i)->Caption() == caption) return parent->Item(i);
        return nullptr;
    }
    void ClickHeader(int column) {
        NMLISTVIEW nm{};
        nm.hdr = {main->ListLinks.Handle(), 0, static_cast<UINT>(LVN_COLUMNCLICK)};
        nm.iItem = -1;
        nm.iSubItem = column;
        SendMessageA(main->Panel3.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    }
    // Runs steps inside the dialog's modal loop once it shows; the steps close it. Returns the
    // dialog's result, or -1 when open() showed no dialog.
    int WhileShown(const std::function<void()>& open, const std::function<void()>& steps) {
        Timer timer;
        timer.SetInterval(10);
        bool ran = false;
        timer.OnTimer = [&] {
            if (ran || !addItem->Modal()) return;
            ran = true;
            timer.SetEnabled(false);
            steps();
            if (addItem->Modal() && addItem->GetModalResult() == mrNone) {
                ADD_FAILURE() << "the dialog is still open";
                addItem->SetModalResult(mrCancel);
            }
        };
        timer.SetEnabled(true);
        open();
        return ran ? addItem->GetModalResult() : -1;
    }

    // A click of a button of the dialog, as the button reports it.
    void Click(Button& b) {
        SendMessageA(addItem->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(b.Handle()), BN_CLICKED),
                     reinterpret_cast<LPARAM>(b.Handle()));
    }
    int RowOf(const std::string& name) const {
        std::vector<std::string> rows = Rows();
        auto it = std::find(rows.begin(), rows.end(), name);
        return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
    }
    void ChooseRow(const std::string& name) {
        Focus(main->ListLinks);
        int row = RowOf(name);
        ASSERT_GE(row, 0) << name;
        SelectRow(row);
        ASSERT_EQ(main->CurrentItemIndex, row);
    }
    MenuItem* ListMenu(const std::string& caption) { return MenuByCaption(&main->PopupList.Items(), caption); }
    // A double-click on the list as the list reports it to its parent.
    void DoubleClickList() {
        NMHDR hdr{main->ListLinks.Handle(), 0, static_cast<UINT>(NM_DBLCLK)};
        SendMessageA(main->Panel3.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr));
    }
    void SelectRow(int row) {
        main->ListLinks.SetSelected(-1, false);
        main->ListLinks.SetSelected(row, true);
    }
};

}  // namespace maintest
