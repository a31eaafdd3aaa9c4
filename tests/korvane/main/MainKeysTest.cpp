// The main window's keyboard: text fields keep their editing keys, the panes' own keys, the
// about box's Escape, and hand-overs that wait until no modal window is open.
#include "MainFixture.h"

#include "HandOver.h"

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
    const TLinkRecord* Find(const std::string& path) const {
        for (const TLinkRecord& r : main->Store.LinkList)
            if (r.GetPath() == path) return &r;
        return nullptr;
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

    // F2 in the list edits the chosen link, Insert adds one.
    ChooseFolder("");
    ChooseRow("Search");
    struct DialogKey {
        WORD key;
        const char* caption;
    };
    for (const DialogKey& k : {DialogKey{VK_F2, "Edit Url"}, DialogKey{VK_INSERT, "Add Url"}}) {
        Focus(main->ListLinks);
        std::string caption;
        int result = WhileShown([&] { Type(k.key); },
                                [&] {
                                    caption = addItem->Caption();
                                    Click(addItem->BCancel);
                                });
        EXPECT_EQ(result, mrCancel) << k.caption;
        EXPECT_EQ(caption, k.caption);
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
