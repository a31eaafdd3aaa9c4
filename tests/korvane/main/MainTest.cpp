// The real main window, created headless over link files written by the tests, driven with its
// own messages and read back through its native controls and the registry.
#include "MainFixture.h"

#include "HandOver.h"
#include "../forms/Mouse.h"
#include "Start.h"

namespace {

using namespace forms;
using namespace maintest;

TEST_F(MainTest, FirstShowOpensTheLastFileWithTheStoredBounds) {
    SetSetting("Left", 10);
    SetSetting("Top", 20);
    SetSetting("Width", 640);
    SetSetting("Height", 480);
    OpenSample();
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(main->Caption(), "Korvane - links.ldb");
    EXPECT_EQ(main->Store.CurrentFileName, dir + "\\links.ldb");
    RECT r = main->Bounds();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);

    TreeNode root = main->TreeLinks.Root();
    EXPECT_EQ(root.Text(), "Favorites");
    EXPECT_TRUE(root.Selected());
    EXPECT_TRUE(root.Expanded());
    EXPECT_EQ(root.ImageIndex(), 2);
    EXPECT_EQ(root.SelectedIndex(), 2);
    std::vector<std::string> top;
    for (TreeNode c : root.Children()) top.push_back(c.Text());
    EXPECT_EQ(top, (std::vector<std::string>{"Art", "News"}));
    EXPECT_FALSE(Node("News").Expanded());
    EXPECT_TRUE(Node("News/Sport"));
    EXPECT_EQ(main->TreeLinks.Count(), 4);

    EXPECT_EQ(Rows(), (std::vector<std::string>{"Art", "News", "Archive site", "Blog", "Search"}));
    EXPECT_EQ(Rows(1)[3], "http://blog.example/");
    EXPECT_EQ(Rows(3)[0], "Folder");
    EXPECT_EQ(main->TPath.Caption(), " Favorites\\");
    EXPECT_EQ(main->ListLinks.Item(0).ImageIndex, 0);
    EXPECT_EQ(main->ListLinks.Item(3).ImageIndex, 1);
    // The list starts with the keyboard focus (when no other program on the desktop took the
    // activation meanwhile).
    if (GetActiveWindow() == main->Handle()) {
        EXPECT_TRUE(main->ListLinks.Focused());
    }
    EXPECT_FALSE(main->ActSave.Enabled());
}

struct ImportCase {
    int answer;
    bool choose;  // the chooser returns the fixture folder (else it is cancelled)
    int records;
};

TEST_F(MainTest, FirstRunWithoutAFileOffersTheFavoritesImport) {
    const ImportCase cases[] = {{mrNo, false, 0}, {mrYes, false, 0}, {mrYes, true, 3}};
    std::string fav = dir + "\\fav";
    CreateDirectoryA(fav.c_str(), nullptr);
    std::ofstream(fav + "\\Top.url") << "[InternetShortcut]\r\nURL=http://top.example/\r\n";
    CreateDirectoryA((fav + "\\Sub").c_str(), nullptr);
    std::ofstream(fav + "\\Sub\\Inner.url") << "[InternetShortcut]\r\nURL=http://inner.example/\r\n";
    for (const ImportCase& c : cases) {
        prompter.asked.clear();
        prompter.answers = {c.answer};
        Create();
        std::vector<std::string> chooserCalls;
        main->ChooseFolderFn = [&](const std::string& t, const std::string& initial) {
            chooserCalls.push_back(t + "|" + initial);
            return c.choose ? fav : std::string();
        };
        main->FavoritesFolder = "C:\\Favorites here";
        main->Show();
        WaitForShown(main->TreeLinks);
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].text, "Do you want to import favorites links from Internet Explorer ?");
        EXPECT_EQ(prompter.asked[0].type, MsgDlgType::Information);
        EXPECT_EQ(prompter.asked[0].buttons, mbYesNo);
        EXPECT_FALSE(prompter.asked[0].beep);
        EXPECT_EQ(chooserCalls.size(), c.answer == mrYes ? 1u : 0u);
        if (!chooserCalls.empty()) {
            EXPECT_EQ(chooserCalls[0], "Choose favorites folder:|C:\\Favorites here");
        }
        EXPECT_EQ(main->Caption(), "Korvane - untitled.ldb");
        EXPECT_EQ(main->Store.CurrentFileName, "");
        EXPECT_EQ(main->Store.LinkList.Count(), c.records);
        EXPECT_EQ(main->Store.Modified, c.choose);
        EXPECT_EQ(main->ActSave.Enabled(), c.choose);
        EXPECT_EQ(main->TreeLinks.Count(), c.choose ? 2 : 1);
        EXPECT_EQ(main->TreeLinks.Root().Text(), "Favorites");
        if (c.choose) {
            EXPECT_EQ(main->FavoritesFolder, fav);
            EXPECT_EQ(Rows(), (std::vector<std::string>{"Sub", "Top.url"}));
        }
        main->Store.Modified = false;
        main.reset();
    }
}

TEST_F(MainTest, AMissingLastFileIsNamedInTheImportQuestion) {
    const std::string gone = dir + "\\gone.ldb";
    SetSetting("LastOpenFile", gone);
    prompter.answers = {mrNo};
    Create();
    main->Show();
    WaitForShown(main->TreeLinks);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "The link file \"" + gone +
                                          "\" opened last time cannot be found.\r\n"
                                          "Do you want to import favorites links from Internet Explorer ?");
    EXPECT_EQ(main->Caption(), "Korvane - untitled.ldb");
}

