// The main window's editing commands and the Add/Edit URL dialog, driven through the window's
// tool buttons, menus, keys and notifications, with the dialog worked inside its modal loop.
#include "MainFixture.h"

#include "HandOver.h"
#include "Paths.h"
#include "Platform.h"
#include "TextRules.h"

#include <cstring>

namespace {

using namespace forms;
using namespace maintest;

class MainEditTest : public MainTest {
protected:
    // Selects a node of the dialog's tree and waits for the folder path to follow.
    void ChooseDialogFolder(const std::string& path) {
        TreeNode n = addItem->TreeViewAdd.Root();
        size_t pos = 0;
        while (n && pos < path.size()) {
            size_t end = std::min(path.find('/', pos), path.size());
            TreeNode found;
            for (TreeNode c : n.Children())
                if (c.Text() == path.substr(pos, end - pos)) found = c;
            n = found;
            pos = end + 1;
        }
        ASSERT_TRUE(n) << path;
        n.Select();
        const std::string want = NodeFolderPath(n);
        PumpMessages(2000, [&] { return addItem->FolderPath() == want; });
        ASSERT_EQ(addItem->FolderPath(), want);
        EXPECT_EQ(addItem->LabelPath.Caption(), want);
    }

    // The dialog's tree as "parent/child" lines, depth first.
    std::vector<std::string> Outline(const TreeView& tree) const {
        std::vector<std::string> out;
        std::function<void(TreeNode, const std::string&)> walk = [&](TreeNode n, const std::string& prefix) {
            for (; n; n = n.NextSibling()) {
                out.push_back(prefix + n.Text());
                walk(n.FirstChild(), prefix + n.Text() + "/");
            }
        };
        walk(tree.Root(), "");
        return out;
    }

    MenuItem* TreeMenu(const std::string& caption) { return MenuByCaption(&main->PopupTree.Items(), caption); }
    std::string SelectedRowName() const {
        int row = main->ListLinks.SelectedIndex();
        return row < 0 ? "" : main->ListLinks.ItemText(row, 0);
    }
};

// ---- the Add dialog

TEST_F(MainEditTest, AddPutsTheLinkIntoTheFolderChosenInTheDialogsTree) {
    OpenSample();
    ChooseFolder("News");
    const std::vector<std::string> rowsBefore = Rows();
    int result = WhileShown([&] { main->BAdd->Click(); }, [&] {
        EXPECT_EQ(addItem->Caption(), "Add Url");
        EXPECT_EQ(addItem->Height(), 432);
        EXPECT_EQ(addItem->TreeViewAdd.Height(), 248);
        EXPECT_TRUE(addItem->TreeViewAdd.Visible());
        EXPECT_TRUE(addItem->BNewFolder.Visible());
        EXPECT_TRUE(addItem->StayOnTop());
        EXPECT_EQ(addItem->EditDescription.Text(), "");
        EXPECT_EQ(addItem->EditName.Text(), "");
        // A copy of the folders, starting at the current folder.
        EXPECT_EQ(Outline(addItem->TreeViewAdd),
                  (std::vector<std::string>{"Favorites", "Favorites/Art", "Favorites/News", "Favorites/News/Sport"}));
        EXPECT_EQ(addItem->LabelPath.Caption(), "Favorites\\News\\");
        EXPECT_EQ(addItem->TreeViewAdd.Selected().Text(), "News");
        TreeNode root = addItem->TreeViewAdd.Root();
        EXPECT_EQ(root.ImageIndex(), 2);
        EXPECT_EQ(root.FirstChild().ImageIndex(), 0);
        EXPECT_EQ(addItem->TreeViewAdd.Selected().SelectedIndex(), 5);

        ChooseDialogFolder("Art");
        addItem->EditDescription.SetText("Museum");
        addItem->EditName.SetText("http://museum.example/ a, b");
        Click(addItem->BOk);
    });
    EXPECT_EQ(result, mrOk);
    // Appended, not sorted in: the list shows it last.
    EXPECT_EQ(Paths().back(), "Favorites\\Art\\Museum");
    const TLinkRecord* added = Find("Favorites\\Art\\Museum");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetUrl(), "http://museum.example/ a, b");
    EXPECT_EQ(added->GetItemType(), "Url");
    EXPECT_EQ(added->Date >> 25, NowFileDate() >> 25);
    EXPECT_TRUE(main->Store.Modified);
    EXPECT_TRUE(main->ActSave.Enabled());
    EXPECT_EQ(Rows(), rowsBefore);  // still the current folder's entries
    EXPECT_TRUE(prompter.asked.empty());

    // Into the current folder itself: the new entry is listed at once, at the end.
    ChooseFolder("Art");
    result = WhileShown([&] { main->AddClick(); }, [&] {
        EXPECT_EQ(addItem->EditDescription.Text(), "");  // emptied by the add setup
        addItem->EditDescription.SetText("Atelier");
        Click(addItem->BOk);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "Gallery", "Museum", "Atelier"}));
    EXPECT_EQ(Find("Favorites\\Art\\Atelier")->GetUrl(), "");
}

struct OkCase {
    const char* description;
    const char* notice;  // nullptr: accepted
};

