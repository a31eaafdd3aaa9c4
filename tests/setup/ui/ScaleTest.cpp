// setup's pages in the system's message font: every dialog template of setup.exe rewritten to
// the font still makes every control of the page, and the page draws in that font.
#include "Scale.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

INT_PTR CALLBACK NoPage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

BOOL CALLBACK CollectTemplate(HMODULE, LPCSTR, LPSTR name, LONG_PTR list)
{
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<WORD>*>(list)->push_back(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

std::set<int> ControlIds(HWND dialog)
{
    std::set<int> ids;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        ids.insert(GetDlgCtrlID(c));
    return ids;
}

std::wstring FontFace(HWND window)
{
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf.lfFaceName;
}

TEST(PageFont, EveryTemplateOfSetupRewrittenToTheMessageFontKeepsItsControls)
{
    HMODULE setup = LoadLibraryExA(SETUP_EXE_PATH, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(setup, nullptr) << SETUP_EXE_PATH;
    std::vector<WORD> ids;
    EnumResourceNamesA(setup, RT_DIALOG, &CollectTemplate, reinterpret_cast<LONG_PTR>(&ids));
    EXPECT_GE(ids.size(), 12u) << "the pages, the choosers and the questions";
    MessageFontSpec font = SystemMessageFont(96);
    ASSERT_FALSE(font.face.empty());
    for (WORD id : ids) {
        HRSRC found = FindResourceA(setup, MAKEINTRESOURCEA(id), RT_DIALOG);
        ASSERT_NE(found, nullptr) << id;
        const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(setup, found)));
        const DWORD size = SizeofResource(setup, found);
        const std::vector<BYTE> rewritten = WithFont(data, size, font);
        // Created from this program's module: the templates name only system classes.
        HWND original = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<const DLGTEMPLATE*>(data),
                                                   nullptr, &NoPage, 0);
        HWND page = CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                               reinterpret_cast<const DLGTEMPLATE*>(rewritten.data()), nullptr, &NoPage, 0);
        ASSERT_NE(original, nullptr) << id;
        ASSERT_NE(page, nullptr) << "template " << id << " no longer makes a dialog";
        EXPECT_EQ(ControlIds(page), ControlIds(original)) << id;
        EXPECT_EQ(FontFace(page), font.face) << id;
        char a[256] = "", b[256] = "";
        GetWindowTextA(original, a, sizeof a);
        GetWindowTextA(page, b, sizeof b);
        EXPECT_STREQ(a, b) << "the caption before the font stays " << id;
        DestroyWindow(page);
        DestroyWindow(original);
    }
    FreeLibrary(setup);
}

TEST(PageFont, TheMessageFontGrowsWithTheScaleAndATemplateWithoutFontStaysAsItIs)
{
    const MessageFontSpec at96 = SystemMessageFont(96), at192 = SystemMessageFont(192);
    EXPECT_EQ(at96.face, at192.face);
    // Points are the same at every scale: the dialog manager turns them into pixels at the DPI.
    EXPECT_NEAR(at192.points, at96.points, 1);
    EXPECT_GE(at96.points, 7);
    struct {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } bare{{WS_POPUP, 0, 0, 0, 0, 100, 50}, 0, 0, 0};
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&bare);
    EXPECT_EQ(WithFont(bytes, sizeof bare, at96), std::vector<BYTE>(bytes, bytes + sizeof bare));
    EXPECT_EQ(WithFont(bytes, 10, at96).size(), 10u) << "a cut template is left alone";
}

}  // namespace
