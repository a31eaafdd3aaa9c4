// Screenshot helper: finds the running Korvane main window and drives it as a user would.
//   ViewDriver <menu letter> <item letter>   runs a menu command by its keys, e.g. "v l" for
//                                            View > List (the underlined letters)
//   ViewDriver <menu letter>                 opens that menu and leaves it open
//   ViewDriver key <END|HOME|DOWN|F4|F7>     a key pressed in the link list
//   ViewDriver popup                         opens the link list's pop-up menu
//   ViewDriver treepopup                     right-clicks the tree's second node, as the mouse does
//   ViewDriver cancel                        closes an open menu
//   ViewDriver minimize | restore            the window's system commands, as its caption buttons
//   ViewDriver size <width> <height>         resizes the window, as a drag of its frame does
//   ViewDriver findkeys <text>               Ctrl+F, then pastes text into the find box with
//                                            Ctrl+V and selects it with Ctrl+A, pressed as keys
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

struct ChildOfClass {
    const char* className;
    HWND found;
};

BOOL CALLBACK FindChild(HWND w, LPARAM param) {
    auto* search = reinterpret_cast<ChildOfClass*>(param);
    char cls[32];
    GetClassNameA(w, cls, sizeof cls);
    if (std::strcmp(cls, search->className) != 0) return TRUE;
    search->found = w;
    return FALSE;
}

HWND Child(HWND parent, const char* className) {
    ChildOfClass search{className, nullptr};
    EnumChildWindows(parent, FindChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int KeyCode(const char* name) {
    const struct {
        const char* name;
        int vk;
    } keys[] = {{"END", VK_END}, {"HOME", VK_HOME}, {"DOWN", VK_DOWN}, {"F4", VK_F4}, {"F7", VK_F7}};
    for (const auto& k : keys)
        if (std::strcmp(k.name, name) == 0) return k.vk;
    return 0;
}

// Presses a key (with Ctrl when ctrl) as the keyboard does, into the focused window.
void Press(WORD vk, bool ctrl) {
    INPUT in[4] = {};
    int n = 0;
    auto key = [&](WORD k, bool up) {
        in[n].type = INPUT_KEYBOARD;
        in[n].ki.wVk = k;
        in[n].ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        ++n;
    };
    if (ctrl) key(VK_CONTROL, false);
    key(vk, false);
    key(vk, true);
    if (ctrl) key(VK_CONTROL, true);
    SendInput(n, in, sizeof(INPUT));
    Sleep(300);
}

void SetClipboard(const char* text) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    size_t size = std::strlen(text) + 1;
    if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size)) {
        std::memcpy(GlobalLock(mem), text, size);
        GlobalUnlock(mem);
        SetClipboardData(CF_TEXT, mem);
    }
    CloseClipboard();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: ViewDriver <menu letter> [<item letter>] | key <name> | popup | cancel | "
                             "treepopup | minimize | restore | size <width> <height>\n");
        return 2;
    }
    HWND main = nullptr;
    for (int i = 0; i < 100 && !main; ++i, Sleep(100)) main = FindWindowA("TFMainKvKorvane", nullptr);
    if (!main) {
        std::fprintf(stderr, "no Korvane window\n");
        return 1;
    }
    HWND list = Child(main, "SysListView32");
    HWND tree = Child(main, "SysTreeView32");
    const bool named = std::strlen(argv[1]) > 1;
    if (named && std::strcmp(argv[1], "key") == 0 && argc == 3 && list && KeyCode(argv[2])) {
        PostMessageA(list, WM_KEYDOWN, KeyCode(argv[2]), 0);
        PostMessageA(list, WM_KEYUP, KeyCode(argv[2]), 0xC0000000);
    } else if (named && std::strcmp(argv[1], "popup") == 0 && list) {
        // Posted: the menu runs its own loop until it is closed.
        PostMessageA(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
    } else if (named && std::strcmp(argv[1], "treepopup") == 0 && tree) {
        // The tree reports the click with the pointer's place: the pointer goes there first.
        // The second row (the root's first child), by the tree's row height and indent; no
        // pointer can be handed to another process's tree.
        int row = static_cast<int>(SendMessageA(tree, TVM_GETITEMHEIGHT, 0, 0));
        int indent = static_cast<int>(SendMessageA(tree, TVM_GETINDENT, 0, 0));
        POINT at{2 * indent + 20, row + row / 2}, screen = at;
        ClientToScreen(tree, &screen);
        SetCursorPos(screen.x, screen.y);
        PostMessageA(tree, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
        PostMessageA(tree, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    } else if (named && std::strcmp(argv[1], "cancel") == 0) {
        for (HWND w : {list, tree, main})
            if (w) PostMessageA(w, WM_CANCELMODE, 0, 0);
    } else if (named && (std::strcmp(argv[1], "minimize") == 0 || std::strcmp(argv[1], "restore") == 0)) {
        PostMessageA(main, WM_SYSCOMMAND, argv[1][0] == 'm' ? SC_MINIMIZE : SC_RESTORE, 0);
    } else if (named && std::strcmp(argv[1], "size") == 0 && argc == 4) {
        SetWindowPos(main, nullptr, 0, 0, std::atoi(argv[2]), std::atoi(argv[3]), SWP_NOMOVE | SWP_NOZORDER);
    } else if (named && std::strcmp(argv[1], "findkeys") == 0 && argc == 3) {
        SetForegroundWindow(main);
        Sleep(300);
        SetClipboard(argv[2]);
        Press('F', true);
        Press('V', true);
        Press('A', true);
    } else if (!named) {
        SetForegroundWindow(main);
        PostMessageA(main, WM_SYSCOMMAND, SC_KEYMENU, static_cast<unsigned char>(argv[1][0]));
        if (argc == 3) {
            Sleep(500);
            PostMessageA(main, WM_CHAR, static_cast<unsigned char>(argv[2][0]), 0);
        }
    } else {
        std::fprintf(stderr, "unknown command %s\n", argv[1]);
        return 2;
    }
    Sleep(500);
    return 0;
}