TEST_F(MainEditTest, OkRefusesBadDescriptionsWithTheDialogStayingOpenAndBehindItsNotice) {
    OpenSample();
    const OkCase cases[] = {
        {"", "Enter description for this URL !"},
        {"a:b", "a:b\r\nThe above description name is invalid.\r\nPlease do not include special characters : / \\ * \" \" < > ?"},
        {"wh?", "wh?\r\nThe above description name is invalid.\r\nPlease do not include special characters : / \\ * \" \" < > ?"},
        {"Blog", "The Description name you have entered already exist !"},
        {"blog", nullptr},  // the duplicate test is exact
        {"a|b", nullptr},
        {" .leading", nullptr},
    };
    std::vector<bool> onTopWhileAsked;
    prompter.OnAsk = [&] { onTopWhileAsked.push_back(addItem->StayOnTop()); };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.description);
        prompter.asked.clear();
        prompter.answers = {mrOk};
        const int before = main->Store.LinkList.Count();
        main->Store.Modified = false;
        int result = WhileShown([&] { main->AddClick(); }, [&] {
            addItem->EditDescription.SetText(c.description);
            addItem->EditName.SetText("http://x.example/");
            Click(addItem->BOk);
            if (!c.notice) return;
            // Refused: still open, with everything as typed, and back on top.
            EXPECT_TRUE(addItem->Modal());
            EXPECT_EQ(addItem->GetModalResult(), mrNone);
            EXPECT_EQ(addItem->EditDescription.Text(), c.description);
            EXPECT_TRUE(addItem->StayOnTop());
            Click(addItem->BCancel);
        });
        if (c.notice) {
            EXPECT_EQ(result, mrCancel);
            ASSERT_EQ(prompter.asked.size(), 1u);
            EXPECT_EQ(prompter.asked[0].text, c.notice);
            EXPECT_EQ(prompter.asked[0].type, MsgDlgType::Warning);
            EXPECT_EQ(prompter.asked[0].buttons, mbOK);
            EXPECT_TRUE(prompter.asked[0].beep);
            EXPECT_EQ(main->Store.LinkList.Count(), before);
            EXPECT_FALSE(main->Store.Modified);
        } else {
            EXPECT_EQ(result, mrOk);
            EXPECT_TRUE(prompter.asked.empty());
            EXPECT_TRUE(Find(std::string("Favorites\\") + c.description));
        }
    }
    for (bool onTop : onTopWhileAsked) EXPECT_FALSE(onTop);
    EXPECT_EQ(onTopWhileAsked.size(), 4u);

    // Escape and Enter in a field do not close the dialog; the close box does.
    int result = WhileShown([&] { main->AddClick(); }, [&] {
        for (WORD key : {WORD(VK_ESCAPE), WORD(VK_RETURN)}) {
            MSG msg{};
            msg.hwnd = addItem->EditDescription.Handle();
            msg.message = WM_KEYDOWN;
            msg.wParam = key;
            Application::Instance().Dispatch(msg);
            PumpMessages(50);
            EXPECT_EQ(addItem->GetModalResult(), mrNone);
        }
        SendMessageA(addItem->Handle(), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(result, mrCancel);
}

TEST_F(MainEditTest, NewFolderInTheDialogGoesIntoTheCurrentFolderAndStaysAfterCancel) {
    OpenSample();
    ChooseFolder("Art");
    prompter.inputs = {std::string("Cinema")};
    int result = WhileShown([&] { main->AddClick(); }, [&] {
        ChooseDialogFolder("News/Sport");
        Click(addItem->BNewFolder);
        // The current folder wins over the dialog's selection.
        EXPECT_EQ(addItem->FolderPath(), "Favorites\\Art\\");
        EXPECT_EQ(addItem->LastFolderNodeIndex, 1);
        EXPECT_EQ(addItem->TreeViewAdd.Selected().Text(), "Art");
        EXPECT_EQ(Outline(addItem->TreeViewAdd),
                  (std::vector<std::string>{"Favorites", "Favorites/Art", "Favorites/Art/Cinema", "Favorites/News",
                                            "Favorites/News/Sport"}));
        EXPECT_TRUE(addItem->StayOnTop());
        Click(addItem->BCancel);
    });
    EXPECT_EQ(result, mrCancel);
    ASSERT_EQ(prompter.queried.size(), 1u);
    EXPECT_EQ(prompter.queried[0], "New Folder|Folder Name|");
    const TLinkRecord* folder = Find("Favorites\\Art\\Cinema\\");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetItemType(), "Folder");
    EXPECT_EQ(folder->GetUrl(), "");
    EXPECT_TRUE(main->Store.Modified);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "Cinema", "Gallery"}));
    EXPECT_TRUE(Node("Art/Cinema"));
    EXPECT_EQ(addItem->LastFolderNodeIndex, 1);  // kept after the dialog closed

    // The next opening reads the folders again and finds the new one in its place.
    struct Refusal {
        std::optional<std::string> name;
        const char* notice;  // nullptr: nothing is said
    };
    const Refusal refusals[] = {
        {std::string("a/b"), "a/b\r\nThe Folder name you have entered is invalid.\r\n"
                             "Please do not include special characters : / \\ * \" \" < > ?"},
        {std::string("CINEMA"), "The Folder name you have entered already exist !"},
        {std::string(""), nullptr},
        {std::nullopt, nullptr},
    };
    const std::vector<std::string> paths = Paths();
    result = WhileShown([&] { main->AddClick(); }, [&] {
        EXPECT_EQ(Outline(addItem->TreeViewAdd),
                  (std::vector<std::string>{"Favorites", "Favorites/Art", "Favorites/Art/Cinema", "Favorites/News",
                                            "Favorites/News/Sport"}));
        for (const Refusal& r : refusals) {
            prompter.asked.clear();
            prompter.inputs = {r.name};
            prompter.answers = {mrOk};
            Click(addItem->BNewFolder);
            if (r.notice) {
                ASSERT_EQ(prompter.asked.size(), 1u);
                EXPECT_EQ(prompter.asked[0].text, r.notice);
            } else {
                EXPECT_TRUE(prompter.asked.empty());
                prompter.answers.clear();
            }
        }
        Click(addItem->BCancel);
    });
    EXPECT_EQ(Paths(), paths);
}

