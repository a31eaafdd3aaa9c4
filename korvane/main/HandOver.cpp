// The hand-over from a second start to the running copy.
#include "HandOver.h"

#include "LinkRecord.h"
#include "TextRules.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

namespace {

struct MappingHandle {
    HANDLE handle;
    explicit MappingHandle(HANDLE h) : handle(h) {}
    ~MappingHandle() {
        if (handle) CloseHandle(handle);
    }
};

struct MappedView {
    void* view;
    MappedView(HANDLE mapping, DWORD access) : view(MapViewOfFile(mapping, access, 0, 0, 4)) {}
    ~MappedView() {
        if (view) UnmapViewOfFile(view);
    }
};

}  // namespace

InstanceMapping::InstanceMapping()
    : handle_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, InstanceMappingName)),
      error_(GetLastError()),
      existed_(handle_ && error_ == ERROR_ALREADY_EXISTS) {}

InstanceMapping::~InstanceMapping() {
    if (handle_) CloseHandle(handle_);
}

void InstanceMapping::Publish(HWND appWindow) {
    if (!handle_) return;
    MappedView view(handle_, FILE_MAP_WRITE);
    if (view.view) *static_cast<DWORD*>(view.view) = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(appWindow));
}

std::string BuildHandOverText(const std::vector<std::string>& args) {
    std::string text = args.at(0) + "\r\n" + (args.size() > 1 ? args[1] : "blank");
    text.push_back('\0');
    return text;
}

std::wstring BuildUnicodeHandOverText(const std::vector<std::wstring>& args) {
    std::wstring text = args.at(0) + L"\r\n" + (args.size() > 1 ? args[1] : L"blank");
    text.push_back(L'\0');
    return text;
}

std::vector<std::wstring> CommandLineArguments() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    for (int i = 1; argv && i < count; ++i) args.emplace_back(argv[i]);
    if (argv) LocalFree(argv);
    return args;
}

namespace {

// The text in the code page when it comes back from it unchanged.
bool ExactlyInCodePage(const std::wstring& text, std::string& ansi) {
    if (text.empty()) return true;
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, &usedDefault);
    if (n <= 0 || usedDefault) return false;
    ansi.assign(n, '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), &ansi[0], n, nullptr,
                        nullptr);
    return AnsiToUtf16(ansi) == text;
}

}  // namespace

void SendHandOver(const std::vector<std::wstring>& args) {
    MappingHandle map(OpenFileMappingA(FILE_MAP_READ, FALSE, InstanceMappingName));
    if (!map.handle) return;
    MappedView view(map.handle, FILE_MAP_READ);
    if (!view.view) return;
    HWND appWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(*static_cast<const DWORD*>(view.view)));
    if (args.empty()) {
        if (IsIconic(appWindow)) ShowWindow(appWindow, SW_RESTORE);
        SetForegroundWindow(appWindow);
        return;
    }
    HWND mainWindow = FindWindowA(MainWindowClass, nullptr);
    if (!mainWindow) return;
    const std::wstring wide = BuildUnicodeHandOverText(args);
    std::string ansi;
    COPYDATASTRUCT cds{};
    // Text the code page holds goes as it always went, so any copy of the program takes it.
    if (ExactlyInCodePage(wide, ansi)) {
        cds.dwData = 0;
        cds.cbData = static_cast<DWORD>(ansi.size());
        cds.lpData = &ansi[0];
    } else {
        cds.dwData = HandOverUnicode;
        cds.cbData = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
        cds.lpData = const_cast<wchar_t*>(wide.data());
    }
    DWORD_PTR result = 0;
    SendMessageTimeoutA(mainWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, 30000,
                        &result);
}

std::optional<std::vector<std::string>> ParseHandOver(const COPYDATASTRUCT* data) {
    if (!data || !data->lpData || data->cbData == 0) return std::nullopt;
    std::wstring s;
    if (data->dwData == HandOverUnicode) {
        const wchar_t* text = static_cast<const wchar_t*>(data->lpData);
        const size_t units = data->cbData / sizeof(wchar_t);
        const wchar_t* end = std::find(text, text + units, L'\0');
        if (end == text + units) return std::nullopt;
        s.assign(text, end);
    } else {
        const char* text = static_cast<const char*>(data->lpData);
        const char* end = static_cast<const char*>(memchr(text, '\0', data->cbData));
        if (!end) return std::nullopt;
        s = AnsiToUtf16(std::string_view(text, end - text));
    }
    if (s.empty()) return std::vector<std::string>{};
    std::vector<std::wstring> lines;
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t br = s.find_first_of(L"\r\n", pos);
        if (br == std::wstring::npos) {
            lines.push_back(s.substr(pos));
            break;
        }
        lines.push_back(s.substr(pos, br - pos));
        pos = br + ((s[br] == L'\r' && br + 1 < s.size() && s[br + 1] == L'\n') ? 2 : 1);
        if (pos == s.size()) break;
    }
    // Cut to what the dialog's fields take: the block can come from any program, and the fields
    // would lay out a line of any length (a long one for seconds, under Wine).
    return std::vector<std::string>{Utf16ToUtf8(CutUtf16(lines[0], MaxUrlLength)),
                                    lines.size() > 1 ? Utf16ToUtf8(CutUtf16(lines[1], MaxDescriptionLength)) : ""};
}
