// The form layer on real windows under the null display driver: layout, menus and keys,
// commands, tool bars, views, the message dialog, the registry, timers.
#include "Dialogs.h"
#include "Mouse.h"
#include "PressKey.h"
#include "System.h"
#include "Views.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace forms;

namespace {

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::Instance().Initialize();
        Application::Instance().OnException = [this](const std::string& e) { errors.push_back(e); };
    }
    std::vector<std::string> errors;
};


std::string MenuText(HMENU menu, UINT id) {
    char buf[256] = "";
    GetMenuStringA(menu, id, buf, sizeof buf, MF_BYCOMMAND);
    return buf;
}

UINT MenuState(const MenuItem* item) { return GetMenuState(item->OwnerMenu(), item->Id(), MF_BYCOMMAND); }

// Gives a control the keyboard focus; another test program on the same desktop may hold the
// activation for a moment.
void FocusOn(Control& c) {
    for (int i = 0; i < 100 && !c.Focused(); ++i) {
        HWND top = GetAncestor(c.Handle(), GA_ROOT);
        SetForegroundWindow(top);
        SetActiveWindow(top);
        c.SetFocus();
        if (!c.Focused()) PumpMessages(10);
    }
    ASSERT_TRUE(c.Focused());
}


TEST_F(FormsTest, AlignedChildrenFillTheClientAreaInLayoutOrder) {
    Form form("TLayoutTest", "Layout", 400, 300);
    Panel top(&form), bottom(&form), left(&form), client(&form);
    top.SetHeight(30);
    top.SetAlign(Align::Top);
    bottom.SetHeight(20);
    bottom.SetAlign(Align::Bottom);
    left.SetWidth(100);
    left.SetAlign(Align::Left);
    Splitter split(&form, Align::Left);
    client.SetAlign(Align::Client);
    RECT c = form.ClientRect();
    auto expect = [](const Control& ctl, int l, int t, int r, int b) {
        RECT got = ctl.Bounds();
        EXPECT_EQ(got.left, l);
        EXPECT_EQ(got.top, t);
        EXPECT_EQ(got.right, r);
        EXPECT_EQ(got.bottom, b);
    };
    expect(top, 0, 0, c.right, 30);
    expect(bottom, 0, c.bottom - 20, c.right, c.bottom);
    expect(left, 0, 30, 100, c.bottom - 20);
    expect(split, 100, 30, 103, c.bottom - 20);
    expect(client, 103, 30, c.right, c.bottom - 20);

    split.MoveBy(50);  // the splitter resizes the panel before it
    EXPECT_EQ(left.Width(), 150);
    EXPECT_EQ(client.Left(), 153);
    split.MoveBy(-1000);
    EXPECT_EQ(left.Width(), split.MinSize);

    top.SetVisible(false);
    EXPECT_EQ(left.Top(), 0);
    EXPECT_EQ(client.Top(), 0);
}