TEST_F(MainEditTest, DialogTreeIsMadeAsItIsOpenedAndANewFolderShowsOnce) {
    // 20 folders of 50 folders each, sorted by path as the program keeps them.
    OpenFolders(FolderGrid(20, 50, [](int f) { return "Folder " + TwoDigits(f); },
                           [](int g) { return "Sub " + TwoDigits(g); }));
    auto children = [](TreeNode n) {
        std::vector<std::string> texts;
        for (TreeNode c : n.Children()) texts.push_back(c.Text());
        return texts;
    };
    auto sevenInDialog = [&] { return addItem->TreeViewAdd.NodeAtAbsoluteIndex(1 + 7 * 51); };

    ChooseFolder("Folder 07");
    prompter.inputs = {std::string("Zeta")};
    int result = WhileShown([&] { main->AddClick(); }, [&] {
        TreeView& tree = addItem->TreeViewAdd;
        EXPECT_EQ(tree.TotalCount(), 1 + 20 + 20 * 50);
        EXPECT_EQ(tree.Count(), 1 + 20);  // the root and the folders it shows
        EXPECT_EQ(tree.Selected().Text(), "Folder 07");
        // Into the current folder, whose folders have not been made yet.
        Click(addItem->BNewFolder);
        EXPECT_EQ(addItem->LastFolderNodeIndex, 1 + 7 * 51);
        EXPECT_EQ(tree.Selected().Text(), "Folder 07");
        EXPECT_EQ(tree.Count(), 1 + 20 + 51);
        tree.Selected().Expand(false);
        std::vector<std::string> made = children(tree.Selected());
        EXPECT_EQ(made.size(), 51u);
        EXPECT_EQ(std::count(made.begin(), made.end(), "Zeta"), 1);
        EXPECT_EQ(made.back(), "Zeta");
        Click(addItem->BCancel);
    });
    EXPECT_EQ(result, mrCancel);
    std::vector<std::string> shown = children(Node("Folder 07"));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Zeta"), 1);
    EXPECT_EQ(shown.size(), 51u);

    // Opened again deeper down: the new folder comes from the file's records now, once.
    ChooseFolder("Folder 07/Sub 30");
    result = WhileShown([&] { main->AddClick(); }, [&] {
        TreeView& tree = addItem->TreeViewAdd;
        EXPECT_EQ(tree.TotalCount(), 1 + 20 + 20 * 50 + 1);
        EXPECT_EQ(tree.Count(), 1 + 20 + 51);
        EXPECT_EQ(tree.Selected().Text(), "Sub 30");
        EXPECT_EQ(tree.AbsoluteIndex(tree.Selected()), 1 + 7 * 51 + 1 + 30);
        std::vector<std::string> made = children(sevenInDialog());
        EXPECT_EQ(std::count(made.begin(), made.end(), "Zeta"), 1);
        Click(addItem->BCancel);
    });
    EXPECT_EQ(result, mrCancel);
}

TEST_F(MainEditTest, HandOverOpensThePrefilledDialogAndOkAddsToTheCurrentFolder) {
    OpenSample();
    ChooseFolder("News/Sport");
    std::string text = BuildHandOverText({"http://handed.example/", "Handed over"});
    COPYDATASTRUCT cds{0, static_cast<DWORD>(text.size()), text.data()};
    int result = WhileShown(
        [&] {
            SendMessageA(main->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
            PumpMessages(2000, [&] { return !addItem->Visible() && addItem->GetModalResult() != mrNone; });
        },
        [&] {
            EXPECT_EQ(addItem->Caption(), "Add Url");
            EXPECT_TRUE(addItem->StayOnTop());
            EXPECT_EQ(addItem->EditName.Text(), "http://handed.example/");
            EXPECT_EQ(addItem->EditDescription.Text(), "Handed over");
            EXPECT_EQ(addItem->FolderPath(), "Favorites\\News\\Sport\\");
            Click(addItem->BOk);
        });
    EXPECT_EQ(result, mrOk);
    ASSERT_TRUE(Find("Favorites\\News\\Sport\\Handed over"));
    EXPECT_EQ(Find("Favorites\\News\\Sport\\Handed over")->GetUrl(), "http://handed.example/");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "Scores", "Handed over"}));
    EXPECT_TRUE(main->ActSave.Enabled());
}

// Text in any script reaches the fields as the user gives it (typed as characters, pasted as
// Unicode), and OK stores it by the store's text rules: the address whole in its ASCII form,
// the description with what the code page cannot hold left out, but only after the user saw
// which characters go and said so; No goes back to the text as typed, with nothing changed.
TEST_F(MainEditTest, UnicodeFieldsAreStoredByTheTextRulesOnceTheUserAgrees) {
    if (GetACP() != 1252) GTEST_SKIP() << "the texts are written for code page 1252";
    OpenSample();
    const std::wstring typed = L"Beijing \x5317\x4EAC caf\xE9 \x2212 ok";
    const std::wstring address = L"http://\x4F8B\x3048.jp/\x5317\x4EAC?q=\xD83D\xDE00";
    const std::string stored = "Beijing  caf\xE9 - ok";
    const std::string question =
        "These characters of the description cannot be kept in a link file and will be left out:\r\n"
        "U+5317, U+4EAC, U+1F600\r\n\r\nThe description will be:\r\n" + stored + "\r\n\r\nStore the link with this description ?";
    struct Case { int answer; bool stores; } cases[] = {{mrNo, false}, {mrYes, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        prompter.asked.clear();
        prompter.answers = {c.answer};
        main->Store.Modified = false;
        const int before = main->Store.LinkList.Count();
        int result = WhileShown([&] { main->AddClick(); }, [&] {
            ASSERT_TRUE(IsWindowUnicode(addItem->EditDescription.Handle()));
            SetWindowTextW(addItem->EditDescription.Handle(), typed.c_str());
            SendMessageW(addItem->EditDescription.Handle(), EM_SETSEL, typed.size(), typed.size());
            for (wchar_t half : {L'\xD83D', L'\xDE00'}) SendMessageW(addItem->EditDescription.Handle(), WM_CHAR, half, 1);
            ASSERT_TRUE(OpenClipboard(nullptr));
            EmptyClipboard();
            HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (address.size() + 1) * sizeof(wchar_t));
            std::memcpy(GlobalLock(memory), address.c_str(), (address.size() + 1) * sizeof(wchar_t));
            GlobalUnlock(memory);
            SetClipboardData(CF_UNICODETEXT, memory);
            CloseClipboard();
            SendMessageW(addItem->EditName.Handle(), WM_PASTE, 0, 0);
            EXPECT_EQ(addItem->DescriptionText(), Utf16ToUtf8(typed + L"\xD83D\xDE00"));
            EXPECT_EQ(addItem->UrlText(), Utf16ToUtf8(address));
            Click(addItem->BOk);
            if (c.stores) return;
            EXPECT_EQ(addItem->GetModalResult(), mrNone);
            EXPECT_EQ(addItem->DescriptionText(), Utf16ToUtf8(typed + L"\xD83D\xDE00"));
            EXPECT_EQ(addItem->UrlText(), Utf16ToUtf8(address));
            Click(addItem->BCancel);
        });
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].text, question);
        EXPECT_EQ(prompter.asked[0].type, MsgDlgType::Warning);
        EXPECT_EQ(prompter.asked[0].buttons, mbYesNo);
        EXPECT_EQ(result, c.stores ? mrOk : mrCancel);
        EXPECT_EQ(main->Store.Modified, c.stores);
        EXPECT_EQ(main->Store.LinkList.Count(), before + (c.stores ? 1 : 0));
        const TLinkRecord* r = Find("Favorites\\" + stored);
        ASSERT_EQ(r != nullptr, c.stores);
        if (r) {
            EXPECT_EQ(r->GetUrl(), "http://xn--r8jz45g.jp/%E5%8C%97%E4%BA%AC?q=%F0%9F%98%80");
        }
    }
}