TEST_F(MainTest, AnUnreadableFileIsReportedOnceAndLeftUntitled) {
    std::string file = WriteLinks("locked.ldb");
    SetSetting("LastOpenFile", file);
    HANDLE lock = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    Create();
    main->Show();
    CloseHandle(lock);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(main->Caption(), "Korvane - untitled.ldb");
    EXPECT_EQ(main->Store.CurrentFileName, "");
    EXPECT_EQ(main->TreeLinks.Root().Text(), "Favorites");
}

TEST_F(MainTest, TreeSelectionMovesTheCurrentFolder) {
    OpenSample();
    main->CurrentItemIndex = 3;
    ChooseFolder("News");
    EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\News\\");
    EXPECT_EQ(main->Store.SubPath(), "News\\");
    EXPECT_EQ(main->TPath.Caption(), " Favorites\\News\\");
    EXPECT_EQ(main->CurrentItemIndex, -1);  // no entry is current until one is chosen
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "Sport", "Daily paper"}));
    EXPECT_EQ(Node("News").SelectedIndex(), 5);
    ChooseFolder("News/Sport");
    EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\News\\Sport\\");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "Scores"}));

    // A folder chosen in the list is followed by the tree.
    ChooseFolder("News");
    Focus(main->ListLinks);
    SelectRow(1);
    NMHDR click{main->ListLinks.Handle(), 0, static_cast<UINT>(NM_CLICK)};
    SendMessageA(main->Panel3.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(main->TreeLinks.Selected().Text(), "Sport");
}

struct StateCase {
    const char* row;  // the entry chosen in the News folder, nullptr: the tree has the focus
    bool item, link;
};

TEST_F(MainTest, CommandStatesFollowTheChosenEntry) {
    OpenSample();
    ChooseFolder("News");
    const StateCase cases[] = {{"Daily paper", true, true}, {"..", false, false}, {"Sport", true, false},
                               {nullptr, false, false}};
    MenuItem* del = main->MDelete;
    for (const StateCase& c : cases) {
        if (c.row) {
            Focus(main->ListLinks);
            auto rows = Rows();
            SelectRow(static_cast<int>(std::find(rows.begin(), rows.end(), c.row) - rows.begin()));
        } else {
            Focus(main->TreeLinks);
        }
        SCOPED_TRACE(c.row ? c.row : "tree");
        for (Action* a : {&main->ActDelete, &main->ActCopy, &main->ActEdit}) EXPECT_EQ(a->Enabled(), c.item);
        for (Action* a : {&main->ActBrowseNew, &main->ActBrowseActive, &main->ActCopyUrl}) EXPECT_EQ(a->Enabled(), c.link);
        EXPECT_EQ(main->BCut->Enabled(), c.item);
        EXPECT_EQ(main->BCopy->Enabled(), c.item);
        EXPECT_EQ(main->BEdit->Enabled(), c.item);
        EXPECT_EQ(Grayed(del), !c.item);
        EXPECT_FALSE(main->ActPaste.Enabled());
    }
    // The tree's menu offers Edit and Delete below the root only.
    EXPECT_TRUE(main->MTreeDelete->Enabled());
    ChooseFolder("");
    main->UpdateCommandStates();
    EXPECT_FALSE(main->MTreeDelete->Enabled());
    EXPECT_FALSE(main->MTreeEdit->Enabled());

    main->Store.Modified = true;
    main->UpdateCommandStates();
    EXPECT_TRUE(main->ActSave.Enabled());
    EXPECT_TRUE(main->BSave->Enabled());
    main->Store.Modified = false;
}

TEST_F(MainTest, ViewMenuAndToolButtonsMirrorEachOther) {
    OpenSample();
    struct ViewCase {
        MenuItem* item;
        ViewStyle style;
        ToolButton* button;
    };
    const ViewCase views[] = {{main->MLargeIcons, ViewStyle::Icon, main->BLargeIcons},
                              {main->MList, ViewStyle::List, main->BList},
                              {main->MDetails, ViewStyle::Report, main->BReport}};
    EXPECT_TRUE(Checked(main->MDetails));
    EXPECT_TRUE(main->BReport->Down());
    for (const ViewCase& v : views) {
        Command(v.item);
        LONG type = GetWindowLongA(main->ListLinks.Handle(), GWL_STYLE) & LVS_TYPEMASK;
        EXPECT_EQ(type, v.style == ViewStyle::Icon ? LVS_ICON : v.style == ViewStyle::List ? LVS_LIST : LVS_REPORT);
        for (const ViewCase& o : views) {
            EXPECT_EQ(Checked(o.item), o.item == v.item);
            EXPECT_EQ(o.button->Down(), o.button == v.button);
        }
        EXPECT_EQ(Rows().size(), 5u);
    }
    main->BList->Click();
    EXPECT_TRUE(Checked(main->MList));

    EXPECT_TRUE(Checked(main->MExplorer));
    Command(main->MClassic);
    EXPECT_TRUE(Checked(main->MClassic));
    EXPECT_FALSE(Checked(main->MExplorer));
    EXPECT_TRUE(main->BClassic->Down());
    EXPECT_FALSE(main->BExplorer->Down());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Archive site", "Gallery", "Blog", "Daily paper", "Scores", "Search"}));
    Focus(main->ListLinks);
    SelectRow(4);
    EXPECT_EQ(main->TPath.Caption(), " Favorites\\News\\Sport\\");
    main->BExplorer->Click();
    EXPECT_TRUE(Checked(main->MExplorer));
    EXPECT_EQ(Rows().size(), 5u);

    for (MenuItem* m : {main->MStatusbar, main->MToolbar}) {
        Control& bar = m == main->MStatusbar ? static_cast<Control&>(main->KvStatusBar) : main->ControlBar;
        EXPECT_TRUE(Checked(m));
        Command(m);
        EXPECT_FALSE(Checked(m));
        EXPECT_FALSE(bar.Visible());
        Command(m);
        EXPECT_TRUE(bar.Visible());
    }
}