TEST_F(FormsTest, LayoutAndSplittersKeepEveryControlWithinItsMinimum) {
    Form form("TLimitTest", "Limits", 400, 300);
    Panel header(&form), preview(&form), tree(&form), list(&form);
    header.SetHeight(30);
    header.SetAlign(Align::Top);
    preview.SetHeight(100);
    preview.SetAlign(Align::Bottom);
    Splitter below(&form, Align::Bottom);
    tree.SetWidth(120);
    tree.SetAlign(Align::Left);
    Splitter beside(&form, Align::Left);
    list.MinHeight = 50;
    list.MinWidth = 40;
    list.SetAlign(Align::Client);
    const RECT c = form.ClientRect();
    const int rows = c.bottom - 30 - 3;  // what the header and the splitter leave

    // A size asked for beyond the window gives way to the list's minimum; asked for again
    // within it, the panel has it.
    preview.SetHeight(5000);
    EXPECT_EQ(list.Height(), 50);
    EXPECT_EQ(preview.Height(), rows - 50);
    preview.SetHeight(100);
    EXPECT_EQ(preview.Height(), 100);

    // Splitters stop where either side would go under its limit.
    struct DragCase {
        Splitter* split;
        int delta;
        int previewHeight, treeWidth;
    };
    const DragCase drags[] = {
        {&below, -5000, rows - 50, 120},              // the list keeps 50
        {&below, 5000, below.MinSize, 120},           // the panel keeps MinSize
        {&beside, 5000, below.MinSize, c.right - 3 - 40},  // the list keeps its width
        {&beside, -5000, below.MinSize, beside.MinSize},
    };
    for (const DragCase& d : drags) {
        d.split->MoveBy(d.delta);
        EXPECT_EQ(preview.Height(), d.previewHeight) << d.delta;
        EXPECT_EQ(tree.Width(), d.treeWidth) << d.delta;
        EXPECT_GE(list.Height(), 50);
        EXPECT_GE(list.Width(), 40);
    }

    // A smaller window takes from the panels first; a larger one gives them back.
    below.MoveBy(-150);
    const int asked = preview.Height();
    RECT w{};
    GetWindowRect(form.Handle(), &w);
    const int frame = (w.bottom - w.top) - c.bottom;
    SetWindowPos(form.Handle(), nullptr, 0, 0, w.right - w.left, frame + 30 + 3 + 50 + 60, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(list.Height(), 50);
    EXPECT_EQ(preview.Height(), 60);
    SetWindowPos(form.Handle(), nullptr, 0, 0, w.right - w.left, w.bottom - w.top, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(preview.Height(), asked);
}

TEST_F(FormsTest, FocusedControlsPopupKeysComeBeforeTheMainMenus) {
    Form form("TKeyTest", "Keys", 300, 200);
    // Controls that are no text fields: those keep their editing keys (next test).
    WinControl edit(&form), other(&form);
    edit.SetBounds(0, 0, 100, 20);
    other.SetBounds(0, 40, 100, 20);
    MainMenu menu;
    PopupMenu popup;
    std::vector<std::string> ran;
    MenuItem* file = menu.Add("File");
    file->Add("Exit", Ctrl('X'), [&] { ran.push_back("exit"); });
    MenuItem* del = popup.Add("Delete", Ctrl('X'), [&] { ran.push_back("delete"); });
    popup.Add("Copy", Ctrl('C'), [&] { ran.push_back("copy"); });
    form.SetMenu(&menu);
    edit.SetPopupMenu(&popup);
    form.Show();

    edit.SetFocus();
    PressKey(edit.Handle(), 'X', true);
    del->SetEnabled(false);
    PressKey(edit.Handle(), 'X', true);  // a disabled item still owns its key
    PressKey(edit.Handle(), 'C', true);
    PressKey(edit.Handle(), 'X', false);  // no Ctrl: no shortcut
    other.SetFocus();
    PressKey(other.Handle(), 'X', true);
    EXPECT_EQ(ran, (std::vector<std::string>{"delete", "copy", "exit"}));
    EXPECT_EQ(MenuText(file->Handle(), file->Item(0)->Id()), "Exit\tCtrl+X");
    form.Hide();
}

// Sends a key as the loop does and lets the field handle what the key's translation posted.
void TypeKey(HWND target, WORD vk, bool ctrl) {
    PressKey(target, vk, ctrl);
    Application::Instance().ProcessMessages();
}

TEST_F(FormsTest, TextFieldsKeepTheirEditingKeysAndTheMenusKeepTheRest) {
    Form form("TTextKeyTest", "Text keys", 300, 200);
    Edit field(&form);
    WinControl pane(&form);
    pane.SetBounds(0, 40, 100, 20);
    field.SetBounds(0, 0, 200, 20);
    MainMenu menu;
    PopupMenu fieldMenu;
    std::vector<std::string> ran;
    MenuItem* file = menu.Add("File");
    file->Add("Save", Ctrl('S'), [&] { ran.push_back("save"); });
    file->Add("Exit", Ctrl('X'), [&] { ran.push_back("exit"); });
    MenuItem* edit = menu.Add("Edit");
    edit->Add("Copy", Ctrl('C'), [&] { ran.push_back("copy"); });
    edit->Add("Paste", Ctrl('V'), [&] { ran.push_back("paste"); });
    edit->Add("Select All", Ctrl('A'), [&] { ran.push_back("select all"); });
    edit->Add("Delete", Key(VK_DELETE), [&] { ran.push_back("delete"); });
    edit->Add("Edit", Key(VK_F4), [&] { ran.push_back("edit"); });
    fieldMenu.Add("Cut", Ctrl('X'), [&] { ran.push_back("field menu"); });
    form.SetMenu(&menu);
    field.SetPopupMenu(&fieldMenu);
    form.Show();
    FocusOn(field);

    auto selection = [&] {
        DWORD from = 0, to = 0;
        SendMessageA(field.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        return std::make_pair(static_cast<int>(from), static_cast<int>(to));
    };
    field.SetText("hello world");
    SendMessageA(field.Handle(), EM_SETSEL, 3, 3);
    TypeKey(field.Handle(), 'A', true);
    EXPECT_EQ(selection(), std::make_pair(0, 11));
    SetClipboardText("before");
    TypeKey(field.Handle(), 'C', true);
    EXPECT_EQ(GetClipboardText(), "hello world");
    SetClipboardText("pasted");
    TypeKey(field.Handle(), 'V', true);
    EXPECT_EQ(field.Text(), "pasted");
    TypeKey(field.Handle(), VK_BACK, false);
    EXPECT_EQ(field.Text(), "paste");
    SendMessageA(field.Handle(), EM_SETSEL, 0, 0);
    TypeKey(field.Handle(), VK_DELETE, false);
    EXPECT_EQ(field.Text(), "aste");
    TypeKey(field.Handle(), 'A', true);
    TypeKey(field.Handle(), 'X', true);
    EXPECT_EQ(field.Text(), "");
    EXPECT_EQ(GetClipboardText(), "aste");
    // Keys a field has no use for keep their commands there.
    TypeKey(field.Handle(), 'S', true);
    TypeKey(field.Handle(), VK_F4, false);
    EXPECT_EQ(ran, (std::vector<std::string>{"save", "edit"}));

    // Elsewhere the menus' meaning applies.
    ran.clear();
    FocusOn(pane);
    for (WORD key : {'C', 'V', 'A', 'X'}) TypeKey(pane.Handle(), key, true);
    TypeKey(pane.Handle(), VK_DELETE, false);
    EXPECT_EQ(ran, (std::vector<std::string>{"copy", "paste", "select all", "exit", "delete"}));
    form.Hide();
}

TEST_F(FormsTest, AQuestionHasTheKeyboardOnItsDefaultButton) {
    struct KeyCase {
        const char* name;
        unsigned buttons;
        std::vector<std::pair<UINT, WPARAM>> keys;  // messages posted to the focused window
        int result;
    };
    const KeyCase cases[] = {
        {"Enter answers Yes", mbYesNo, {{WM_KEYDOWN, VK_RETURN}}, mrYes},
        {"Tab, then Enter answers No", mbYesNo, {{WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, VK_RETURN}}, mrNo},
        {"N answers No", mbYesNoCancel, {{WM_CHAR, 'n'}}, mrNo},
        {"Y answers Yes", mbYesNo, {{WM_CHAR, 'y'}}, mrYes},
        {"Enter closes a notice", mbOK, {{WM_KEYDOWN, VK_RETURN}}, mrOk},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageForm dlg("Sure ?", MsgDlgType::Confirmation, c.buttons);
        HWND focusAtShow = nullptr;
        // Ends a dialog the keys left open, with a result no button gives.
        dlg.OnMessage = [&](UINT msg, WPARAM wp, LPARAM, LRESULT&) {
            if (msg == WM_APP) {
                focusAtShow = GetFocus();
                for (auto [m, key] : c.keys) PostMessageA(GetFocus(), m, key, 0);
                PostMessageA(dlg.Handle(), WM_APP + 1, 0, 0);
                return true;
            }
            if (msg != WM_APP + 1) return false;
            dlg.SetModalResult(mrIgnore);
            return true;
        };
        PostMessageA(dlg.Handle(), WM_APP, 0, 0);
        EXPECT_EQ(dlg.ShowModal(), c.result);
        EXPECT_EQ(focusAtShow, dlg.Buttons()[0]->Handle());
    }
}

TEST_F(FormsTest, TheKeyboardsPopupMenuOpensBesideTheCurrentNodeOrRow) {
    Form form("TKeyMenuTest", "Menu key", 400, 300);
    TreeView tree(&form);
    tree.SetBounds(0, 0, 180, 260);
    ListView list(&form);
    list.SetBounds(190, 0, 200, 260);
    list.AddColumn("Name", 150);
    list.BeginUpdate();
    for (int i = 0; i < 30; ++i) list.Add({"row " + std::to_string(i), {}, 0});
    list.EndUpdate();
    TreeNode chosen;
    for (int i = 0; i < 30; ++i) {
        TreeNode node = tree.Add(TreeNode(), "node " + std::to_string(i));
        if (i == 20) chosen = node;
    }
    PopupMenu treeMenu, listMenu;
    treeMenu.Add("Tree item");
    listMenu.Add("List item");
    tree.SetPopupMenu(&treeMenu);
    list.SetPopupMenu(&listMenu);
    form.Show();

    std::vector<RECT> shown;
    Timer watch;
    watch.SetInterval(20);
    watch.OnTimer = [&] {
        HWND menu = FindWindowA("#32768", nullptr);
        if (!menu || !IsWindowVisible(menu)) return;
        RECT r{};
        GetWindowRect(menu, &r);
        shown.push_back(r);
        EndMenu();
    };
    watch.SetEnabled(true);
    auto itemRect = [](HWND control, RECT r) {
        MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // A node and a row far from the controls' corners (scrolled into view on the way).
    chosen.Select();
    list.SetSelected(17, true);
    list.SetFocused(17);
    SendMessageA(tree.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.Handle()), -1);
    PumpMessages(5000, [&] { return shown.size() == 1; });
    SendMessageA(list.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.Handle()), -1);
    PumpMessages(5000, [&] { return shown.size() == 2; });
    ASSERT_EQ(shown.size(), 2u);

    RECT node20{};
    *reinterpret_cast<HTREEITEM*>(&node20) = chosen.Handle();
    ASSERT_TRUE(SendMessageA(tree.Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&node20)));
    node20 = itemRect(tree.Handle(), node20);
    EXPECT_EQ(shown[0].top, node20.bottom);
    EXPECT_GE(shown[0].left, node20.left);
    EXPECT_LT(shown[0].left, node20.right);
    RECT row17{LVIR_LABEL, 0, 0, 0};
    ASSERT_TRUE(SendMessageA(list.Handle(), LVM_GETITEMRECT, 17, reinterpret_cast<LPARAM>(&row17)));
    row17 = itemRect(list.Handle(), row17);
    EXPECT_EQ(shown[1].top, row17.bottom);
    EXPECT_GE(shown[1].left, row17.left);
    EXPECT_LT(shown[1].left, row17.right);
    form.Hide();
}

TEST_F(FormsTest, ARightClickShowsTheMenuOfTheControlClickedEvenWhenItsParentIsTold) {
    Form form("TContextTest", "Context", 300, 200);
    Panel panel(&form);
    panel.SetAlign(Align::Client);
    TreeView tree(&panel);
    tree.SetBounds(10, 10, 200, 120);
    TreeNode node = tree.Add(TreeNode(), "Node");
    PopupMenu treeMenu, panelMenu;
    treeMenu.Add("Tree item");
    panelMenu.Add("Panel item");
    tree.SetPopupMenu(&treeMenu);
    panel.SetPopupMenu(&panelMenu);
    form.Show();
    FocusOn(tree);

    std::vector<HMENU> shown;
    Timer watch;
    watch.SetInterval(20);
    watch.OnTimer = [&] {
        HWND menu = FindWindowA("#32768", nullptr);
        if (!menu || !IsWindowVisible(menu)) return;
        shown.push_back(reinterpret_cast<HMENU>(SendMessageA(menu, MN_GETHMENU, 0, 0)));
        EndMenu();
    };
    watch.SetEnabled(true);
    // A real click on a node (Wine's tree tells its parent), then the parent told in so many
    // words, from the mouse and from the keyboard.
    POINT p = NodePoint(node, tree), screen = p;
    ClientToScreen(tree.Handle(), &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageA(tree.Handle(), WM_RBUTTONUP, 0, At(p));
    SendMessageA(tree.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, At(p));
    PumpMessages(5000, [&] { return shown.size() == 1; });
    SendMessageA(panel.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.Handle()), At(screen));
    PumpMessages(5000, [&] { return shown.size() == 2; });
    SendMessageA(panel.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.Handle()), -1);
    PumpMessages(5000, [&] { return shown.size() == 3; });
    EXPECT_EQ(shown, std::vector<HMENU>(3, treeMenu.Handle()));
    form.Hide();
}