// What the text rules refuse, OK refuses with a word and no change: a description with no
// character the code page has, an address whose ASCII form is longer than a record holds. An
// address in another script with a plain description needs no question at all.
TEST_F(MainEditTest, UnicodeTextsTheRecordCannotHoldAreRefused) {
    OpenSample();
    struct Case { std::wstring description, url; const char* notice; const char* storedUrl; } cases[] = {
        {L"\x5317\x4EAC", L"http://x.example/",
         "None of the characters of this description can be kept in a link file (U+5317, U+4EAC).\r\n"
         "Please enter a description in other characters.", nullptr},
        {L"Long", L"http://x.example/" + std::wstring(100, L'\x5317'),
         "The address is too long for a link: in the form a link stores it, it has 917 characters, and a link holds 255.",
         nullptr},
        {L"Plain", L"http://\x4F8B\x3048.jp/", nullptr, "http://xn--r8jz45g.jp/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.description));
        prompter.asked.clear();
        prompter.answers = {mrOk};
        main->Store.Modified = false;
        const int before = main->Store.LinkList.Count();
        int result = WhileShown([&] { main->AddClick(); }, [&] {
            SetWindowTextW(addItem->EditDescription.Handle(), c.description.c_str());
            SetWindowTextW(addItem->EditName.Handle(), c.url.c_str());
            Click(addItem->BOk);
            if (!c.notice) return;
            EXPECT_EQ(addItem->GetModalResult(), mrNone);
            EXPECT_EQ(addItem->UrlText(), Utf16ToUtf8(c.url));
            Click(addItem->BCancel);
        });
        if (c.notice) {
            ASSERT_EQ(prompter.asked.size(), 1u);
            EXPECT_EQ(prompter.asked[0].text, c.notice);
            EXPECT_EQ(result, mrCancel);
            EXPECT_EQ(main->Store.LinkList.Count(), before);
            EXPECT_FALSE(main->Store.Modified);
        } else {
            EXPECT_TRUE(prompter.asked.empty());
            EXPECT_EQ(result, mrOk);
            const TLinkRecord* r = Find("Favorites\\" + Utf16ToUtf8(c.description));
            ASSERT_TRUE(r);
            EXPECT_EQ(r->GetUrl(), c.storedUrl);
        }
    }
}

// A second start hands over what the code page cannot hold as UTF-16; the fields show it whole
// and OK stores it by the text rules. A block in the code page still works as it always did.
TEST_F(MainEditTest, AUnicodeHandOverFillsTheFieldsWhole) {
    OpenSample();
    const std::wstring text = BuildUnicodeHandOverText({L"http://\x4F8B\x3048.jp/\x5317", L"Caf\xE9 \x6771\x4EAC"});
    COPYDATASTRUCT cds{HandOverUnicode, static_cast<DWORD>(text.size() * sizeof(wchar_t)), const_cast<wchar_t*>(text.data())};
    prompter.answers = {mrYes};
    int result = WhileShown(
        [&] {
            SendMessageA(main->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
            PumpMessages(2000, [&] { return !addItem->Visible() && addItem->GetModalResult() != mrNone; });
        },
        [&] {
            EXPECT_EQ(addItem->UrlText(), u8"http://例え.jp/北");
            EXPECT_EQ(addItem->DescriptionText(), u8"Café 東京");
            Click(addItem->BOk);
        });
    EXPECT_EQ(result, mrOk);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_NE(prompter.asked[0].text.find("U+6771, U+4EAC"), std::string::npos) << prompter.asked[0].text;
    const TLinkRecord* r = Find("Favorites\\Caf\xE9 ");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetUrl(), "http://xn--r8jz45g.jp/%E5%8C%97");
    // Unterminated within the block, or an odd byte short of the zero: not taken.
    for (DWORD size : {static_cast<DWORD>((text.size() - 1) * sizeof(wchar_t)), static_cast<DWORD>(text.size() * 2 - 1)}) {
        COPYDATASTRUCT cut{HandOverUnicode, size, const_cast<wchar_t*>(text.data())};
        EXPECT_FALSE(ParseHandOver(&cut)) << size;
    }
}

TEST_F(MainEditTest, DialogLayoutFollowsItsModeAndItsSize) {
    OpenSample();
    auto limits = [&] {
        MINMAXINFO mm{};
        mm.ptMaxTrackSize = {5000, 5000};
        SendMessageA(addItem->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
        return mm;
    };
    // Every shown control lies whole inside the dialog, and none covers another.
    auto expectNothingCutOff = [&] {
        RECT client = addItem->ClientRect();
        std::vector<RECT> shown;
        for (Control* c : addItem->Children()) {
            if (!c->Visible()) continue;
            RECT r = c->Bounds();
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                << c->Caption() << " " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
            for (const RECT& o : shown) {
                RECT both;
                EXPECT_FALSE(IntersectRect(&both, &r, &o)) << c->Caption();
            }
            shown.push_back(r);
        }
    };
    addItem->SetupAdd();
    EXPECT_EQ(limits().ptMinTrackSize.x, 448);
    EXPECT_EQ(limits().ptMinTrackSize.y, 432);
    EXPECT_EQ(limits().ptMaxTrackSize.y, 5000);
    expectNothingCutOff();
    std::vector<RECT> before;
    for (Control* c : addItem->Children()) before.push_back(c->Bounds());
    RECT frame = addItem->Bounds();
    addItem->SetBounds(frame.left, frame.top, frame.right - frame.left + 100, frame.bottom - frame.top + 60);
    // Stretched: the fields to the right, the tree both ways; moved: what sits at those edges.
    struct Moved {
        Control* control;
        int dLeft, dTop, dWidth, dHeight;
    };
    const Moved moved[] = {
        {&addItem->EditDescription, 0, 0, 100, 0}, {&addItem->BCaptureTitle, 100, 0, 0, 0},
        {&addItem->EditName, 0, 0, 100, 0},        {&addItem->BCaptureURL, 100, 0, 0, 0},
        {&addItem->LabelPath, 0, 0, 0, 0},         {&addItem->TreeViewAdd, 0, 0, 100, 60},
        {&addItem->BOk, 0, 60, 0, 0},              {&addItem->BCancel, 0, 60, 0, 0},
        {&addItem->BNewFolder, 100, 60, 0, 0},
    };
    for (const Moved& m : moved) {
        const auto& children = addItem->Children();
        RECT was = before[std::find(children.begin(), children.end(), m.control) - children.begin()];
        RECT now = m.control->Bounds();
        SCOPED_TRACE(m.control->Caption());
        EXPECT_EQ(now.left - was.left, m.dLeft);
        EXPECT_EQ(now.top - was.top, m.dTop);
        EXPECT_EQ((now.right - now.left) - (was.right - was.left), m.dWidth);
        EXPECT_EQ((now.bottom - now.top) - (was.bottom - was.top), m.dHeight);
    }
    expectNothingCutOff();

    addItem->SetupEdit("Favorites\\", "Blog", "http://blog.example/");
    EXPECT_EQ(addItem->Height(), 158);
    EXPECT_EQ(limits().ptMinTrackSize.y, 158);
    EXPECT_EQ(limits().ptMaxTrackSize.y, 158);
    expectNothingCutOff();
    addItem->SetupAdd();
    EXPECT_EQ(addItem->TreeViewAdd.Height(), 248);
    expectNothingCutOff();

    // The capture buttons carry their hints and take what the browser's reply holds.
    EXPECT_EQ(addItem->BCaptureURL.Hint(), "Capture url from active browser window");
    EXPECT_EQ(addItem->BCaptureTitle.Hint(), "Capture url title from active browser window");
    struct CaptureCase {
        std::vector<std::string> reply;
        const char* url;
        const char* description;
    };
    const CaptureCase captures[] = {
        {{}, "typed url", "typed description"},
        {{"http://page.example/"}, "http://page.example/", "typed description"},
        {{"http://page.example/", "Page, \"quoted\""}, "http://page.example/", "Page, \"quoted\""},
    };
    for (const CaptureCase& c : captures) {
        addItem->EditName.SetText("typed url");
        addItem->EditDescription.SetText("typed description");
        addItem->Context.CaptureBrowserPage = [&] { return c.reply; };
        Click(addItem->BCaptureURL);
        Click(addItem->BCaptureTitle);
        EXPECT_EQ(addItem->EditName.Text(), c.url);
        EXPECT_EQ(addItem->EditDescription.Text(), c.description);
    }
}

TEST_F(MainEditTest, LongCapturesAreCutInTheFieldsSoThatWhatShowsIsWhatIsStored) {
    OpenSample();
    const std::string title(300, 't'), address = "http://long.example/" + std::string(300, 'a');
    // The description shares the record's 255 characters of path with "Favorites\\".
    const std::string shownTitle = title.substr(0, 245), shownAddress = address.substr(0, 255);
    auto capture = [&] {
        addItem->Context.CaptureBrowserPage = [&] { return std::vector<std::string>{address, title}; };
        Click(addItem->BCaptureURL);
        Click(addItem->BCaptureTitle);
        EXPECT_EQ(addItem->EditDescription.Text(), shownTitle);
        EXPECT_EQ(addItem->EditName.Text(), shownAddress);
    };
    int result = WhileShown([&] { main->AddClick(); }, [&] {
        capture();
        // Pasted text stops at the same place.
        SendMessageA(addItem->EditName.Handle(), EM_SETSEL, 0, -1);
        SendMessageA(addItem->EditName.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(address.c_str()));
        EXPECT_EQ(addItem->EditName.Text(), shownAddress);
        Click(addItem->BOk);
    });
    EXPECT_EQ(result, mrOk);
    const TLinkRecord* added = Find("Favorites\\" + shownTitle);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetUrl(), shownAddress);

    // In a deeper folder the whole description does not fit: refused, not cut.
    ChooseFolder("News/Sport");
    prompter.answers = {mrOk};
    const int before = main->Store.LinkList.Count();
    result = WhileShown([&] { main->AddClick(); }, [&] {
        capture();
        Click(addItem->BOk);
        EXPECT_EQ(addItem->GetModalResult(), mrNone);
        EXPECT_EQ(addItem->EditDescription.Text(), shownTitle);
        Click(addItem->BCancel);
    });
    EXPECT_EQ(result, mrCancel);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "The description is too long for this folder !");
    EXPECT_EQ(main->Store.LinkList.Count(), before);
}