TEST_F(MainTest, HeaderClicksSortLinksBelowTheFoldersInAlternatingDirections) {
    OpenSample();
    struct SortCase {
        int column;
        std::vector<std::string> rows;
    };
    const SortCase cases[] = {
        {0, {"Art", "News", "Search", "Blog", "Archive site"}},  // first click: descending
        {0, {"Art", "News", "Archive site", "Blog", "Search"}},
        {2, {"Art", "News", "Blog", "Archive site", "Search"}},  // by date, not by text
        {2, {"Art", "News", "Search", "Archive site", "Blog"}},
    };
    for (const SortCase& c : cases) {
        ClickHeader(c.column);
        EXPECT_EQ(main->SortColumn, c.column);
        EXPECT_EQ(Rows(), c.rows);
    }
    main->RefreshClick();  // a refill lists in listing order again
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Art", "News", "Archive site", "Blog", "Search"}));
}

TEST_F(MainTest, FindBoxColoursAndFindRules) {
    OpenSample();
    Focus(main->EditFind);
    EXPECT_EQ(main->EditFind.Color(), 16769732u);
    struct FindCase {
        const char* text;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> root = {"Art", "News", "Archive site", "Blog", "Search"};
    const FindCase cases[] = {
        {"pap", {"Daily paper"}},
        {"pa", {"Daily paper"}},  // one or two characters change nothing
        {"", root},
        {"NEWS", {"Scores"}},  // the address matches too, ignoring case
        {"EXAMPLE", {"Archive site", "Gallery", "Blog", "Daily paper", "Scores", "Search"}},
    };
    for (const FindCase& c : cases) {
        main->EditFind.SetText(c.text);
        EXPECT_EQ(Rows(), c.rows) << c.text;
    }
    EXPECT_TRUE(main->FindResultShown());
    Focus(main->ListLinks);
    EXPECT_EQ(main->EditFind.Color(), RGB(255, 255, 255));
}

TEST_F(MainTest, ShortcutsOfTheFocusedListComeBeforeTheMainMenu) {
    OpenSample();
    main->Store.Modified = true;
    prompter.answers = {mrNo, mrCancel};
    Focus(main->ListLinks);
    PressKey(main->ListLinks.Handle(), 'X', true);  // the list's Delete, not Exit
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text.rfind("Are you sure you want to delete", 0), 0u);
    PressKey(main->ListLinks.Handle(), 'F', true);
    EXPECT_TRUE(main->EditFind.Focused());
    PressKey(main->EditFind.Handle(), 'X', true);  // the find box's own Cut: no question
    EXPECT_EQ(prompter.asked.size(), 1u);
    PressKey(main->Handle(), 'X', true);  // elsewhere Exit: the save question
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].text, "Save the new modification ?");
    EXPECT_TRUE(main->Visible());
    main->Store.Modified = false;
}

TEST_F(MainTest, ClosingAsksToSaveAndKeepsTheWindowState) {
    OpenSample();
    main->SetBounds(30, 40, 600, 400);
    main->Store.Modified = true;
    prompter.answers = {mrCancel, mrYes};
    SendMessageA(main->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(main->Visible());
    EXPECT_EQ(main->Store.LinkList.Count(), 9);
    main->Store.LinkList.Delete(0);
    SendMessageA(main->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(main->Visible());
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].buttons, mbYesNoCancel);
    EXPECT_EQ(prompter.asked[1].type, MsgDlgType::Information);
    WIN32_FILE_ATTRIBUTE_DATA fa;
    GetFileAttributesExA((dir + "\\links.ldb").c_str(), GetFileExInfoStandard, &fa);
    EXPECT_EQ(fa.nFileSizeLow, 8u * 528u);  // Yes saved the file

    Registry reg;
    ASSERT_TRUE(reg.OpenKey(SettingsKey(), false));
    EXPECT_EQ(reg.ReadString("LastOpenFile"), dir + "\\links.ldb");
    EXPECT_EQ(reg.ReadInteger("Left"), 30);
    EXPECT_EQ(reg.ReadInteger("Top"), 40);
    EXPECT_EQ(reg.ReadInteger("Width"), 600);
    EXPECT_EQ(reg.ReadInteger("Height"), 400);
}

