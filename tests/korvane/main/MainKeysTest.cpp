// The main window's keyboard: text fields keep their editing keys, the panes' own keys, the
// about box's Escape, and hand-overs that wait until no modal window is open.
#include "MainFixture.h"

#include "HandOver.h"
#include "TextRules.h"

#include <deque>

namespace maintest {
namespace {

class MainKeysTest : public MainTest {
protected:
    // A hand-over as a second start sends it.
    void HandOver(const std::string& url, const std::string& description) {
        std::string text = BuildHandOverText({url, description});
        COPYDATASTRUCT cds{0, static_cast<DWORD>(text.size()), text.data()};
        SendMessageA(main->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    }
    // A key as the loop sends it to the focused window, and what its translation posted.
    static void Type(WORD key, unsigned shift = 0) {
        PressKeyWith(GetFocus(), key, shift);
        Application::Instance().ProcessMessages();
    }
    // A menu command as the menu posts it, run by the message loop.
    void Post(MenuItem* item) {
        PostMessageA(main->Handle(), WM_COMMAND, item->Id(), 0);
        Application::Instance().ProcessMessages();
    }
};

TEST_F(MainKeysTest, TextFieldsKeepTheirEditingKeys) {
    OpenSample();
    ChooseRow("Blog");
    main->CopyClick();  // links that Ctrl+V would paste
    const std::vector<std::string> before = Paths();

    // The find box: Ctrl+V pasted the copied links into the folder, Ctrl+X ran Exit.
    Focus(main->EditFind);
    main->EditFind.SetText("abc");
    SendMessageA(main->EditFind.Handle(), EM_SETSEL, 3, 3);
    SetClipboardText("pasted");
    Type('V', ssCtrl);
    EXPECT_EQ(main->EditFind.Text(), "abcpasted");
    Type('A', ssCtrl);
    DWORD from = 1, to = 0;
    SendMessageA(main->EditFind.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 9u);
    Type('C', ssCtrl);
    EXPECT_EQ(GetClipboardText(), "abcpasted");
    Type(VK_BACK);
    EXPECT_EQ(main->EditFind.Text(), "");
    main->EditFind.SetText("abc");
    Type('A', ssCtrl);
    Type('X', ssCtrl);
    EXPECT_EQ(main->EditFind.Text(), "");
    EXPECT_EQ(GetClipboardText(), "abc");
    EXPECT_FALSE(Application::Instance().Terminated());
    EXPECT_TRUE(main->Visible());
    EXPECT_TRUE(prompter.asked.empty());

    // A folder's name being edited in the tree.
    ChooseFolder("Art");
    Type(VK_F2);
    HWND label = reinterpret_cast<HWND>(SendMessageA(main->TreeLinks.Handle(), TVM_GETEDITCONTROL, 0, 0));
    ASSERT_TRUE(label);
    EXPECT_EQ(GetFocus(), label);
    Type('A', ssCtrl);
    Type(VK_DELETE);
    EXPECT_EQ(GetWindowTextLengthA(label), 0);
    SendMessageA(main->TreeLinks.Handle(), TVM_ENDEDITLABELNOW, TRUE, 0);
    Application::Instance().ProcessMessages();
    EXPECT_EQ(Paths(), before);
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(MainKeysTest, TabMovesBetweenThePanesAndEscapeLeavesTheFindBox) {
    OpenSample();
    Control* tree = &main->TreeLinks;
    Control* list = &main->ListLinks;
    Control* find = &main->EditFind;
    struct Step {
        WORD key;
        unsigned shift;
        Control* focused;  // afterwards
    };
    auto walk = [&](Control* start, const std::vector<Step>& steps) {
        Focus(*start);
        for (const Step& s : steps) {
            Type(s.key, s.shift);
            EXPECT_EQ(GetFocus(), s.focused->Handle()) << "key " << s.key << " shift " << s.shift;
        }
    };
    walk(tree, {{VK_TAB, 0, list}, {VK_TAB, 0, find}, {VK_TAB, 0, tree}, {VK_TAB, ssShift, find},
                {VK_TAB, ssShift, list}, {VK_TAB, ssShift, tree}});
    walk(find, {{VK_ESCAPE, 0, list}});
    // A hidden tree panel is passed over.
    main->TreePanelClick();
    walk(list, {{VK_TAB, 0, find}, {VK_TAB, 0, list}, {VK_TAB, ssShift, find}});
    main->TreePanelClick();
}

TEST_F(MainKeysTest, DeleteF2AndInsertActOnTheFocusedPane) {
    OpenSample();
    // Delete in the list deletes the chosen links, in the tree the chosen folder (each after
    // its question).
    ChooseRow("Blog");
    prompter.answers = {mrYes};
    Type(VK_DELETE);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text.rfind("Are you sure you want to delete", 0), 0u);
    EXPECT_FALSE(Find("Favorites\\Blog"));
    ChooseFolder("Art");
    prompter.answers = {mrYes};
    Type(VK_DELETE);
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_FALSE(Find("Favorites\\Art\\"));
    EXPECT_FALSE(Find("Favorites\\Art\\Gallery"));

    // F2 renames a folder node in place.
    ChooseFolder("News");
    Type(VK_F2);
    HWND label = reinterpret_cast<HWND>(SendMessageA(main->TreeLinks.Handle(), TVM_GETEDITCONTROL, 0, 0));
    ASSERT_TRUE(label);
    SetWindowTextA(label, "Press");
    SendMessageA(main->TreeLinks.Handle(), TVM_ENDEDITLABELNOW, FALSE, 0);
    Application::Instance().ProcessMessages();
    EXPECT_TRUE(Find("Favorites\\Press\\Daily paper"));
    EXPECT_FALSE(Find("Favorites\\News\\"));

    // Insert adds a link.
    ChooseFolder("");
    ChooseRow("Search");
    std::string caption;
    int result = WhileShown([&] { Type(VK_INSERT); },
                            [&] {
                                caption = addItem->Caption();
                                Click(addItem->BCancel);
                            });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(caption, "Add Url");
}

// F2 in the list edits the chosen row's name in place, with the checks of the Edit dialog for a
// link and of the Rename folder prompt for a folder; Escape and every refusal change nothing
// and leave the old name on the row.
TEST_F(MainKeysTest, F2RenamesTheChosenRowInPlace) {
    struct Case {
        const char* row;
        std::wstring typed;  // L"" for Escape
        std::deque<int> answers;
        const char* asked;    // how the one notice or question begins, "" for none
        const char* renamed;  // the row's path afterwards, "" when nothing changes
    };
    const std::wstring tooLong(246, L'x');  // "Favorites\" and 246 characters pass 255
    const Case cases[] = {
        {"Search", L"Finder", {}, "", "Favorites\\Finder"},
        {"Search", L"", {}, "", ""},
        {"Search", L"Search", {}, "", ""},
        {"Search", L"Blog", {mrOk}, "The Description name you have entered already exist !", ""},
        {"Search", L"a/b", {mrOk}, "a/b\r\nThe above description name is invalid.", ""},
        {"Search", tooLong, {mrOk}, "The description is too long for this folder !", ""},
        {"Search", L"Finder\u5317\u4eac", {mrNo}, "These characters of the description cannot be kept", ""},
        {"Search", L"Finder\u5317\u4eac", {mrYes}, "These characters of the description cannot be kept",
         "Favorites\\Finder"},
        {"Art", L"Pictures", {}, "", "Favorites\\Pictures\\"},
        {"Art", L"News", {mrOk}, "The Folder name you have entered already exist !", ""},
        {"Art", L"a|b", {mrOk}, "a|b\r\nThe above folder name is invalid.", ""},
        {"Art", L"Pictures\u5317", {mrOk}, "These characters of the folder name cannot be kept", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " -> " + Utf16ToUtf8(c.typed));
        OpenSample();
        prompter.asked.clear();
        prompter.answers = c.answers;
        ChooseRow(c.row);
        const int row = main->CurrentItemIndex;
        const std::vector<std::string> before = Paths();
        std::string oldPath = std::string("Favorites\\") + c.row;
        if (!Find(oldPath)) oldPath += "\\";
        ASSERT_TRUE(Find(oldPath));
        const std::string url(Find(oldPath)->GetUrl());

        Type(VK_F2);
        HWND label = reinterpret_cast<HWND>(SendMessageA(main->ListLinks.Handle(), LVM_GETEDITCONTROL, 0, 0));
        ASSERT_TRUE(label);
        EXPECT_EQ(GetFocus(), label);
        std::wstring shown(GetWindowTextLengthW(label) + 1, L'\0');
        shown.resize(GetWindowTextW(label, shown.data(), static_cast<int>(shown.size())));
        EXPECT_EQ(Utf16ToUtf8(shown), c.row);
        if (c.typed.empty()) {
            Type(VK_ESCAPE);
        } else {
            SetWindowTextW(label, c.typed.c_str());
            Type(VK_RETURN);
        }
        PumpMessages(5000, [&] { return !IsWindow(label) && !main->ListLinks.Editing(); });
        Application::Instance().ProcessMessages();

        ASSERT_EQ(prompter.asked.size(), *c.asked ? 1u : 0u);
        if (*c.asked) EXPECT_EQ(prompter.asked[0].text.rfind(c.asked, 0), 0u) << prompter.asked[0].text;
        if (!*c.renamed) {
            EXPECT_EQ(Paths(), before);
            EXPECT_FALSE(main->Store.Modified);
            EXPECT_EQ(main->ListLinks.ItemText(row, 0), c.row);
            EXPECT_EQ(main->CurrentItemIndex, row);
            continue;
        }
        EXPECT_TRUE(main->Store.Modified);
        EXPECT_FALSE(Find(oldPath));
        const TLinkRecord* now = Find(c.renamed);
        ASSERT_TRUE(now);
        EXPECT_EQ(now->GetUrl(), url) << "the address stays";
        EXPECT_EQ(Paths().size(), before.size());
        // The renamed row is the chosen one, and a folder's node and links follow it.
        std::string name = c.renamed;
        if (name.back() == '\\') name.pop_back();
        name = name.substr(name.rfind('\\') + 1);
        ASSERT_GE(main->CurrentItemIndex, 0);
        EXPECT_EQ(main->ListLinks.ItemText(main->CurrentItemIndex, 0), name);
        if (std::string(c.renamed).back() == '\\') {
            EXPECT_TRUE(Find(std::string(c.renamed) + "Gallery"));
            EXPECT_TRUE(Node(name));
        }
    }
}

TEST_F(MainKeysTest, EscapeClosesTheAboutBox) {
    OpenSample();
    HWND focusAtShow = nullptr;
    Timer timer;
    timer.SetInterval(10);
    int ticks = 0;
    timer.OnTimer = [&] {
        if (!about->Modal()) return;
        if (++ticks == 1) {
            focusAtShow = GetFocus();
            PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
        } else if (ticks > 500) {
            about->SetModalResult(mrAbort);  // Escape did nothing
        }
    };
    timer.SetEnabled(true);
    EXPECT_EQ(about->ShowModal(), mrOk);
    EXPECT_EQ(focusAtShow, about->BOk.Handle());
}

// Runs the messages for a while the way a dialog of the system does, outside the layer's loop
// (an Open dialog, the folder chooser, a DDE wait).
void RunForeignLoop(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while (static_cast<int>(end - GetTickCount()) > 0) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// An Add or Edit dialog as it showed when it opened.
struct Opening {
    std::string caption, url, description;
    bool insideAnother;  // opened while another modal window still ran
    bool operator==(const Opening& o) const {
        return caption == o.caption && url == o.url && description == o.description && insideAnother == o.insideAnother;
    }
};
std::ostream& operator<<(std::ostream& out, const Opening& o) {
    return out << o.caption << " \"" << o.url << "\" \"" << o.description << "\""
               << (o.insideAnother ? " inside another modal window" : "");
}

TEST_F(MainKeysTest, HandOversWaitForTheModalWindowAndOpenOneAfterAnother) {
    struct WaitCase {
        const char* name;
        // Starts the command whose modal window receives the hand-overs (handOver sends them).
        std::function<void(const std::function<void()>& handOver)> start;
        std::vector<std::pair<std::string, std::string>> handOvers;
        std::vector<Opening> openings;
        std::vector<std::string> links;  // paths that must exist at the end
    };
    const std::string otherFile = dir + "\\other.ldb";
    {
        std::ofstream out(otherFile, std::ios::binary);
        TLinkRecord r = MakeLinkRecord("Favorites\\Other link", "http://other.example/", Dos(2006, 1, 1), UrlType);
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
    bool insideAnother = false;
    // Runs while a modal window shows: the hand-overs arrive and the loop runs on for a while,
    // which gave them every chance to open their dialog inside it.
    auto arriveInside = [&](const std::function<void()>& handOver, const std::function<void(DWORD)>& loop) {
        insideAnother = true;
        handOver();
        loop(300);
        insideAnother = false;
    };
    std::function<void()> duringEdit;
    forms::DialogPrompter realQuestions;
    const WaitCase cases[] = {
        {"an Open dialog",
         [&](const std::function<void()>& handOver) {
             main->AskOpenFileName = [&, handOver](const std::string&) {
                 arriveInside(handOver, RunForeignLoop);
                 return otherFile;
             };
             Post(MenuByCaption(main->MFile, "&Open"));
         },
         {{"http://handed.example/", "Handed"}},
         {{"Add Url", "http://handed.example/", "Handed", false}},
         {"Favorites\\Other link", "Favorites\\Handed"}},
        {"a question",
         [&](const std::function<void()>& handOver) {
             main->Prompter = &realQuestions;
             main->Store.Modified = true;
             Timer answer;
             answer.SetInterval(10);
             answer.OnTimer = [&] {
                 HWND q = FindWindowA("TMessageForm", nullptr);
                 if (!q || !IsWindowVisible(q) || GetWindowThreadProcessId(q, nullptr) != GetCurrentThreadId()) return;
                 answer.SetEnabled(false);
                 arriveInside(handOver, [](DWORD ms) { PumpMessages(ms); });
                 PostMessageA(GetDlgItem(q, IDNO), BM_CLICK, 0, 0);  // No: New goes on
             };
             answer.SetEnabled(true);
             Post(MenuByCaption(main->MFile, "&New"));
             PumpMessages(5000, [&] { return !answer.Enabled(); });
         },
         // Two in a row, the first again while it still waits.
         {{"http://first.example/", "First"}, {"http://second.example/", "Second"}, {"http://first.example/", "First"}},
         {{"Add Url", "http://first.example/", "First", false}, {"Add Url", "http://second.example/", "Second", false}},
         {"Favorites\\First", "Favorites\\Second"}},
        {"the Edit dialog",
         [&](const std::function<void()>& handOver) {
             duringEdit = [&, handOver] {
                 arriveInside(handOver, [](DWORD ms) { PumpMessages(ms); });
                 addItem->EditDescription.SetText("Search edited");
             };
             ChooseRow("Search");
             Post(MenuByCaption(main->MEdit, "&Edit"));
         },
         {{"http://third.example/", "Third"}},
         {{"Edit Url", "http://search.example/", "Search", false}, {"Add Url", "http://third.example/", "Third", false}},
         {"Favorites\\Search edited", "Favorites\\Third"}},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSample();
        main->KorvanesIni = dir + "\\Korvanes.ini";
        duringEdit = nullptr;
        // Answers every Add or Edit dialog with OK, noting what it showed when it opened.
        std::vector<Opening> openings;
        bool busy = false;
        Timer watch;
        watch.SetInterval(10);
        watch.OnTimer = [&] {
            if (busy || !addItem->Modal() || addItem->GetModalResult() != mrNone) return;
            busy = true;
            openings.push_back({addItem->Caption(), addItem->EditName.Text(), addItem->EditDescription.Text(),
                                insideAnother});
            if (addItem->Caption() == "Edit Url" && duringEdit) {
                duringEdit();
                // The edit's fields are the user's: a hand-over never writes into them.
                EXPECT_EQ(addItem->EditName.Text(), "http://search.example/");
                EXPECT_EQ(addItem->EditDescription.Text(), "Search edited");
            }
            Click(addItem->BOk);
            busy = false;
        };
        watch.SetEnabled(true);
        c.start([&] {
            for (const auto& [url, description] : c.handOvers) HandOver(url, description);
        });
        PumpMessages(10000, [&] {
            return openings.size() >= c.openings.size() && !addItem->Modal() && main->PendingHandOvers() == 0;
        });
        watch.SetEnabled(false);
        EXPECT_EQ(openings, c.openings);
        for (const std::string& path : c.links) EXPECT_TRUE(Find(path)) << path;
        EXPECT_EQ(main->PendingHandOvers(), 0u);
        main->Prompter = &prompter;
        main->Store.Modified = false;
    }
}

}  // namespace
}  // namespace maintest