// ---- the dialog at the keyboard

TEST_F(MainEditTest, TabGoesThroughBothFieldsBeforeTheCaptureButtons) {
    OpenSample();
    const std::vector<std::pair<Control*, const char*>> names = {
        {&addItem->EditDescription, "description"}, {&addItem->EditName, "url"},
        {&addItem->BCaptureTitle, "capture title"}, {&addItem->BCaptureURL, "capture url"},
        {&addItem->TreeViewAdd, "tree"},            {&addItem->BOk, "ok"},
        {&addItem->BCancel, "cancel"},              {&addItem->BNewFolder, "new folder"},
    };
    auto nameOf = [&](HWND hwnd) -> std::string {
        for (const auto& [control, name] : names)
            if (control->Handle() == hwnd) return name;
        return "elsewhere";
    };
    // Tab moves as the dialog's own navigation says; asked of the dialog rather than read from the
    // keyboard focus, which a window of another program shown meanwhile can take.
    std::vector<std::string> reached;
    WhileShown([&] { main->AddClick(); }, [&] {
        HWND at = addItem->EditDescription.Handle();
        if (GetActiveWindow() == addItem->Handle()) EXPECT_EQ(GetFocus(), at) << "the dialog starts in the description";
        for (size_t i = 0; i <= names.size(); ++i) {
            reached.push_back(nameOf(at));
            at = GetNextDlgTabItem(addItem->Handle(), at, FALSE);
        }
        // An address typed after one Tab from the description goes into the address field.
        HWND next = GetNextDlgTabItem(addItem->Handle(), addItem->EditDescription.Handle(), FALSE);
        for (char ch : std::string("http://typed.example/")) SendMessageA(next, WM_CHAR, ch, 0);
        EXPECT_EQ(addItem->EditName.Text(), "http://typed.example/");
        Click(addItem->BCancel);
    });
    std::vector<std::string> want;
    for (const auto& entry : names) want.push_back(entry.second);
    want.push_back("description");  // and round again
    EXPECT_EQ(reached, want);
}