BOOL CALLBACK NoteShownMenu(HWND w, LPARAM found) {
    char cls[16] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (std::string(cls) == "#32768" && IsWindowVisible(w)) *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

// Whether a menu of this thread shows (other test programs share the desktop).
bool OwnMenuShows() {
    bool shows = false;
    EnumThreadWindows(GetCurrentThreadId(), NoteShownMenu, reinterpret_cast<LPARAM>(&shows));
    return shows;
}

TEST_F(MainTest, ACloseRequestDuringAMenuEndsTheMenuThenClosesWithTheSaveQuestion) {
    struct MenuCase {
        const char* name;
        std::function<void()> open;  // returns when its menu loop ends
    };
    const MenuCase menus[] = {
        {"list's pop-up menu", [&] {
             POINT p{10, 10};
             ClientToScreen(main->ListLinks.Handle(), &p);
             SendMessageA(main->ListLinks.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(main->ListLinks.Handle()),
                          MAKELPARAM(p.x, p.y));
         }},
        {"menu bar", [&] { SendMessageA(main->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 'f'); }},
    };
    for (const MenuCase& m : menus) {
        SCOPED_TRACE(m.name);
        OpenSample();
        Focus(main->ListLinks);
        main->Store.Modified = true;
        prompter.asked.clear();
        prompter.answers = {mrNo};
        // A second request while the question shows is the same close.
        prompter.OnAsk = [&] { SendMessageA(main->Handle(), WM_CLOSE, 0, 0); };
        // The request arrives once the menu shows (a window of the menu class).
        bool menuShown = false, endedByTest = false;
        Timer watch;
        watch.SetInterval(10);
        DWORD start = GetTickCount();
        watch.OnTimer = [&] {
            if (!menuShown && OwnMenuShows()) {
                menuShown = true;
                PostMessageA(main->Handle(), WM_CLOSE, 0, 0);
            }
            if (GetTickCount() - start > 5000) {  // never ended: end it, so that the test goes on
                endedByTest = true;
                watch.SetEnabled(false);
                EndMenu();
            }
        };
        watch.SetEnabled(true);
        m.open();
        watch.SetEnabled(false);
        EXPECT_TRUE(menuShown);
        EXPECT_FALSE(endedByTest);
        PumpMessages(5000, [&] { return Application::Instance().Terminated(); });
        EXPECT_TRUE(Application::Instance().Terminated());
        EXPECT_FALSE(main->Visible());
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].text, "Save the new modification ?");
        prompter.OnAsk = nullptr;
        main.reset();
        Application::Instance().ProcessMessages();
        Application::Instance().ClearTerminated();
    }
}

TEST_F(MainTest, HandOverFillsTheAddDialogAndIgnoresMalformedBlocks) {
    OpenSample();
    struct HandCase {
        std::string block;
        bool accepted;
        std::string url;
        std::string description;
    };
    const HandCase cases[] = {
        {BuildHandOverText({"http://one.example/", "One"}), true, "http://one.example/", "One"},
        {BuildHandOverText({"http://two.example/"}), true, "http://two.example/", "blank"},
        {std::string("http://three.example/\r\nno end"), false, "", ""},  // no zero within the block
        {std::string("\0", 1), true, "", ""},
        // Cut to what a link record holds: a line of 32 KB kept the window from answering for
        // seconds while the field laid it out.
        {BuildHandOverText({std::string(32 * 1024, '\x80'), std::string(1000, 'd')}), true, std::string(255, '\x80'),
         std::string(245, 'd')},
    };
    // What a user can type is cut the same way.
    EXPECT_EQ(addItem->EditName.MaxLength(), 255);
    EXPECT_EQ(addItem->EditDescription.MaxLength(), 245);
    for (const HandCase& c : cases) {
        addItem->EditName.SetText("");
        addItem->EditDescription.SetText("");
        COPYDATASTRUCT cds{0, static_cast<DWORD>(c.block.size()), const_cast<char*>(c.block.data())};
        std::string padded = c.block + "\r\nbeyond";  // text after the block must stay unread
        cds.lpData = padded.data();
        EXPECT_EQ(SendMessageA(main->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)) != 0, c.accepted);
        PostMessageA(addItem->Handle(), WM_CLOSE, 0, 0);
        // The hand-over's posted message opens the dialog, whose loop then takes the close.
        Application::Instance().ProcessMessages();
        EXPECT_EQ(addItem->EditName.Text(), c.url);
        EXPECT_EQ(addItem->EditDescription.Text(), c.description);
    }
    // (A hand-over that arrives while the dialog or another modal window shows waits for it:
    // MainKeysTest.)
}

TEST_F(MainTest, PreviewPanelShowsWithItsRememberedHeight) {
    OpenSample();
    int listHeight = main->ListLinks.Height();
    Command(main->MPreview);
    EXPECT_TRUE(Checked(main->MPreview));
    EXPECT_TRUE(main->Panel10.Visible());
    EXPECT_TRUE(main->Splitter2.Visible());
    EXPECT_EQ(main->ToolButton3->ImageIndex(), 3);
    // Half the list's height once the panel has taken its place, halves rounded to even.
    int shown = listHeight - 107 - main->Splitter2.Height();
    int half = shown / 2 + ((shown % 2 && (shown / 2) % 2) ? 1 : 0);
    EXPECT_EQ(main->Panel10.Height(), half);
    EXPECT_EQ(main->PreviewHeight, half);

    main->Splitter2.MoveBy(-20);
    main->Splitter2Moved();
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(SettingsKey(), false));
    EXPECT_EQ(reg.ReadInteger("BrowserHeight"), half + 20);

    main->ToolButton3->Click();
    EXPECT_FALSE(Checked(main->MPreview));
    EXPECT_FALSE(main->Panel10.Visible());
    EXPECT_FALSE(main->Splitter2.Visible());
    EXPECT_EQ(main->ToolButton3->ImageIndex(), 2);
    reg.WriteInteger("BrowserHeight", 150);
    Command(main->MPreview);
    EXPECT_EQ(main->Panel10.Height(), 150);

    main->PreviewHeight = 0;
    int now = main->ListLinks.Height();
    main->ApplyPreviewPanel();
    EXPECT_EQ(main->Panel10.Height(), now / 2 + ((now % 2 && (now / 2) % 2) ? 1 : 0));
}

