// The hand-over from a second start to the running copy.
#include "HandOver.h"

#include "LinkRecord.h"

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

void SendHandOver(const std::vector<std::string>& args) {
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
    std::string text = BuildHandOverText(args);
    COPYDATASTRUCT cds{};
    cds.dwData = 0;
    cds.cbData = static_cast<DWORD>(text.size());
    cds.lpData = &text[0];
    DWORD_PTR result = 0;
    SendMessageTimeoutA(mainWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, 30000,
                        &result);
}

std::optional<std::vector<std::string>> ParseHandOver(const COPYDATASTRUCT* data) {
    if (!data || !data->lpData || data->cbData == 0) return std::nullopt;
    const char* text = static_cast<const char*>(data->lpData);
    const char* end = static_cast<const char*>(memchr(text, '\0', data->cbData));
    if (!end) return std::nullopt;
    std::string s(text, end);
    if (s.empty()) return std::vector<std::string>{};
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t br = s.find_first_of("\r\n", pos);
        if (br == std::string::npos) {
            lines.push_back(s.substr(pos));
            break;
        }
        lines.push_back(s.substr(pos, br - pos));
        pos = br + ((s[br] == '\r' && br + 1 < s.size() && s[br + 1] == '\n') ? 2 : 1);
        if (pos == s.size()) break;
    }
    // Cut to what a link record holds: the block can come from any program, and the dialog's
    // fields would lay out a line of any length (a long one for seconds, under Wine).
    return std::vector<std::string>{lines[0].substr(0, MaxUrlLength),
                                    lines.size() > 1 ? lines[1].substr(0, MaxDescriptionLength) : ""};
}