TEST_F(MainEditTest, TypingAtOnceInTheEditDialogReplacesTheDescription) {
    OpenSample();
    ChooseRow("Blog");
    WhileShown([&] { PressKey(main->ListLinks.Handle(), VK_F4, false); }, [&] {
        // The dialog starts in the description with its text selected whole. The keyboard focus
        // is read only while the dialog is active: a window of another program can take it.
        HWND first = addItem->EditDescription.Handle();
        if (GetActiveWindow() == addItem->Handle()) EXPECT_EQ(GetFocus(), first);
        DWORD from = 0, to = 0;
        SendMessageA(first, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        EXPECT_EQ(from, 0u);
        EXPECT_EQ(to, addItem->EditDescription.Text().size());
        for (char ch : std::string("Weblog")) SendMessageA(first, WM_CHAR, ch, 0);
        EXPECT_EQ(addItem->EditDescription.Text(), "Weblog");
        Click(addItem->BCancel);
    });
}

// ---- Edit

struct EditCase {
    bool classic;
    const char* row;
    const char* description;
    const char* oldPath;
    const char* newPath;  // nullptr: refused with the taken notice
};

TEST_F(MainEditTest, EditRewritesTheLinkInItsOwnFolder) {
    OpenSample();
    const EditCase cases[] = {
        {false, "Blog", "Weblog", "Favorites\\Blog", "Favorites\\Weblog"},
        // Classic style lists links of other folders: the link is changed where it lies.
        {true, "Scores", "Results", "Favorites\\News\\Sport\\Scores", "Favorites\\News\\Sport\\Results"},
        // Another link's description would make two links that cannot be told apart.
        {false, "Search", "Archive site", "Favorites\\Search", nullptr},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.row);
        Command(c.classic ? main->MClassic : main->MExplorer);
        ChooseRow(c.row);
        const TLinkRecord before = *Find(c.oldPath);
        prompter.asked.clear();
        prompter.answers = {mrOk};
        main->Store.Modified = false;
        int result = WhileShown([&] { PressKey(main->ListLinks.Handle(), VK_F4, false); }, [&] {
            EXPECT_EQ(addItem->Caption(), "Edit Url");
            EXPECT_EQ(addItem->Height(), 158);
            EXPECT_FALSE(addItem->TreeViewAdd.Visible());
            EXPECT_FALSE(addItem->BNewFolder.Visible());
            EXPECT_FALSE(addItem->LabelPath.Visible());
            EXPECT_TRUE(addItem->EditMode);
            EXPECT_EQ(addItem->EditDescription.Text(), c.row);
            EXPECT_EQ(addItem->EditName.Text(), std::string(before.GetUrl()));
            addItem->EditDescription.SetText(c.description);
            addItem->EditName.SetText("http://changed.example/");
            Click(addItem->BOk);
            if (!c.newPath) Click(addItem->BCancel);
        });
        if (!c.newPath) {
            EXPECT_EQ(result, mrCancel);
            ASSERT_EQ(prompter.asked.size(), 1u);
            EXPECT_EQ(prompter.asked[0].text, "The Description name you have entered already exist !");
            EXPECT_EQ(Find(c.oldPath)->GetUrl(), before.GetUrl());
            EXPECT_FALSE(main->Store.Modified);
            continue;
        }
        EXPECT_EQ(result, mrOk);
        EXPECT_FALSE(Find(c.oldPath));
        const TLinkRecord* changed = Find(c.newPath);
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->GetUrl(), "http://changed.example/");
        EXPECT_EQ(changed->GetItemType(), "Url");
        EXPECT_NE(changed->Date, before.Date);
        EXPECT_EQ(main->Store.LinkList.Count(), 9);
        EXPECT_TRUE(main->Store.Modified);
        EXPECT_FALSE(addItem->EditMode);
        EXPECT_EQ(SelectedRowName(), c.description);
        // Sorted again: the list stays in path order.
        std::vector<std::string> paths = Paths();
        for (size_t i = 1; i < paths.size(); ++i)
            EXPECT_LE(CompareRecordPaths(main->Store.LinkList[i - 1], main->Store.LinkList[i]), 0);
    }
    // Without a selected entry the link cannot be edited.
    Command(main->MExplorer);
    ChooseRow("Weblog");
    main->ListLinks.SetSelected(-1, false);
    prompter.asked.clear();
    prompter.answers = {mrOk};
    EXPECT_EQ(WhileShown([&] { main->EditClick(); }, [] {}), -1);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "Incorrect selection !");
    EXPECT_EQ(prompter.asked[0].type, MsgDlgType::Error);
}

TEST_F(MainEditTest, EditingAFindResultLeavesThePathLineOnTheFolderListed) {
    OpenSample();
    Focus(main->EditFind);
    main->EditFind.SetText("paper");
    ChooseRow("Daily paper");
    EXPECT_EQ(main->TPath.Caption(), " Favorites\\News\\");
    int result = WhileShown([&] { main->EditClick(); }, [&] {
        addItem->EditName.SetText("http://paper.example/");
        Click(addItem->BOk);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(Find("Favorites\\News\\Daily paper")->GetUrl(), "http://paper.example/");
    EXPECT_EQ(main->TPath.Caption(), " " + main->Store.CurrentFolder());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Art", "News", "Archive site", "Blog", "Search"}));
    main->Store.Modified = false;
}

TEST_F(MainEditTest, EditOnAFolderRenamesItInTheStoreTheTreeAndTheList) {
    OpenSample();
    ChooseFolder("News");
    ChooseRow("Sport");
    prompter.inputs = {std::string("SPORT"), std::nullopt, std::string("Games")};
    for (int i = 0; i < 2; ++i) {  // unchanged but for case, then cancelled: nothing happens
        PressKey(main->ListLinks.Handle(), 'E', true);
        EXPECT_TRUE(Find("Favorites\\News\\Sport\\"));
        EXPECT_FALSE(main->Store.Modified);
    }
    main->BEdit->Click();
    ASSERT_EQ(prompter.queried.size(), 3u);
    EXPECT_EQ(prompter.queried[2], "Rename folder|New folder name|Sport");
    EXPECT_TRUE(Find("Favorites\\News\\Games\\"));
    EXPECT_TRUE(Find("Favorites\\News\\Games\\Scores"));
    EXPECT_FALSE(Find("Favorites\\News\\Sport\\"));
    EXPECT_TRUE(main->Store.Modified);
    EXPECT_TRUE(Node("News/Games"));
    EXPECT_FALSE(Node("News/Sport"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "Games", "Daily paper"}));
    EXPECT_EQ(SelectedRowName(), "Games");

    // A name that would make a path below longer than a record holds is refused; nothing is cut.
    const std::vector<std::string> before = Paths();
    prompter.inputs = {std::string(240, 'n')};
    prompter.answers = {mrOk};
    main->BEdit->Click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text,
              "Cannot rename: the path of 'Favorites\\News\\Games\\Scores' would be longer than 255 characters !");
    EXPECT_EQ(Paths(), before);
    EXPECT_TRUE(Node("News/Games"));
}