// The window whose part of the main window holds the point, found as the system finds it.
HWND DeepestWindowAt(HWND top, POINT screen) {
    for (HWND w = top;;) {
        POINT p = screen;
        ScreenToClient(w, &p);
        HWND child = RealChildWindowFromPoint(w, p);
        if (!child || child == w) return w;
        w = child;
    }
}

// The button that hides the tree goes with the tree's header into the list's path line, where it
// can be seen and pressed to bring the tree back; View > Folders does the same both ways.
TEST_F(MainTest, TreePanelHidesIntoThePathLineAndComesBack) {
    OpenSample();
    auto buttonShows = [&] {
        RECT b{};
        SendMessageA(main->TreeToolBar.Handle(), TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&b));
        POINT centre{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        ClientToScreen(main->TreeToolBar.Handle(), &centre);
        RECT window;
        GetWindowRect(main->Handle(), &window);
        return b.right - b.left >= 16 && PtInRect(&window, centre) &&
               DeepestWindowAt(main->Handle(), centre) == main->TreeToolBar.Handle();
    };
    for (bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "View > Folders" : "the button");
        auto toggle = [&] {
            if (byMenu) SendMessageA(main->Handle(), WM_COMMAND, main->MFolders->Id(), 0);
            else main->ToolButton2->Click();
        };
        EXPECT_TRUE(main->MFolders->Checked());
        toggle();
        EXPECT_FALSE(main->Panel2.Visible());
        EXPECT_FALSE(main->MFolders->Checked());
        EXPECT_EQ(main->Panel5.Parent(), &main->Panel6);
        EXPECT_EQ(main->Panel5.Left(), 0);
        EXPECT_EQ(main->Panel5.Width(), main->TreeToolBar.IdealSize().cx);
        EXPECT_TRUE(buttonShows()) << "the way back is there";
        EXPECT_EQ(main->ToolButton2->ImageIndex(), 1);
        EXPECT_EQ(main->Panel3.Left(), 0);
        EXPECT_GE(main->TPath.Left(), main->Panel5.Width()) << "the path line starts after the button";
        toggle();
        EXPECT_TRUE(main->Panel2.Visible());
        EXPECT_TRUE(main->MFolders->Checked());
        EXPECT_EQ(main->Panel5.Parent(), &main->Panel2);
        EXPECT_EQ(main->Panel5.Width(), main->Panel2.ClientRect().right);
        EXPECT_TRUE(buttonShows());
        EXPECT_EQ(main->ToolButton2->ImageIndex(), 0);
        EXPECT_EQ(main->Panel3.Left(), 201 + main->Splitter1.Width());
    }
}

TEST_F(MainTest, SizeLimitsHelpAndAbout) {
    OpenSample();
    MINMAXINFO mm{};
    SendMessageA(main->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    RECT wa;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
    EXPECT_EQ(mm.ptMaxSize.x, wa.right - wa.left);
    EXPECT_EQ(mm.ptMaxSize.y, wa.bottom - wa.top);
    EXPECT_EQ(mm.ptMaxTrackSize.x, wa.right - wa.left);
    EXPECT_EQ(mm.ptMaxPosition.x, 0);
    EXPECT_EQ(mm.ptMaxPosition.y, 0);

    Command(main->MHelpFile);
    EXPECT_EQ(opened, (std::vector<std::string>{dir + "\\Korvane.chm"}));
    PostMessageA(about->Handle(), WM_CLOSE, 0, 0);
    Command(main->MAbout);
    EXPECT_EQ(about->GetModalResult(), mrCancel);
    EXPECT_FALSE(about->Visible());
}

TEST_F(MainTest, ComingBackToTheWindowKeepsTheListsSelectionAndSort) {
    OpenSample();
    int enters = 0;
    auto listEnter = main->ListLinks.OnEnter;
    main->ListLinks.OnEnter = [&] { ++enters; listEnter(); };
    for (Control* focused : {static_cast<Control*>(&main->ListLinks), static_cast<Control*>(&main->TreeLinks)}) {
        Focus(*focused);
        SelectRow(3);
        ClickHeader(0);
        const std::vector<std::string> rows = Rows();
        const std::vector<int> selected = main->ListLinks.SelectedIndices();
        const int current = main->CurrentItemIndex;
        enters = 0;
        // A dialog of the program, a window of another program: the window is left and
        // activated again, the focus never moving inside it.
        PostMessageA(about->Handle(), WM_CLOSE, 0, 0);
        Command(main->MAbout);
        HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                     nullptr, nullptr);
        SetActiveWindow(other);
        DestroyWindow(other);
        Focus(*focused);
        EXPECT_EQ(Rows(), rows);  // neither refilled nor moved on
        EXPECT_EQ(main->ListLinks.SelectedIndices(), selected);
        EXPECT_EQ(main->CurrentItemIndex, current);
        EXPECT_EQ(enters, 0);
    }
}

TEST_F(MainTest, MinimiseHidesTheWindowAndTheTrayBringsItBackWithTheListFocused) {
    OpenSample();
    main->Store.Modified = true;  // Exit would ask to save
    Focus(main->ListLinks);
    SendMessageA(main->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_FALSE(IsWindowVisible(main->Handle()));
    EXPECT_TRUE(main->TrayIcon1.IconShown());
    main->TrayRestoreClick();
    EXPECT_TRUE(IsWindowVisible(main->Handle()));
    PumpMessages(2000, [&] { return main->ListLinks.Focused(); });
    ASSERT_TRUE(main->ListLinks.Focused());
    prompter.answers = {mrNo};
    PressKey(GetFocus(), 'X', true);  // the list's Delete, not Exit
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text.rfind("Are you sure you want to delete", 0), 0u) << prompter.asked[0].text;
    EXPECT_TRUE(main->Visible());
    main->Store.Modified = false;
    ShowWindow(Application::Instance().Handle(), SW_HIDE);
}

