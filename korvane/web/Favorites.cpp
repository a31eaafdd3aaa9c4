// The Favorites folder, the folder chooser and the Favorites scan.
#include "Favorites.h"

#include "Forms.h"
#include "Paths.h"
#include "TextRules.h"

#include <shlobj.h>

#include <algorithm>
#include <vector>

std::string ChooserInitialFolder;

namespace {

std::string PathOfItem(LPCITEMIDLIST item) {
    char path[261] = "";
    if (!item || !SHGetPathFromIDListA(item, path)) return "";
    // Some shells answer a virtual item with its parsing name ("::{...}"), which is no path.
    bool drive = IsCharAlphaA(path[0]) && path[1] == ':';
    bool unc = path[0] == '\\' && path[1] == '\\';
    return drive || unc ? path : "";
}

uint32_t DosDate(const FILETIME& utc) {
    FILETIME local;
    WORD date = 0, time = 0;
    FileTimeToLocalFileTime(&utc, &local);
    FileTimeToDosDateTime(&local, &date, &time);
    return (static_cast<uint32_t>(date) << 16) | time;
}

// Closes a search handle on every path out.
struct FindHandle {
    HANDLE h;
    ~FindHandle() {
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
    }
};

}  // namespace

std::string GetFavoritesFolderPath() {
    LPITEMIDLIST item = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_FAVORITES, &item))) return "";
    std::string path = PathOfItem(item);
    CoTaskMemFree(item);
    return path;
}

int CALLBACK BrowseFolderCallback(HWND wnd, UINT msg, LPARAM param, LPARAM) {
    if (msg == BFFM_INITIALIZED) {
        RECT r;
        GetWindowRect(wnd, &r);
        int left = GetSystemMetrics(SM_CXSCREEN) / 2 - (r.right - r.left) / 2;
        int top = GetSystemMetrics(SM_CYSCREEN) / 2 - (r.bottom - r.top) / 2;
        SetWindowPos(wnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        std::string initial = ChooserInitialFolder;  // a zero-terminated copy the dialog may read
        SendMessageA(wnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(initial.c_str()));
    } else if (msg == BFFM_SELCHANGED) {
        std::string path = PathOfItem(reinterpret_cast<LPCITEMIDLIST>(param));
        SendMessageA(wnd, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path.c_str()));
    }
    return 0;
}

std::string ChooseFolder(const std::string& title, const std::string& initialFolder) {
    ChooserInitialFolder = initialFolder;
    char displayName[261] = "";
    BROWSEINFOA bi{};
    bi.hwndOwner = forms::Application::Instance().Handle();
    bi.pidlRoot = nullptr;
    bi.pszDisplayName = displayName;
    bi.lpszTitle = title.c_str();
    bi.ulFlags = BIF_STATUSTEXT;
    bi.lpfn = BrowseFolderCallback;
    bi.lParam = 0;
    LPITEMIDLIST item = SHBrowseForFolderA(&bi);
    if (!item) return "";
    std::string path = PathOfItem(item);
    CoTaskMemFree(item);
    return path;
}