TEST_F(FormsTest, MenuCommandsRadioGroupsAndActionsMirrorTheirState) {
    Form form("TMenuTest", "Menus", 300, 200);
    MainMenu menu;
    MenuItem* view = menu.Add("View");
    MenuItem* big = view->Add("Large Icons");
    MenuItem* list = view->Add("List");
    MenuItem* details = view->Add("Details");
    for (MenuItem* m : {big, list, details}) m->RadioItem = true;
    details->SetChecked(true);
    list->SetChecked(true);
    EXPECT_FALSE(MenuState(details) & MF_CHECKED);
    EXPECT_TRUE(MenuState(list) & MF_CHECKED);

    int executed = 0;
    Action del([&] { ++executed; });
    MenuItem* delItem = view->Add("Delete");
    delItem->SetAction(&del);
    ToolBar bar(&form);
    ToolButton* delButton = bar.AddButton("Delete", 0);
    delButton->SetAction(&del);
    form.SetMenu(&menu);

    SendMessageA(form.Handle(), WM_COMMAND, delItem->Id(), 0);
    del.SetEnabled(false);
    EXPECT_TRUE(MenuState(delItem) & MF_GRAYED);
    EXPECT_FALSE(delButton->Enabled());
    SendMessageA(form.Handle(), WM_COMMAND, delItem->Id(), 0);
    delButton->Click();
    del.SetEnabled(true);
    EXPECT_FALSE(MenuState(delItem) & MF_GRAYED);
    EXPECT_TRUE(delButton->Enabled());
    SendMessageA(form.Handle(), WM_COMMAND, MAKEWPARAM(delButton->Id(), BN_CLICKED),
                 reinterpret_cast<LPARAM>(bar.Handle()));
    EXPECT_EQ(executed, 2);

    // A form runs the commands of its own menus only: its main menu and its controls' pop-ups.
    Form other("TMenuOther", "Other", 200, 100);
    MainMenu otherMenu;
    other.SetMenu(&otherMenu);
    Edit field(&other);
    PopupMenu fieldMenu;
    int copied = 0;
    MenuItem* copy = fieldMenu.Add("Copy", {}, [&] { ++copied; });
    field.SetPopupMenu(&fieldMenu);
    SendMessageA(other.Handle(), WM_COMMAND, delItem->Id(), 0);
    SendMessageA(form.Handle(), WM_COMMAND, copy->Id(), 0);
    EXPECT_EQ(executed, 2);
    EXPECT_EQ(copied, 0);
    SendMessageA(other.Handle(), WM_COMMAND, copy->Id(), 0);
    EXPECT_EQ(copied, 1);
}