TEST_F(MainTest, SplittersAndAStoredPreviewHeightLeaveTheListItsMinimum) {
    SetSetting("BrowserHeight", 5000);  // saved in a larger window, or damaged
    OpenSample();
    Command(main->MPreview);
    EXPECT_EQ(main->ListLinks.Height(), 50);
    EXPECT_EQ(main->PreviewHeight, main->Panel10.Height());

    struct DragCase {
        Splitter* split;
        int delta;
    };
    for (DragCase d : {DragCase{&main->Splitter2, 300}, {&main->Splitter2, -5000}, {&main->Splitter1, 5000},
                       {&main->Splitter1, -5000}}) {
        d.split->MoveBy(d.delta);
        EXPECT_GE(main->ListLinks.Height(), 50) << d.delta;
        EXPECT_GE(main->Panel10.Height(), main->Splitter2.MinSize);
        EXPECT_GE(main->Panel2.Width(), main->Splitter1.MinSize);
        EXPECT_GE(main->Panel3.Width(), main->Splitter1.MinSize);
    }
    EXPECT_EQ(main->ListLinks.Height(), 50);
    main->Splitter2Moved();
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(SettingsKey(), false));
    EXPECT_EQ(reg.ReadInteger("BrowserHeight"), main->Panel10.Height());

    // A smaller window takes from the preview, never from the list's minimum.
    RECT r = main->Bounds();
    main->SetBounds(r.left, r.top, r.right - r.left, 300);
    EXPECT_EQ(main->ListLinks.Height(), 50);
}

TEST_F(MainTest, TreeMenuStatesFollowTheSelectionAndAPressedNodeDiesWithTheTree) {
    OpenSample();
    for (const char* path : {"News", "", "Art"}) {
        Node(path).Select();  // by the keyboard, say: no menu shown
        const bool below = *path != 0;
        EXPECT_EQ(main->MTreeEdit->Enabled(), below) << path;
        EXPECT_EQ(main->MTreeDelete->Enabled(), below) << path;
    }
    POINT p = NodePoint(Node("News"), main->TreeLinks);
    main->TreeLinksMouseDown(MouseButton::Right, 0, p.x, p.y);
    EXPECT_EQ(main->ClickedNodeText(), "News");
    main->BuildFolderTree();
    EXPECT_EQ(main->ClickedNodeText(), "");
}