namespace {

// An entry of one folder, named as a record can hold it.
struct FoundEntry {
    std::wstring Name;
    std::string Stored;
    bool Lossy;
    std::string ShortName;
    FILETIME Written;
};

// Names the entries for the records: each in the code page by the description rule. A name that
// lost characters and so came out empty, or equal to another entry's, takes the system's short
// name instead, which is unique in the folder and ASCII.
void NameEntries(std::vector<FoundEntry>& entries, std::wstring* leftOut) {
    std::vector<std::string> taken;
    for (FoundEntry& e : entries) {
        TDescriptionText t = DescriptionToAnsi(std::wstring_view(e.Name));
        e.Stored = t.Text;
        e.Lossy = !t.LeftOut.empty();
        for (size_t i = 0; leftOut && i < t.LeftOut.size();) {
            const size_t n = t.LeftOut[i] >= 0xD800 && t.LeftOut[i] <= 0xDBFF && i + 1 < t.LeftOut.size() ? 2 : 1;
            const std::wstring character = t.LeftOut.substr(i, n);
            if (leftOut->find(character) == std::wstring::npos) *leftOut += character;
            i += n;
        }
        if (!e.Lossy) taken.push_back(UpperCaseAscii(e.Stored));
    }
    for (FoundEntry& e : entries) {
        if (!e.Lossy) continue;
        const std::string upper = UpperCaseAscii(e.Stored);
        const bool stemless = e.Stored.empty() || e.Stored[0] == '.';
        if ((stemless || std::find(taken.begin(), taken.end(), upper) != taken.end()) && !e.ShortName.empty())
            e.Stored = e.ShortName;
        taken.push_back(UpperCaseAscii(e.Stored));
    }
}

std::string ShortNameOf(const WIN32_FIND_DATAW& fd) {
    std::string name;
    for (const wchar_t* p = fd.cAlternateFileName; *p; ++p) {
        if (*p >= 0x80) return "";
        name += static_cast<char>(*p);
    }
    return name;
}

std::wstring ProfileText(const wchar_t* section, const std::wstring& file) {
    std::wstring value(2048, L'\0');
    value.resize(GetPrivateProfileStringW(section, L"URL", L"", &value[0], static_cast<DWORD>(value.size()), file.c_str()));
    return value;
}

// The shortcut's address as written. Where the code page could not hold it, the system writes it
// again, UTF-7 encoded, in a section of its own, which then counts.
std::wstring ShortcutAddress(const std::wstring& file) {
    const std::wstring utf7 = ProfileText(L"InternetShortcut.W", file);
    std::string ascii;
    for (wchar_t c : utf7) ascii += static_cast<char>(c);
    const bool isAscii = std::all_of(utf7.begin(), utf7.end(), [](wchar_t c) { return c < 0x80; });
    if (!utf7.empty() && isAscii) {
        int n = MultiByteToWideChar(CP_UTF7, 0, ascii.data(), static_cast<int>(ascii.size()), nullptr, 0);
        std::wstring decoded(n, L'\0');
        if (n > 0 && MultiByteToWideChar(CP_UTF7, 0, ascii.data(), static_cast<int>(ascii.size()), &decoded[0], n) == n)
            return decoded;
    }
    return ProfileText(L"InternetShortcut", file);
}

void ScanFolder(TLinkList& list, const std::wstring& folder, const std::string& prefix, std::wstring* leftOut) {
    const std::wstring base = folder + L"\\";
    WIN32_FIND_DATAW fd;
    std::vector<FoundEntry> shortcuts, folders;
    {
        FindHandle find{FindFirstFileW((base + L"*.URL").c_str(), &fd)};
        if (find.h != INVALID_HANDLE_VALUE) {
            do {
                // A folder whose name ends in .url is no shortcut; the folder search lists it.
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
                shortcuts.push_back({fd.cFileName, "", false, ShortNameOf(fd), fd.ftLastWriteTime});
            } while (FindNextFileW(find.h, &fd));
        }
    }
    {
        FindHandle find{FindFirstFileW((base + L"\\*.*").c_str(), &fd)};
        if (find.h != INVALID_HANDLE_VALUE) {
            do {
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || fd.cFileName[0] == L'.') continue;
                folders.push_back({fd.cFileName, "", false, ShortNameOf(fd), fd.ftLastWriteTime});
            } while (FindNextFileW(find.h, &fd));
        }
    }
    NameEntries(shortcuts, leftOut);
    NameEntries(folders, leftOut);
    for (const FoundEntry& e : shortcuts)
        list.Add(prefix + e.Stored, AddressToAscii(std::wstring_view(ShortcutAddress(base + e.Name))),
                 DosDate(e.Written), UrlType);
    for (const FoundEntry& e : folders) {
        list.Add(prefix + e.Stored + "\\", "", DosDate(e.Written), FolderType);
        ScanFolder(list, base + e.Name, prefix + e.Stored + "\\", leftOut);
    }
}

}  // namespace

TLinkList& ScanFavoritesFolder(TLinkList& list, const std::string& favoritesFolder, const std::string& folder,
                               std::wstring* leftOut) {
    // Where this folder lies below the favorites folder: "" for itself, "\News" for News.
    const std::string rel = folder.size() >= favoritesFolder.size() ? folder.substr(favoritesFolder.size()) : "";
    ScanFolder(list, AnsiToUtf16(folder), "Favorites" + rel + "\\", leftOut);
    return list;
}