TEST_F(FormsTest, GroupedCheckButtonsReleaseEachOtherAndGiveHints) {
    Form form("TToolTest", "Tools", 300, 200);
    ToolBar bar(&form);
    ToolButton* a = bar.AddButton("Large icons", 0, ButtonStyle::Check);
    ToolButton* b = bar.AddButton("List", 1, ButtonStyle::Check);
    ToolButton* c = bar.AddButton("Report", 2, ButtonStyle::Check);
    bar.AddSeparator();
    ToolButton* d = bar.AddButton("Other", 3, ButtonStyle::Check);
    for (ToolButton* t : {a, b, c}) t->Grouped = true;
    d->SetHint("An independent one");
    c->SetDown(true);
    d->SetDown(true);
    a->Click();
    EXPECT_TRUE(a->Down());
    EXPECT_FALSE(c->Down());
    EXPECT_TRUE(d->Down());  // the separator ends the group
    d->Click();
    EXPECT_FALSE(d->Down());

    char text[80] = "";
    NMTBGETINFOTIPA tip{};
    tip.hdr = {bar.Handle(), 0, static_cast<UINT>(TBN_GETINFOTIPA)};
    tip.pszText = text;
    tip.cchTextMax = sizeof text;
    tip.iItem = d->Id();
    SendMessageA(form.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    EXPECT_STREQ(text, "An independent one");
    tip.iItem = b->Id();
    SendMessageA(form.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    EXPECT_STREQ(text, "List");  // without a hint the caption serves
}

TEST_F(FormsTest, VirtualListShowsItsRowsAndSortsKeepingTheSelection) {
    Form form("TListTest", "List", 400, 300);
    ListView list(&form);
    list.SetAlign(Align::Client);
    list.AddColumn("Name", 100);
    list.AddColumn("Url", 100);
    list.BeginUpdate();
    for (const char* n : {"delta", "alpha", "charlie", "bravo"}) list.Add({n, {std::string("http://") + n}, 1});
    list.EndUpdate();
    EXPECT_EQ(SendMessageA(list.Handle(), LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(list.ItemText(2, 0), "charlie");
    EXPECT_EQ(list.ItemText(2, 1), "http://charlie");

    std::vector<int> selections;
    list.OnSelectItem = [&](int i, bool sel) { if (sel) selections.push_back(i); };
    list.SetSelected(0, true);  // delta
    list.SetSelected(2, true);  // charlie
    EXPECT_EQ(selections, (std::vector<int>{0, 2}));
    list.OnCompare = [](const ListItem& a, const ListItem& b) { return a.Caption.compare(b.Caption); };
    list.CustomSort();
    EXPECT_EQ(list.ItemText(0, 0), "alpha");
    EXPECT_EQ(list.ItemText(3, 0), "delta");
    EXPECT_EQ(list.SelectedIndices(), (std::vector<int>{2, 3}));
    EXPECT_EQ(selections.size(), 2u);  // sorting raises no selection events

    for (ViewStyle v : {ViewStyle::Icon, ViewStyle::List, ViewStyle::Report}) {
        list.SetViewStyle(v);
        LONG type = GetWindowLongA(list.Handle(), GWL_STYLE) & LVS_TYPEMASK;
        EXPECT_EQ(type, v == ViewStyle::Icon ? LVS_ICON : v == ViewStyle::List ? LVS_LIST : LVS_REPORT);
        EXPECT_EQ(list.ItemText(1, 0), "bravo");
    }

    // Texts supplied by the owner, cut to the size the list asks for in both character sets.
    std::vector<std::string> owned = {"one", "a text longer than the buffer"};
    list.Clear();
    list.OnItemText = [&](const ListItem& row, int column) -> std::string_view {
        return column == 0 ? std::string_view(owned[row.Data]) : std::string_view("sub");
    };
    list.Add({"", {}, 1, 0});
    list.Add({"", {}, 1, 1});
    EXPECT_EQ(list.ItemText(0, 0), "one");
    EXPECT_EQ(list.ItemText(1, 1), "sub");
    char narrow[7];
    wchar_t wide[7];
    LVITEMA a{};
    a.pszText = narrow, a.cchTextMax = 7;
    SendMessageA(list.Handle(), LVM_GETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&a));
    EXPECT_STREQ(narrow, "a text");
    LVITEMW w{};
    w.pszText = wide, w.cchTextMax = 7;
    SendMessageW(list.Handle(), LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&w));
    EXPECT_STREQ(wide, L"a text");
    list.Clear();
    EXPECT_EQ(SendMessageA(list.Handle(), LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(FormsTest, OutlineBuildsTheTreeAndAttachesSkippedLevelsToTheNearestAncestor) {
    Form form("TTreeTest", "Tree", 300, 300);
    TreeView tree(&form);
    tree.LoadOutline("Favorites\r\n\tNews\r\n\t\tSport\r\n\tArt\r\n\t\t\t\tOrphan\r\n\tZoo\r\n");
    TreeNode root = tree.Root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.Text(), "Favorites");
    std::vector<std::string> top;
    for (TreeNode n : root.Children()) top.push_back(n.Text());
    EXPECT_EQ(top, (std::vector<std::string>{"News", "Art", "Zoo"}));
    EXPECT_EQ(root.Children()[0].FirstChild().Text(), "Sport");
    EXPECT_EQ(root.Children()[1].FirstChild().Text(), "Orphan");
    EXPECT_EQ(tree.Count(), 6);

    std::vector<std::string> changes;
    tree.ChangeDelay = 50;
    tree.OnChange = [&](TreeNode n) { changes.push_back(n.Text()); };
    root.Children()[2].Select();
    EXPECT_TRUE(changes.empty());  // not before the delay
    PumpMessages(2000, [&] { return !changes.empty(); });
    EXPECT_EQ(changes, (std::vector<std::string>{"Zoo"}));
}

TEST_F(FormsTest, EnterAndExitFollowTheFocusBetweenControlsNotTheActivation) {
    Form form("TFocusTest", "Focus", 300, 200);
    Edit a(&form), b(&form);
    b.SetBounds(0, 40, 100, 20);
    std::vector<std::string> events;
    for (auto [edit, name] : {std::pair<Edit*, std::string>{&a, "a"}, {&b, "b"}}) {
        edit->OnEnter = [&events, name = name] { events.push_back("enter " + name); };
        edit->OnExit = [&events, name = name] { events.push_back("exit " + name); };
    }
    form.Show();
    FocusOn(a);
    FocusOn(b);
    EXPECT_EQ(events, (std::vector<std::string>{"enter a", "exit a", "enter b"}));
    EXPECT_EQ(form.ActiveControl(), &b);

    // Another window takes the focus and gives it back: a modal question, a second form, a
    // plain window of another kind (as another program's).
    events.clear();
    MessageForm question("Sure ?", MsgDlgType::Confirmation, mbYesNo);
    PostMessageA(question.Buttons()[0]->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(question.ShowModal(), mrYes);
    Form other("TFocusOther", "Other", 200, 100);
    Edit elsewhere(&other);
    other.Show();
    FocusOn(elsewhere);
    HWND plain = CreateWindowExA(0, "STATIC", "plain", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    SetActiveWindow(plain);
    SetFocus(plain);
    FocusOn(b);  // the activation alone gives b its focus back
    DestroyWindow(plain);
    SetForegroundWindow(form.Handle());
    SetActiveWindow(form.Handle());
    PumpMessages(2000, [&] { return b.Focused(); });
    EXPECT_TRUE(events.empty()) << events.front();
    if (GetActiveWindow() == form.Handle()) {
        EXPECT_TRUE(b.Focused());
    }
    FocusOn(a);
    EXPECT_EQ(events, (std::vector<std::string>{"exit b", "enter a"}));
    form.Hide();
}

TEST_F(FormsTest, AClosedModalFormGivesTheActivationAndTheFocusBack) {
    Application& app = Application::Instance();
    // The application window shows (without size) as in the running program, where the
    // platform would otherwise hand it the activation of a closed question.
    ShowWindow(app.Handle(), SW_SHOWNOACTIVATE);
    Form form("TModalBackTest", "Back", 300, 200);
    Edit a(&form), b(&form);
    b.SetBounds(0, 40, 100, 20);
    std::vector<WORD> keys;
    b.OnKeyDown = [&](WORD& key, unsigned) { keys.push_back(key); };
    form.Show();
    struct Modal {
        const char* name;
        std::function<int()> run;
    };
    const Modal modals[] = {
        {"question", [&] {
             MessageForm question("Sure ?", MsgDlgType::Confirmation, mbYesNo);
             PostMessageA(question.Buttons()[1]->Handle(), BM_CLICK, 0, 0);
             int answer = question.ShowModal();
             // Owned by the form it was asked from, not by the application window.
             EXPECT_EQ(GetWindow(question.Handle(), GW_OWNER), form.Handle());
             return answer;
         }},
        {"text prompt", [] {
             InputForm prompt("New Folder", "Name:", "");
             PostMessageA(prompt.Handle(), WM_COMMAND, MAKEWPARAM(mrOk, BN_CLICKED),
                          reinterpret_cast<LPARAM>(GetDlgItem(prompt.Handle(), mrOk)));
             return prompt.ShowModal();
         }},
        {"dialog", [] {
             Form dialog("TModalBackDialog", "Dialog", 200, 100, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
             PostMessageA(dialog.Handle(), WM_CLOSE, 0, 0);
             return dialog.ShowModal();
         }},
        {"common dialog", [&] {
             // A dialog of the system's own, whose end leaves the activation with another
             // window (seen: another program's).
             HWND other = nullptr;
             {
                 ModalScope modal;
                 EXPECT_EQ(modal.Owner(), form.Handle());
                 other = CreateWindowExA(0, "STATIC", "Other", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 120, 60,
                                         nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
                 SetActiveWindow(other);
                 EXPECT_EQ(GetActiveWindow(), other);
             }
             DestroyWindow(other);
             return static_cast<int>(mrOk);
         }},
    };
    for (const Modal& m : modals) {
        SCOPED_TRACE(m.name);
        FocusOn(b);
        EXPECT_NE(m.run(), mrNone);
        EXPECT_EQ(GetActiveWindow(), form.Handle());
        EXPECT_EQ(app.ActiveForm(), &form);
        EXPECT_TRUE(b.Focused());
        keys.clear();
        PressKey(GetFocus(), VK_F4, false);
        EXPECT_EQ(keys, (std::vector<WORD>{VK_F4}));
    }
    form.Hide();
    ShowWindow(app.Handle(), SW_HIDE);
}

TEST_F(FormsTest, MinimiseHidesTheFormsAndRestoreGivesTheFocusBack) {
    Application& app = Application::Instance();
    Form form("TMinimizeTest", "Minimise", 300, 200);
    app.SetMainForm(&form);
    Edit find(&form);
    ListView list(&form);
    list.SetBounds(0, 40, 200, 100);
    MainMenu menu;
    PopupMenu popup;
    std::vector<std::string> ran;
    menu.Add("File")->Add("Exit", Ctrl('X'), [&] { ran.push_back("exit"); });
    popup.Add("Delete", Ctrl('X'), [&] { ran.push_back("delete"); });
    form.SetMenu(&menu);
    list.SetPopupMenu(&popup);
    int enters = 0;
    list.OnEnter = [&] { ++enters; };
    form.Show();
    FocusOn(list);

    SendMessageA(form.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(app.Minimized());
    EXPECT_FALSE(IsWindowVisible(form.Handle()));
    app.Restore();
    EXPECT_FALSE(app.Minimized());
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    PumpMessages(2000, [&] { return list.Focused(); });
    EXPECT_TRUE(list.Focused());
    PressKey(GetFocus(), 'X', true);
    EXPECT_EQ(ran, (std::vector<std::string>{"delete"}));  // the list's Delete, not Exit
    EXPECT_EQ(enters, 1);

    // Restored from outside: a second start restores the application window it finds.
    app.Minimize();
    ShowWindow(app.Handle(), SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    ShowWindow(app.Handle(), SW_HIDE);
    form.Hide();
    app.SetMainForm(nullptr);
}

TEST_F(FormsTest, ListsLeaveTheirImageListsToTheirOwners) {
    Form form("TImageTest", "Images", 300, 200);
    ImageList images(16, 16);
    for (int i = 0; i < 2; ++i) images.AddDrawn([](HDC dc, int w, int h) { Rectangle(dc, 0, 0, w, h); });
    {
        ListView list(&form);
        list.SetSmallImages(&images);
        list.SetLargeImages(&images);
        TreeView tree(&form);
        tree.SetImages(&images);
    }
    EXPECT_EQ(images.Count(), 2);  // still alive: the list did not destroy it
}

TEST_F(FormsTest, ShiftClickInTheVirtualListReportsTheRowTheUserWentTo) {
    Form form("TRangeTest", "Range", 300, 300);
    ListView list(&form);
    list.SetAlign(Align::Client);
    list.AddColumn("Name", 100);
    for (const char* n : {"a", "b", "c", "d", "e"}) list.Add({n, {}, 0});
    form.Show();
    std::vector<std::pair<int, bool>> events;
    list.OnSelectItem = [&](int i, bool sel) { events.push_back({i, sel}); };
    ClickRow(list, 1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), std::make_pair(1, true));
    ClickRow(list, 3, MK_SHIFT);
    EXPECT_EQ(list.SelectedIndices(), (std::vector<int>{1, 2, 3}));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), std::make_pair(3, true));
    form.Hide();
}

TEST_F(FormsTest, TreeMakesNodesAsTheyAreOpenedOrWalked) {
    Form form("TLazyTest", "Lazy", 300, 300);
    TreeView tree(&form);
    tree.SetAlign(Align::Client);
    tree.SortByText = true;
    // Favorites > News > Sport > Scores, Favorites > zoo, Favorites > Art
    tree.LoadOutline(std::vector<OutlineLine>{
        {"Favorites", -1}, {"News", 0}, {"Sport", 1}, {"Scores", 2}, {"zoo", 0}, {"Art", 0}});
    TreeNode root = tree.Root();
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_TRUE(root.HasChildren());  // the expand button before the children exist
    EXPECT_TRUE(root.ChildrenPending());

    root.Expand(false);
    std::vector<std::string> top;
    for (TreeNode n : root.Children()) top.push_back(n.Text());
    EXPECT_EQ(top, (std::vector<std::string>{"Art", "News", "zoo"}));  // by text, ignoring case
    EXPECT_EQ(tree.Count(), 4);
    TreeNode news = root.Children()[1];
    EXPECT_TRUE(news.HasChildren());
    EXPECT_TRUE(news.ChildrenPending());
    EXPECT_FALSE(root.Children()[0].HasChildren());

    // The user opens a node: the platform asks before it expands.
    SendMessageA(tree.Handle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(news.Handle()));
    EXPECT_FALSE(news.ChildrenPending());
    EXPECT_TRUE(news.Expanded());
    EXPECT_EQ(tree.Count(), 5);

    // A walk down makes the nodes on its way, and no others.
    TreeNode sport = news.FirstChild();
    EXPECT_EQ(sport.FirstChild().Text(), "Scores");
    EXPECT_EQ(tree.Count(), 6);

    // A node added below one whose children wait joins them rather than coming first alone.
    TreeNode art = root.Children()[0];
    tree.Add(root.Children()[2], "Keeper");
    tree.Add(art, "Paint");
    EXPECT_EQ(art.Children().size(), 1u);

    // Deleting nodes is told, so that nobody keeps a handle of a deleted node.
    std::vector<std::string> deleted;
    tree.OnDeletion = [&](TreeNode n) { deleted.push_back(n.Text()); };
    tree.LoadOutline(std::vector<OutlineLine>{{"Favorites", -1}});
    EXPECT_EQ(deleted.size(), 8u);
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_FALSE(tree.Root().HasChildren());
}

TEST_F(FormsTest, TreeCountsPlacesOverNodesNotMadeYet) {
    Form form("TPlaceTest", "Places", 300, 300);
    TreeView tree(&form);
    tree.SortByText = true;
    // Depth first, by text: Favorites, Art, Paint, News, Sport, Scores, Tennis, zoo.
    tree.LoadOutline(std::vector<OutlineLine>{{"Favorites", -1}, {"zoo", 0}, {"News", 0}, {"Sport", 2},
                                              {"Tennis", 3}, {"Scores", 3}, {"Art", 0}, {"Paint", 6}});
    const std::vector<std::string> order{"Favorites", "Art", "Paint", "News", "Sport", "Scores", "Tennis", "zoo"};
    tree.Root().Expand(false);
    EXPECT_EQ(tree.Count(), 4);
    EXPECT_EQ(tree.TotalCount(), 8);
    // Places of made nodes whose neighbours still wait: nothing is made to count them.
    TreeNode zoo = tree.Root().Children()[2];
    EXPECT_EQ(tree.AbsoluteIndex(tree.Root()), 0);
    EXPECT_EQ(tree.AbsoluteIndex(zoo), 7);
    EXPECT_EQ(tree.AbsoluteIndex(TreeNode()), -1);
    EXPECT_EQ(tree.Count(), 4);

    // Each place leads to its node, making only the nodes on the way.
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        TreeNode n = tree.NodeAtAbsoluteIndex(i);
        ASSERT_TRUE(n) << i;
        EXPECT_EQ(n.Text(), order[i]);
        EXPECT_EQ(tree.AbsoluteIndex(n), i);
    }
    EXPECT_FALSE(tree.NodeAtAbsoluteIndex(8));
    EXPECT_FALSE(tree.NodeAtAbsoluteIndex(-1));
    EXPECT_EQ(tree.Count(), 8);

    // A node added counts from then on, where its text places it.
    tree.LoadOutline(std::vector<OutlineLine>{{"Favorites", -1}, {"News", 0}, {"Sport", 1}, {"Art", 0}});
    TreeNode news = tree.NodeAtAbsoluteIndex(2);
    ASSERT_TRUE(news);
    EXPECT_EQ(tree.Count(), 3);  // the root's children; Sport still waits
    tree.Add(news, "Press");
    EXPECT_EQ(tree.TotalCount(), 5);
    EXPECT_EQ(tree.NodeAtAbsoluteIndex(3).Text(), "Press");
    EXPECT_EQ(tree.NodeAtAbsoluteIndex(4).Text(), "Sport");
}

TEST_F(FormsTest, ListRowsDragOntoTreeNodesWithHighlightAndEdgeScrolling) {
    Form form("TDragTest", "Drag", 420, 300);
    form.SetStayOnTop(true);  // nothing of another test program lies over the target
    ListView list(&form);
    list.SetBounds(0, 0, 200, 200);
    list.AddColumn("Name", 100);
    for (const char* n : {"one", "two", "three"}) list.Add({n, {}, 0});
    TreeView tree(&form);
    tree.SetBounds(210, 0, 200, 200);
    std::vector<OutlineLine> outline{{"Favorites", -1}};
    for (int i = 0; i < 40; ++i) outline.push_back({"Folder " + std::to_string(100 + i), 0});
    tree.LoadOutline(outline);
    tree.Root().Expand(false);
    form.Show();

    std::vector<std::string> log;
    list.OnStartDrag = [&] { log.push_back("start"); };
    list.OnEndDrag = [&](Control* target, int, int) { log.push_back(target == &tree ? "end on tree" : "end"); };
    tree.OnDragOver = [&](Control* source, int, int, DragState, bool& accept) { accept = source == &list; };
    tree.OnDragDrop = [&](Control* source, int x, int y) {
        log.push_back("drop on " + tree.NodeAt(x, y).Text());
    };
    // The list refuses drops (no OnDragOver).
    TreeNode target = tree.Root().Children()[2];
    POINT over = Between(tree, NodePoint(target, tree), list);
    RECT treeClient = tree.ClientRect();
    POINT beside = Between(tree, {treeClient.right - 5, NodePoint(target, tree).y}, list);
    {
        HeldKey button(VK_LBUTTON);
        StartDrag(list, 1);
        SendMessageA(list.Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(over));
        EXPECT_EQ(tree.DropTarget(), target);  // the drop place is highlighted
        SendMessageA(list.Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(RowPoint(list, 0)));
        EXPECT_FALSE(tree.DropTarget());
        SendMessageA(list.Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(beside));  // no node there
        EXPECT_FALSE(tree.DropTarget());
        SendMessageA(list.Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(over));
        SendMessageA(list.Handle(), WM_LBUTTONUP, 0, At(over));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"start", "drop on Folder 102", "end on tree"}));
    EXPECT_FALSE(tree.DropTarget());
    EXPECT_FALSE(Control::Dragging());

    struct DropCase {
        POINT to;
        bool cancel;
        std::vector<std::string> log;
    };
    const DropCase cases[] = {
        {over, true, {"start", "end"}},               // Escape
        {RowPoint(list, 2), false, {"start", "end"}},  // on the list itself
    };
    for (const DropCase& c : cases) {
        log.clear();
        HeldKey button(VK_LBUTTON);
        StartDrag(list, 0);
        SendMessageA(list.Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(c.to));
        if (c.cancel) SendMessageA(list.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
        else SendMessageA(list.Handle(), WM_LBUTTONUP, 0, At(c.to));
        EXPECT_FALSE(Control::Dragging());
        EXPECT_EQ(log, c.log);
    }

    // Near the bottom edge every drag-over scrolls a line down; near the top, up.
    tree.DragScrollEdge = 15;
    bool accept = false;
    auto line = [&] {  // the line shown at the top
        const auto& nodes = tree.Root().Children();
        TreeNode top = tree.TopItem();
        return top == tree.Root() ? 0 : 1 + static_cast<int>(std::find(nodes.begin(), nodes.end(), top) - nodes.begin());
    };
    tree.DragOver(&list, 50, treeClient.bottom - 5, DragState::Move, accept);
    tree.DragOver(&list, 50, treeClient.bottom - 5, DragState::Move, accept);
    EXPECT_EQ(line(), 2);
    tree.DragOver(&list, 50, 5, DragState::Move, accept);
    EXPECT_EQ(line(), 1);
    tree.DragOver(&list, 50, 100, DragState::Move, accept);
    EXPECT_EQ(line(), 1);
    tree.DragOver(&list, 50, 100, DragState::Leave, accept);
    form.Hide();
}

struct DialogCase {
    MsgDlgType type;
    unsigned buttons;
    std::string caption;
    std::vector<std::string> labels;
    int press;  // index of the button clicked
    int result;
};

TEST_F(FormsTest, MessageDialogShowsEveryButtonSetWithTheKindsCaption) {
    const DialogCase cases[] = {
        {MsgDlgType::Warning, mbYesNoAll, "Warning", {"&Yes", "&No", "N&o to All", "Yes to &All"}, 2, mrNoToAll},
        {MsgDlgType::Warning, mbYesNoAll, "Warning", {"&Yes", "&No", "N&o to All", "Yes to &All"}, 3, mrYesToAll},
        {MsgDlgType::Error, mbOK, "Error", {"OK"}, 0, mrOk},
        {MsgDlgType::Information, mbYesNoCancel, "Information", {"&Yes", "&No", "Cancel"}, 2, mrCancel},
        {MsgDlgType::Confirmation, mbYesNo, "Confirmation", {"&Yes", "&No"}, 1, mrNo},
    };
    for (const DialogCase& c : cases) {
        MessageForm dlg("Line one\r\nLine two", c.type, c.buttons);
        EXPECT_EQ(dlg.Caption(), c.caption);
        EXPECT_EQ(dlg.Text(), "Line one\r\nLine two");
        std::vector<std::string> labels;
        for (auto& b : dlg.Buttons()) labels.push_back(b->Caption());
        EXPECT_EQ(labels, c.labels);
        PostMessageA(dlg.Buttons()[c.press]->Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(dlg.ShowModal(), c.result) << c.caption;
        EXPECT_FALSE(dlg.Visible());
    }
}

TEST_F(FormsTest, EscapeAnswersCancelOrClosesANoticeButLeavesAYesNoQuestionOpen) {
    struct EscapeCase {
        unsigned buttons;
        int result;  // mrIgnore: still open after Escape
    };
    const EscapeCase cases[] = {
        {mbOK, mrOk}, {mbOK | mbCancel, mrCancel}, {mbYesNoCancel, mrCancel}, {mbYesNo, mrIgnore},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.buttons);
        MessageForm dlg("Sure ?", MsgDlgType::Confirmation, c.buttons);
        // Comes after the key: ends a dialog that Escape left open, with a result no button gives.
        dlg.OnMessage = [&dlg](UINT msg, WPARAM, LPARAM, LRESULT&) {
            if (msg != WM_APP) return false;
            dlg.SetModalResult(mrIgnore);
            return true;
        };
        PostMessageA(dlg.Buttons()[0]->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageA(dlg.Handle(), WM_APP, 0, 0);
        EXPECT_EQ(dlg.ShowModal(), c.result);
    }
}

TEST_F(FormsTest, TextPromptReturnsTheEditedTextOrRefuses) {
    for (int result : {mrOk, mrCancel}) {
        InputForm prompt("New Folder", "Name:", "old");
        prompt.Value().SetText("typed");
        PostMessageA(prompt.Handle(), WM_COMMAND, MAKEWPARAM(result, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(prompt.Handle(), result)));
        EXPECT_EQ(prompt.ShowModal(), result);
        EXPECT_EQ(prompt.Value().Text(), "typed");
    }
}

TEST_F(FormsTest, CloseRequestCanBeRefused) {
    Form form("TCloseTest", "Close", 200, 100);
    bool allow = false;
    int closed = 0;
    form.OnCloseQuery = [&](bool& can) { can = allow; };
    form.OnClose = [&](CloseAction&) { ++closed; };
    form.Show();
    SendMessageA(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(form.Visible());
    allow = true;
    SendMessageA(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(closed, 1);
}

TEST_F(FormsTest, ExceptionsInHandlersReachTheErrorReport) {
    Form form("TErrorTest", "Errors", 200, 100);
    MainMenu menu;
    MenuItem* item = menu.Add("Fail", {}, [] { throw EOSError(ERROR_ACCESS_DENIED); });
    form.SetMenu(&menu);
    SendMessageA(form.Handle(), WM_COMMAND, item->Id(), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], SystemErrorText(ERROR_ACCESS_DENIED));
}

TEST_F(FormsTest, RegistryReadsWritesAndDeletesUnderItsKey) {
    const std::string key = "\\SOFTWARE\\KorvaneFormsTest";
    Registry reg;
    reg.DeleteKey(key);
    EXPECT_FALSE(reg.OpenKey(key + "\\Settings", false));
    ASSERT_TRUE(reg.OpenKey(key + "\\Settings", true));
    reg.WriteInteger("Left", -12);
    reg.WriteBool("OnlyOne", true);
    reg.WriteString("LastOpenFile", "C:\\links\\a.ldb");
    EXPECT_EQ(reg.ReadInteger("Left"), -12);
    EXPECT_TRUE(reg.ReadBool("OnlyOne"));
    EXPECT_EQ(reg.ReadString("LastOpenFile"), "C:\\links\\a.ldb");
    EXPECT_FALSE(reg.ValueExists("Top"));
    EXPECT_THROW(reg.ReadInteger("Top"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger("LastOpenFile"), ERegistryException);
    reg.CloseKey();
    EXPECT_TRUE(reg.KeyExists(key + "\\Settings"));
    EXPECT_TRUE(reg.DeleteKey(key));
    EXPECT_FALSE(reg.KeyExists(key));
}

TEST_F(FormsTest, TimerTicksThroughTheMessageLoopAndClipboardKeepsText) {
    Timer timer;
    int ticks = 0;
    timer.SetInterval(10);
    timer.OnTimer = [&] { if (++ticks == 2) timer.SetEnabled(false); };
    timer.SetEnabled(true);
    PumpMessages(3000, [&] { return !timer.Enabled(); });
    EXPECT_EQ(ticks, 2);

    SetClipboardText("http://example.org/a?b=c");
    EXPECT_EQ(GetClipboardText(), "http://example.org/a?b=c");
}

}  // namespace

// ---- scale

TEST(DpiScale, SizesIn96DpiUnitsScaleByTheDpiRoundedToTheNearestPixel) {
    struct Case {
        int value, dpi, pixels;
        const char* why;
    } cases[] = {
        {16, 96, 16, "100 %: unchanged"},
        {16, 120, 20, "125 %: a small icon"},
        {16, 144, 24, "150 %"},
        {16, 192, 32, "200 %"},
        {201, 144, 302, "a half pixel rounds up"},
        {1, 144, 2, "a one-pixel line never disappears nor stays thin"},
        {0, 192, 0, "nothing stays nothing"},
        {-11, 144, -17, "a font height in character units keeps its sign"},
        {50, 72, 38, "below 96 DPI it shrinks"},
    };
    for (const Case& c : cases) EXPECT_EQ(DpiScale(c.value, c.dpi), c.pixels) << c.why;
    // Back from pixels: every size the layer puts on the screen reads back as it was given,
    // so that stored sizes do not creep at each start.
    for (int dpi : {96, 120, 144, 168, 192, 240})
        for (int v = -50; v <= 2000; ++v) ASSERT_EQ(DpiUnscale(DpiScale(v, dpi), dpi), v) << v << " at " << dpi;
}

TEST_F(FormsTest, AFormMovedToAnotherDpiScalesItsControlsFontAndPicturesAndReadsThemBackIn96DpiUnits) {
    Form form("TDpiTest", "Dpi", 400, 300);
    Panel top(&form), client(&form);
    Button button(&form, "Button");
    top.SetHeight(30);
    top.SetAlign(Align::Top);
    client.MinHeight = 50;
    client.SetAlign(Align::Client);
    button.SetBounds(10, 40, 75, 25);
    ImageList images(16, 16);
    int drawn = 0;
    images.AddDrawn([&](HDC, int w, int) { drawn = w; });
    const int start = form.FormDpi();
    ASSERT_EQ(start, 96) << "the test prefix runs at 96 DPI";
    const HFONT font96 = reinterpret_cast<HFONT>(SendMessageA(button.Handle(), WM_GETFONT, 0, 0));
    EXPECT_EQ(font96, MessageFont(96)) << "controls draw in the message font";

    form.OnDpiChanging = [&](int, int dpi) { images.SetDpi(dpi); };
    form.ApplyDpi(144, nullptr);

    EXPECT_EQ(form.FormDpi(), 144);
    RECT b{};
    GetWindowRect(button.Handle(), &b);
    MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&b), 2);
    EXPECT_EQ(b.left, 15);
    EXPECT_EQ(b.top, 60);
    EXPECT_EQ(b.right - b.left, 113);
    EXPECT_EQ(b.bottom - b.top, 38);
    const RECT read = button.Bounds();
    EXPECT_EQ(read.left, 10);
    EXPECT_EQ(read.top, 40);
    EXPECT_EQ(read.right - read.left, 75);
    EXPECT_EQ(read.bottom - read.top, 25);
    EXPECT_EQ(top.Height(), 30) << "an aligned control keeps its size in 96-DPI units";
    RECT t{};
    GetClientRect(top.Handle(), &t);
    EXPECT_EQ(t.bottom, 45);
    EXPECT_EQ(form.ClientRect().right, DpiUnscale(form.PixelClientRect().right, 144));

    // A window too small for the minimum keeps the minimum at the new scale.
    form.SetClientSize(400, 60);
    RECT c{};
    GetClientRect(client.Handle(), &c);
    EXPECT_EQ(c.bottom, 75);

    const HFONT font144 = reinterpret_cast<HFONT>(SendMessageA(button.Handle(), WM_GETFONT, 0, 0));
    EXPECT_EQ(font144, MessageFont(144));
    LOGFONTA lf96{}, lf144{};
    GetObjectA(font96, sizeof lf96, &lf96);
    GetObjectA(font144, sizeof lf144, &lf144);
    EXPECT_NEAR(std::abs(lf144.lfHeight), std::abs(lf96.lfHeight) * 1.5, 1.0);

    int cx = 0, cy = 0;
    ImageList_GetIconSize(images.Handle(), &cx, &cy);
    EXPECT_EQ(cx, 24);
    EXPECT_EQ(images.Count(), 1) << "the pictures are drawn again, not lost";
    EXPECT_EQ(drawn, 24) << "drawn at the new size, not stretched";
    EXPECT_TRUE(errors.empty());
}