TEST_F(MainTest, ShiftClickMakesTheLastClickedEntryCurrent) {
    OpenSample();
    Focus(main->ListLinks);
    ClickRow(main->ListLinks, 1);
    ClickRow(main->ListLinks, 3, MK_SHIFT);
    EXPECT_EQ(main->ListLinks.SelectedIndices(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(main->CurrentItemIndex, 3);
}

TEST_F(MainTest, FolderTreeOfManyFoldersIsMadeAsItIsOpenedAndFoundWhereverAsked) {
    // 30 folders of 30 subfolders each, the last with one deeper folder.
    std::vector<std::string> folders = FolderGrid(30, 30, [](int f) { return "Top " + TwoDigits(f); },
                                                  [](int g) { return "Sub " + std::to_string(10 + g); });
    folders.push_back("Favorites\\Top 29\\Sub 39\\Deep\\");
    OpenFolders(folders);
    EXPECT_EQ(main->TreeLinks.Count(), 31);  // the root and its children
    EXPECT_TRUE(Node("Top 03").HasChildren());

    // The list follows a folder chosen in it down the tree, through nodes not made before.
    main->Store.SetCurrentFolder("Favorites\\Top 29\\Sub 39\\");
    main->FillLinkList();
    Focus(main->ListLinks);
    SelectRow(1);
    NMHDR click{main->ListLinks.Handle(), 0, static_cast<UINT>(NM_CLICK)};
    SendMessageA(main->Panel3.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(main->TreeLinks.Selected().Text(), "Deep");
    EXPECT_EQ(main->NodeFolder(main->TreeLinks.Selected()), "Favorites\\Top 29\\Sub 39\\Deep\\");
    EXPECT_LT(main->TreeLinks.Count(), 100);
}

struct DropCase {
    const char* name;
    bool classic;
    std::vector<const char*> rows;  // the entries dragged (in the root listing)
    const char* onto;               // a tree path; nullptr: beside the nodes; "list": the list
    std::vector<const char*> added;   // paths that exist afterwards
    std::vector<const char*> removed;  // paths that are gone afterwards
    const char* folder;             // the current folder afterwards
    const char* shows;              // an entry the list shows afterwards
    const char* refusal;            // the message shown, if any
};

TEST_F(MainTest, DraggingListEntriesOntoTreeFoldersMovesThem) {
    const char* same = "Cannot move: the destination folder is the same as are the source folder !";
    const DropCase cases[] = {
        {"a link into a folder", false, {"Blog"}, "Art", {"Favorites\\Art\\Blog"}, {"Favorites\\Blog"},
         "Favorites\\Art\\", "Blog", nullptr},
        {"a folder into another", false, {"Art"}, "News", {"Favorites\\News\\Art\\", "Favorites\\News\\Art\\Gallery"},
         {"Favorites\\Art\\", "Favorites\\Art\\Gallery"}, "Favorites\\News\\", "Art", nullptr},
        {"a folder into its own subfolder", false, {"News"}, "News/Sport", {}, {}, "Favorites\\", "News", same},
        {"onto the folder it lies in", false, {"Blog"}, "", {}, {}, "Favorites\\", "Blog", same},
        {"beside every node", false, {"Blog"}, nullptr, {}, {}, "Favorites\\", "Blog", nullptr},
        {"onto the list", false, {"Blog"}, "list", {}, {}, "Favorites\\", "Blog", nullptr},
        {"links of several folders in Classic style", true, {"Gallery", "Scores"}, "Art",
         {"Favorites\\Art\\Scores", "Favorites\\Art\\Gallery"}, {"Favorites\\News\\Sport\\Scores"},
         "Favorites\\Art\\", "Scores", nullptr},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.asked.clear();
        OpenSample();
        main->SetStayOnTop(true);  // no window of another test program lies over the tree
        if (c.classic) Command(main->MClassic);
        Node("News").Expand(false);
        const std::vector<std::string> before = Paths();
        std::vector<std::string> rows = Rows();
        main->ListLinks.SetSelected(-1, false);
        int first = -1;
        for (const char* r : c.rows) {
            int row = static_cast<int>(std::find(rows.begin(), rows.end(), r) - rows.begin());
            ASSERT_LT(row, static_cast<int>(rows.size())) << r;
            main->ListLinks.SetSelected(row, true);
            if (first < 0) first = row;
        }
        RECT tree = main->TreeLinks.ClientRect();
        POINT to = !c.onto ? TreePoint({tree.right - 4, tree.bottom - 4})
                   : std::string(c.onto) == "list" ? RowPoint(main->ListLinks, static_cast<int>(rows.size()) - 1)
                                                  : OverNode(c.onto);
        if (c.refusal) prompter.answers = {mrOk};
        DragRow(main->ListLinks, first, to);

        std::vector<std::string> after = Paths();
        auto has = [&](const char* p) { return std::find(after.begin(), after.end(), p) != after.end(); };
        for (const char* p : c.added) EXPECT_TRUE(has(p)) << p;
        for (const char* p : c.removed) EXPECT_FALSE(has(p)) << p;
        if (c.added.empty()) EXPECT_EQ(after, before);
        EXPECT_EQ(main->Store.Modified, !c.added.empty());
        EXPECT_EQ(main->Store.CurrentFolder(), c.folder);
        EXPECT_EQ(main->TPath.Caption(), std::string(" ") + c.folder);
        if (c.refusal) {
            ASSERT_EQ(prompter.asked.size(), 1u);
            EXPECT_EQ(prompter.asked[0].text, c.refusal);
            EXPECT_EQ(prompter.asked[0].type, MsgDlgType::Error);
        } else {
            EXPECT_TRUE(prompter.asked.empty());
        }
        std::vector<std::string> shown = Rows();
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.shows), shown.end());
        if (!c.added.empty()) {  // the tree shows the target folder, open
            EXPECT_EQ(main->NodeFolder(main->TreeLinks.Selected()), c.folder);
            EXPECT_TRUE(main->TreeLinks.Selected().Expanded() || !main->TreeLinks.Selected().HasChildren());
        }
        EXPECT_FALSE(main->TreeLinks.DropTarget());
        main->Store.Modified = false;
        main.reset();
    }
}

TEST_F(MainTest, DraggedFindResultsMoveThemselvesWhereverTheyLive) {
    OpenSample();
    main->SetStayOnTop(true);  // no window of another test program lies over the tree
    // The root holds a link of the same name as the one dragged from the find results.
    main->Store.LinkList.Add("Favorites\\Daily paper", "http://root-paper.example/", Dos(2006, 1, 1), UrlType);
    main->Store.LinkList.Sort();
    main->FillLinkList();
    Focus(main->EditFind);
    main->EditFind.SetText("paper");
    ASSERT_TRUE(main->FindResultShown());
    ASSERT_EQ(Rows(), (std::vector<std::string>{"Daily paper", "Daily paper"}));
    const std::vector<std::string> folders = Rows(4);
    const int row = static_cast<int>(std::find(folders.begin(), folders.end(), "Favorites\\News\\") - folders.begin());
    ASSERT_LT(row, 2);
    Node("News").Expand(false);
    DragRow(main->ListLinks, row, OverNode("Art"));

    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(UrlOf("Favorites\\Art\\Daily paper"), "http://daily.example/");
    EXPECT_EQ(UrlOf("Favorites\\News\\Daily paper"), "(none)");
    EXPECT_EQ(UrlOf("Favorites\\Daily paper"), "http://root-paper.example/");
    EXPECT_EQ(main->Store.LinkList.Count(), 10);
    EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\Art\\");
    main->Store.Modified = false;
}

TEST_F(MainTest, ADroppedLinkAsksBeforeItReplacesOneOfTheSameName) {
    for (int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
        OpenSample();
        main->SetStayOnTop(true);  // no window of another test program lies over the tree
        main->Store.LinkList.Add("Favorites\\Art\\Blog", "http://other-blog.example/", Dos(2006, 1, 1), UrlType);
        main->Store.LinkList.Sort();
        main->FillLinkList();
        const std::vector<std::string> before = Paths();
        prompter.asked.clear();
        prompter.answers = {answer};
        DragRow(main->ListLinks, RowOf("Blog"), OverNode("Art"));
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].text, "This folder already contains a link with URL :\n\rBlog\n\r\n\r"
                                          "Would you like to replace the existing link ?");
        if (answer == mrNo) {
            // Nothing else was dragged: nothing changes, the current folder included.
            EXPECT_EQ(Paths(), before);
            EXPECT_EQ(UrlOf("Favorites\\Art\\Blog"), "http://other-blog.example/");
            EXPECT_FALSE(main->Store.Modified);
            EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\");
        } else {
            EXPECT_EQ(UrlOf("Favorites\\Art\\Blog"), "http://blog.example/");
            EXPECT_EQ(UrlOf("Favorites\\Blog"), "(none)");
            EXPECT_EQ(main->Store.LinkList.Count(), 9);
            EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\Art\\");
        }
        main->Store.Modified = false;
        main.reset();
    }
}

