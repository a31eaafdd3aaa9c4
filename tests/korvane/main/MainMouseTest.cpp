// The main window under the mouse as the controls receive it: presses and releases in the
// folder tree, with the platform's own handling of them (selection, label editing, pop-up menu).
#include "MainFixture.h"

namespace {

using namespace forms;
using namespace maintest;

class MainMouseTest : public MainTest {
protected:
    // A press and release of the button on a node, with the pointer there. The tree follows the
    // button in a loop of its own until the release, which is therefore queued first.
    void ClickNode(const std::string& path, UINT down, UINT up) {
        POINT p = NodePoint(Node(path), main->TreeLinks), screen = p;
        ClientToScreen(main->TreeLinks.Handle(), &screen);
        SetCursorPos(screen.x, screen.y);
        PostMessageA(main->TreeLinks.Handle(), up, 0, At(p));
        SendMessageA(main->TreeLinks.Handle(), down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, At(p));
    }
    bool Editing() const { return SendMessageA(main->TreeLinks.Handle(), TVM_GETEDITCONTROL, 0, 0) != 0; }
};

TEST_F(MainMouseTest, AClickSelectsAFolderAndOnlyASecondClickStartsItsRename) {
    OpenSample();
    Focus(main->TreeLinks);
    ClickNode("News", WM_LBUTTONDOWN, WM_LBUTTONUP);
    EXPECT_TRUE(Node("News").Selected());
    // The platform starts a rename a double-click time after a click on the selected node.
    PumpMessages(3 * GetDoubleClickTime(), [&] { return Editing(); });
    EXPECT_FALSE(Editing()) << "the first click started a rename";

    ClickNode("News", WM_LBUTTONDOWN, WM_LBUTTONUP);
    PumpMessages(5000, [&] { return Editing(); });
    EXPECT_TRUE(Editing()) << "the second click on the selected node starts the rename";
    SendMessageA(main->TreeLinks.Handle(), TVM_ENDEDITLABELNOW, TRUE, 0);
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(MainMouseTest, ARightClickOnANodeSelectsItAndShowsTheTreeMenu) {
    OpenSample();
    Focus(main->TreeLinks);
    bool shown = false;
    std::vector<bool> states;  // Edit and Delete while the menu shows
    Timer watch;
    watch.SetInterval(20);
    watch.OnTimer = [&] {
        HWND menu = FindWindowA("#32768", nullptr);
        if (!menu || !IsWindowVisible(menu) || shown) return;
        shown = true;
        states = {main->MTreeEdit->Enabled(), main->MTreeDelete->Enabled()};
        EndMenu();
    };
    watch.SetEnabled(true);
    ClickNode("Art", WM_RBUTTONDOWN, WM_RBUTTONUP);
    PumpMessages(5000, [&] { return shown; });
    EXPECT_TRUE(shown) << "no pop-up menu";
    EXPECT_EQ(states, (std::vector<bool>{true, true}));
    EXPECT_TRUE(Node("Art").Selected());
    EXPECT_EQ(main->ClickedNodeText(), "Art");
}

TEST_F(MainMouseTest, AClickInTheListFromTheTreeChoosesTheRowClicked) {
    OpenSample();
    // Rows: Art, News, Archive site, Blog, Search.
    Focus(main->TreeLinks);
    {
        HeldKey button(VK_LBUTTON);
        ClickRow(main->ListLinks, 3);
    }
    ASSERT_TRUE(main->ListLinks.Focused());
    EXPECT_EQ(main->ListLinks.SelectedIndices(), std::vector<int>{3});
    EXPECT_EQ(main->CurrentItemIndex, 3);

    // Coming by the keyboard, the focus still moves the selection on by one.
    Focus(main->EditFind);
    Focus(main->ListLinks);
    EXPECT_EQ(main->ListLinks.SelectedIndices(), std::vector<int>{4});
    EXPECT_EQ(main->CurrentItemIndex, 4);
}

}  // namespace