// ---- New Folder

TEST_F(MainEditTest, NewFolderFromEveryEntryPointGoesIntoTheCurrentFolder) {
    OpenSample();
    ChooseFolder("News");
    struct EntryPoint {
        const char* name;
        std::function<void()> run;
    };
    const EntryPoint points[] = {
        {"F7 list", [&] { Focus(main->ListLinks); PressKey(main->ListLinks.Handle(), VK_F7, false); }},
        {"F7 tree", [&] { Focus(main->TreeLinks); PressKey(main->TreeLinks.Handle(), VK_F7, false); }},
        {"F7 find", [&] { Focus(main->EditFind); PressKey(main->EditFind.Handle(), VK_F7, false); }},
        {"list menu", [&] { Command(ListMenu("New Folder")); }},
        {"tree menu", [&] { Command(TreeMenu("New Folder")); }},
    };
    for (const EntryPoint& p : points) {
        SCOPED_TRACE(p.name);
        prompter.queried.clear();
        prompter.inputs = {std::string(p.name)};
        p.run();
        ASSERT_EQ(prompter.queried.size(), 1u);
        EXPECT_EQ(prompter.queried[0], "New Folder|Folder Name|");
        EXPECT_TRUE(Find("Favorites\\News\\" + std::string(p.name) + "\\"));
        EXPECT_TRUE(Node("News/" + std::string(p.name)));
        EXPECT_TRUE(Node("News").Expanded());
        EXPECT_NE(RowOf(p.name), -1);
        EXPECT_EQ(SelectedRowName(), p.name);
    }
    std::vector<std::string> children;
    for (TreeNode c : Node("News").Children()) children.push_back(c.Text());
    EXPECT_EQ(children, (std::vector<std::string>{"F7 find", "F7 list", "F7 tree", "list menu", "Sport", "tree menu"}));

    // A refused name changes nothing.
    const std::vector<std::string> paths = Paths();
    prompter.inputs = {std::string(".hidden"), std::string("sport")};
    prompter.answers = {mrOk, mrOk};
    prompter.asked.clear();
    main->NewFolderClick();
    main->NewFolderClick();
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].text, "The Folder name you have entered already exist !");
    EXPECT_EQ(Paths(), paths);
}

// ---- Delete

TEST_F(MainEditTest, DeleteInTheListAsksOnceRefreshesAndKeepsThePlace) {
    OpenSample();
    Focus(main->ListLinks);
    SelectRow(RowOf("News"));
    main->ListLinks.SetSelected(RowOf("Blog"), true);
    main->CurrentItemIndex = RowOf("Blog");
    main->UpdateCommandStates();
    prompter.answers = {mrNo};
    PressKey(main->ListLinks.Handle(), 'X', true);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "Are you sure you want to delete the selected items ?");
    EXPECT_EQ(main->Store.LinkList.Count(), 9);

    prompter.answers = {mrYes};
    main->BCut->Click();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"Favorites\\Archive site", "Favorites\\Art\\",
                                                 "Favorites\\Art\\Gallery", "Favorites\\Search"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Art", "Archive site", "Search"}));
    EXPECT_FALSE(Node("News"));
    EXPECT_EQ(main->TreeLinks.Count(), 2);
    EXPECT_EQ(main->CurrentItemIndex, 2);
    EXPECT_EQ(SelectedRowName(), "Search");
    EXPECT_TRUE(main->Store.Modified);

    // The last entry of a folder: only ".." is left, and Delete is disabled.
    ChooseFolder("Art");
    ChooseRow("Gallery");
    prompter.answers = {mrYes};
    Command(MenuByCaption(main->MEdit, "&Delete"));
    EXPECT_EQ(prompter.asked.back().text, "Are you sure you want to delete the item 'Gallery' ?");
    EXPECT_EQ(Rows(), (std::vector<std::string>{".."}));
    EXPECT_FALSE(main->ActDelete.Enabled());
}

TEST_F(MainEditTest, DeleteInTheTreeRemovesTheFolderAndShowsTheRoot) {
    OpenSample();
    ChooseFolder("News");
    prompter.answers = {mrNo, mrYes};
    PressKey(main->TreeLinks.Handle(), 'X', true);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "Are you sure you want to delete the folder 'News' and all its contents ?");
    EXPECT_TRUE(Node("News"));
    Command(main->MTreeDelete);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"Favorites\\Archive site", "Favorites\\Art\\",
                                                 "Favorites\\Art\\Gallery", "Favorites\\Blog", "Favorites\\Search"}));
    EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\");
    EXPECT_EQ(main->TPath.Caption(), " Favorites\\");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Art", "Archive site", "Blog", "Search"}));
    EXPECT_TRUE(main->TreeLinks.Root().Selected());
    EXPECT_FALSE(Node("News"));

    // The root is never deleted, not even by its key.
    ChooseFolder("");
    PressKey(main->TreeLinks.Handle(), 'X', true);
    EXPECT_EQ(prompter.asked.size(), 2u);
    EXPECT_FALSE(main->MTreeDelete->Enabled());
}

// ---- Copy and Paste