TEST_F(MainTest, AfterARefillNoCommandActsOnARowThatShowsNoSelection) {
    OpenSample();
    std::vector<std::string> browsed;
    main->OpenInBrowser = [&](const std::string& u) { browsed.push_back(u); };
    main->OpenInActiveWindow = [&](HWND, const std::string& u) { browsed.push_back(u); };
    struct Refill {
        const char* name;
        std::function<void()> run;
    };
    const Refill refills[] = {
        {"Refresh", [&] { main->RefreshClick(); }},
        {"List view", [&] { Command(main->MList); }},
        {"Details view", [&] { Command(main->MDetails); }},
        {"Explorer style", [&] { Command(main->MExplorer); }},
    };
    for (const char* chosen : {"Art", "Blog"}) {
        for (const Refill& r : refills) {
            SCOPED_TRACE(std::string(chosen) + " then " + r.name);
            ChooseRow(chosen);
            ASSERT_TRUE(main->ActEdit.Enabled());
            r.run();
            Focus(main->ListLinks);
            ASSERT_EQ(main->ListLinks.SelCount(), 0);
            main->UpdateCommandStates();
            for (Action* a : {&main->ActEdit, &main->ActDelete, &main->ActCopy, &main->ActBrowseNew,
                              &main->ActBrowseActive, &main->ActCopyUrl})
                EXPECT_FALSE(a->Enabled());
            // The commands themselves act on nothing: no rename offered, no address taken.
            SetClipboardText("kept");
            prompter.answers = {mrOk};
            main->EditClick();
            ASSERT_EQ(prompter.asked.size(), 1u);
            EXPECT_EQ(prompter.asked[0].text, "Incorrect selection !");
            prompter.asked.clear();
            PressKey(main->ListLinks.Handle(), VK_F4, false);  // disabled: offers nothing
            main->CopyUrlClick();
            main->BrowseNewClick();
            main->BrowseActiveClick();
            EXPECT_TRUE(prompter.queried.empty());
            EXPECT_EQ(GetClipboardText(), "kept");
            EXPECT_TRUE(browsed.empty());
        }
    }
    // A Ctrl+click that takes the chosen row out of the selection takes the commands with it.
    ChooseRow("Blog");
    ASSERT_TRUE(main->ActCopyUrl.Enabled());
    main->ListLinks.SetSelected(RowOf("Blog"), false);
    EXPECT_FALSE(main->ActCopyUrl.Enabled());
    EXPECT_FALSE(main->ActEdit.Enabled());

    // The path line names the folder listed once a style switch has taken the chosen link away.
    Command(main->MClassic);
    ChooseRow("Gallery");
    EXPECT_EQ(main->TPath.Caption(), " Favorites\\Art\\");
    Command(main->MExplorer);
    EXPECT_EQ(main->TPath.Caption(), " Favorites\\");
}

TEST_F(MainTest, ARefillTakesTheSortArrowAwayAndASortedColumnKeepsRoomForItsCaption) {
    OpenSample();
    HWND header = main->ListLinks.Header();
    auto format = [&](int column) {
        HDITEMA item{};
        item.mask = HDI_FORMAT;
        SendMessageA(header, HDM_GETITEMA, column, reinterpret_cast<LPARAM>(&item));
        return item.fmt;
    };
    ClickHeader(3);
    EXPECT_TRUE(format(3) & HDF_IMAGE);
    const int caption = static_cast<int>(
        SendMessageA(main->ListLinks.Handle(), LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("Type")));
    EXPECT_GE(SendMessageA(main->ListLinks.Handle(), LVM_GETCOLUMNWIDTH, 3, 0), caption + 16 + 12);
    main->RefreshClick();
    EXPECT_FALSE(format(3) & HDF_IMAGE);
    EXPECT_FALSE(main->ListLinks.SortArrowShown());
    UpdateWindow(main->ListLinks.Handle());
    EXPECT_FALSE(format(3) & HDF_IMAGE);  // painting does not bring it back
    ClickHeader(0);
    EXPECT_TRUE(format(0) & HDF_IMAGE);
    // Add puts the new link at the end of the list, which is then no longer in that order.
    EXPECT_EQ(WhileShown([&] { main->AddClick(); }, [&] {
                  addItem->EditDescription.SetText("Added");
                  addItem->EditName.SetText("http://added.example/");
                  Click(addItem->BOk);
              }),
              mrOk);
    EXPECT_EQ(Rows().back(), "Added");
    EXPECT_FALSE(format(0) & HDF_IMAGE);
    main->Store.Modified = false;
}

}  // namespace
