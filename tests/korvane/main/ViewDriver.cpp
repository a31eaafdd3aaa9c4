// Screenshot helper: finds the running Korvane main window and drives it as a user would.
//   ViewDriver <menu letter> <item letter>   runs a menu command by its keys, e.g. "v l" for
//                                            View > List (the underlined letters)
//   ViewDriver <menu letter>                 opens that menu and leaves it open
//   ViewDriver key <END|HOME|DOWN|F4|F7>     a key pressed in the link list
//   ViewDriver popup                         opens the link list's pop-up menu
//   ViewDriver cancel                        closes an open menu
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

BOOL CALLBACK FindList(HWND w, LPARAM found) {
    char cls[32];
    GetClassNameA(w, cls, sizeof cls);
    if (std::strcmp(cls, "SysListView32") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: ViewDriver <menu letter> [<item letter>] | key <name> | popup | cancel\n");
        return 2;
    }
    HWND main = nullptr;
    for (int i = 0; i < 100 && !main; ++i, Sleep(100)) main = FindWindowA("TFMainKvKorvane", nullptr);
    if (!main) {
        std::fprintf(stderr, "no Korvane window\n");
        return 1;
    }
    HWND list = nullptr;
    EnumChildWindows(main, FindList, reinterpret_cast<LPARAM>(&list));
    const bool named = std::strlen(argv[1]) > 1;
    if (named && std::strcmp(argv[1], "key") == 0 && argc == 3 && list && KeyCode(argv[2])) {
        PostMessageA(list, WM_KEYDOWN, KeyCode(argv[2]), 0);
        PostMessageA(list, WM_KEYUP, KeyCode(argv[2]), 0xC0000000);
    } else if (named && std::strcmp(argv[1], "popup") == 0 && list) {
        // Posted: the menu runs its own loop until it is closed.
        PostMessageA(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
    } else if (named && std::strcmp(argv[1], "cancel") == 0) {
        for (HWND w : {list, main})
            if (w) PostMessageA(w, WM_CANCELMODE, 0, 0);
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