TEST_F(MainEditTest, CopyAndPasteIntoAnotherFolder) {
    OpenSample();
    ChooseFolder("News");
    EXPECT_FALSE(main->ActPaste.Enabled());
    ChooseRow("Sport");
    main->ListLinks.SetSelected(RowOf("Daily paper"), true);
    PressKey(main->ListLinks.Handle(), 'C', true);
    EXPECT_TRUE(main->ActPaste.Enabled());
    EXPECT_TRUE(main->BPaste->Enabled());
    EXPECT_EQ(main->Store.CopyNames, (std::vector<std::string>{"Sport=Folder", "Daily paper=Url"}));

    prompter.answers = {mrOk};
    PressKey(main->ListLinks.Handle(), 'V', true);  // into the folder it came from
    EXPECT_EQ(prompter.asked.back().text, "Cannot move: the destination folder is the same as the source folder !");

    ChooseFolder("Art");
    Focus(main->ListLinks);
    main->BPaste->Click();
    for (const char* p : {"Favorites\\Art\\Sport\\", "Favorites\\Art\\Sport\\Scores", "Favorites\\Art\\Daily paper"})
        ASSERT_TRUE(Find(p)) << p;
    EXPECT_EQ(Find("Favorites\\Art\\Daily paper")->Date, Find("Favorites\\News\\Daily paper")->Date);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "Sport", "Daily paper", "Gallery"}));
    EXPECT_TRUE(Node("Art/Sport"));
    EXPECT_EQ(SelectedRowName(), "..");
    EXPECT_TRUE(main->Store.Modified);
    EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\Art\\");
}

// ---- in-place rename in the tree

TEST_F(MainEditTest, TreeLabelEditingRenamesTheCurrentFolder) {
    OpenSample();
    ChooseFolder("News");
    struct RenameCase {
        const char* typed;
        bool cancel;           // Escape
        const char* node;      // the node's text afterwards
        const char* notice;    // nullptr: none
    };
    const std::string tooLong(240, 'n');  // "Favorites\" + it + "\Sport\Scores" passes 255
    const RenameCase cases[] = {
        {tooLong.c_str(), false, "News",
         "Cannot rename: the path of 'Favorites\\News\\Sport\\Scores' would be longer than 255 characters !"},
        {"Art", false, "News", "The Folder name you have entered already exist !"},
        {"Whatever", true, "News", nullptr},
        {" Press ", false, "Press", nullptr},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.asked.clear();
        prompter.answers = {mrOk};
        Focus(main->TreeLinks);
        PressKey(main->TreeLinks.Handle(), VK_F4, false);
        HWND editor = reinterpret_cast<HWND>(SendMessageA(main->TreeLinks.Handle(), TVM_GETEDITCONTROL, 0, 0));
        ASSERT_TRUE(editor);
        // The editor keeps its keys: Ctrl+X cuts text there instead of deleting the folder.
        PressKey(editor, 'X', true);
        SetWindowTextA(editor, c.typed);
        SendMessageA(main->TreeLinks.Handle(), TVM_ENDEDITLABELNOW, c.cancel, 0);
        EXPECT_EQ(main->TreeLinks.Selected().Text(), c.node);
        if (c.notice) {
            ASSERT_EQ(prompter.asked.size(), 1u);
            EXPECT_EQ(prompter.asked[0].text, c.notice);
        } else {
            EXPECT_TRUE(prompter.asked.empty());
        }
    }
    EXPECT_TRUE(Find("Favorites\\Press\\Sport\\Scores"));
    EXPECT_FALSE(Find("Favorites\\News\\"));
    EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\Press\\");
    EXPECT_EQ(main->TPath.Caption(), " Favorites\\Press\\");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "Sport", "Daily paper"}));
    std::vector<std::string> top;
    for (TreeNode c : main->TreeLinks.Root().Children()) top.push_back(c.Text());
    EXPECT_EQ(top, (std::vector<std::string>{"Art", "Press"}));
}

// ---- opening entries and the address commands

TEST_F(MainEditTest, EnterAndDoubleClickOpenFoldersAndLinks) {
    OpenSample();
    std::vector<std::string> browsed;
    main->OpenInBrowser = [&](const std::string& url) { browsed.push_back(url); };
    auto doubleClick = [&] { DoubleClickList(); };
    auto enter = [&] { PressKey(main->ListLinks.Handle(), VK_RETURN, false); };

    ChooseRow("News");
    enter();
    EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\News\\");
    EXPECT_EQ(main->TPath.Caption(), " Favorites\\News\\");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"..", "Sport", "Daily paper"}));
    EXPECT_EQ(SelectedRowName(), "..");
    enter();  // ".." one level below the root: back, with the folder left selected
    EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\");
    EXPECT_EQ(SelectedRowName(), "News");

    ChooseRow("Art");
    doubleClick();
    EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\Art\\");
    EXPECT_EQ(main->TreeLinks.Selected().Text(), "Art");

    ChooseRow("Gallery");
    doubleClick();
    enter();
    EXPECT_EQ(browsed, (std::vector<std::string>{"http://gallery.example/", "http://gallery.example/"}));

    // With the preview shown the preview shows it, never the external browser.
    Command(main->MPreview);
    ChooseRow("Gallery");
    doubleClick();
    enter();
    EXPECT_EQ(browsed.size(), 2u);
    EXPECT_EQ(main->Store.CurrentFolder(), "Favorites\\Art\\");
}

TEST_F(MainEditTest, AddressCommandsActOnTheCurrentLink) {
    OpenSample();
    std::vector<std::string> calls;
    main->OpenInBrowser = [&](const std::string& url) { calls.push_back("new " + url); };
    main->OpenInActiveWindow = [&](HWND owner, const std::string& url) {
        calls.push_back((owner == main->Handle() ? "active " : "other ") + url);
    };
    ChooseRow("Blog");
    PressKey(main->ListLinks.Handle(), 'U', true);
    EXPECT_EQ(GetClipboardText(), "http://blog.example/");
    Command(ListMenu("Browse in new window"));
    Command(ListMenu("Browse in active window"));
    EXPECT_EQ(calls, (std::vector<std::string>{"new http://blog.example/", "active http://blog.example/"}));

    // On a folder they are disabled and do nothing.
    ChooseRow("Art");
    SetClipboardText("kept");
    PressKey(main->ListLinks.Handle(), 'U', true);
    Command(ListMenu("Browse in new window"));
    EXPECT_EQ(GetClipboardText(), "kept");
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(Grayed(ListMenu("Copy URL")));

    // Select All and Refresh.
    PressKey(main->ListLinks.Handle(), 'A', true);
    EXPECT_EQ(main->ListLinks.SelCount(), 5);
    main->Store.LinkList.Add("Favorites\\Zeta", "http://zeta.example/", 0, UrlType);
    main->BRefresh->Click();
    EXPECT_EQ(Rows().back(), "Zeta");
}

}  // namespace
