// The bookmark tree, its limits, dates and the text conversions the readers share.
#include "Bookmarks.h"
#include <algorithm>
#include "Platform.h"
#include "TextRules.h"
#include <memory>
#include <windows.h>

namespace {
struct HandleCloser {
    void operator()(void* h) const { CloseHandle(h); }
};
using ScopedFile = std::unique_ptr<void, HandleCloser>;

[[noreturn]] void Fail(const std::string& fileName, DWORD code) {
    throw EBookmarkError(fileName + "\r\n" + SystemErrorMessage(code));
}
}

std::string ReadBookmarkFile(const std::string& fileName) {
    HANDLE raw = CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (raw == INVALID_HANDLE_VALUE) Fail(fileName, GetLastError());
    ScopedFile file(raw);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(raw, &size)) Fail(fileName, GetLastError());
    if (size.QuadPart > static_cast<LONGLONG>(MaxBookmarkFileSize))
        throw EBookmarkError(fileName + "\r\nThe file is too large to be a bookmark file.");
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
        if (!ReadFile(raw, &bytes[done], want, &got, nullptr)) Fail(fileName, GetLastError());
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

void WriteBookmarkFile(const std::string& fileName, const std::string& bytes) {
    const std::string temp = fileName + ".kvtmp";
    {
        HANDLE raw = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (raw == INVALID_HANDLE_VALUE) Fail(fileName, GetLastError());
        ScopedFile file(raw);
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD put = 0;
            DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
            if (!WriteFile(raw, bytes.data() + done, want, &put, nullptr) || put == 0) {
                DWORD code = GetLastError();
                file.reset();
                DeleteFileA(temp.c_str());
                Fail(fileName, code);
            }
            done += put;
        }
    }
    if (!MoveFileExA(temp.c_str(), fileName.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DWORD code = GetLastError();
        DeleteFileA(temp.c_str());
        Fail(fileName, code);
    }
}

TBookmarkTree::TBookmarkTree() {
    Items.push_back(TBookmarkNode{});
    Items.back().IsFolder = true;
    Depths.push_back(0);
}

int TBookmarkTree::Add(int parent, bool folder, std::string title, std::string url, int64_t added) {
    if (parent < 0 || parent >= Count() || !Items[parent].IsFolder) parent = 0;
    if (Count() >= MaxBookmarkNodes || (folder && Depths[parent] >= MaxBookmarkDepth)) {
        ++LeftOut;
        return -1;
    }
    TBookmarkNode n;
    n.Parent = parent;
    n.IsFolder = folder;
    n.Title = title.size() <= MaxBookmarkText ? std::move(title) : BoundedText(title);
    n.Url = url.size() <= MaxBookmarkText ? std::move(url) : BoundedText(url);
    n.Added = added;
    Items.push_back(std::move(n));
    Depths.push_back(Depths[parent] + 1);
    return Count() - 1;
}

int TBookmarkTree::AddFolder(int parent, std::string title, int64_t added) {
    return Add(parent, true, std::move(title), {}, added);
}

int TBookmarkTree::AddLink(int parent, std::string title, std::string url, int64_t added) {
    return Add(parent, false, std::move(title), std::move(url), added);
}

int TBookmarkTree::LinkCount() const {
    int n = 0;
    for (const TBookmarkNode& i : Items) n += i.IsFolder ? 0 : 1;
    return n;
}

int TBookmarkTree::FolderCount() const { return Count() - LinkCount() - 1; }

std::string BoundedText(std::string_view utf8) {
    if (utf8.size() <= MaxBookmarkText) return std::string(utf8);
    size_t n = MaxBookmarkText;
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    return std::string(utf8.substr(0, n));
}

// --- dates ------------------------------------------------------------------

namespace {
constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;  // 1970-01-01 in 100 ns since 1601

// The user's time zone, read again when the last read is over a second old: asked for with
// every conversion, the system reads it from the registry each time, which made an import of
// 100,000 dates take seconds.
const TIME_ZONE_INFORMATION* TimeZone() {
    static TIME_ZONE_INFORMATION zone;
    static DWORD readAt;
    static bool read = false;
    const DWORD now = GetTickCount();
    if (!read || now - readAt > 1000) {
        if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return nullptr;
        readAt = now;
        read = true;
    }
    return &zone;
}

FILETIME ToFileTime(int64_t ticks) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return ft;
}
}

uint32_t UnixToFileDate(int64_t seconds) {
    // The first and last DOS dates; a time before or after them (in local time) becomes them,
    // and the same again after a round through FileDateToUnix.
    constexpr uint32_t first = 0x00210000;   // 1980-01-01 00:00:00
    constexpr uint32_t last = 0xFF9FBF7D;    // 2107-12-31 23:59:58
    if (seconds < 0) return first;
    if (seconds > 4357584000LL) return last;   // 2108-02-01 UTC
    FILETIME utc = ToFileTime(seconds * 10000000LL + kFileTimeUnixEpoch);
    SYSTEMTIME su, sl;
    FILETIME local;
    if (!FileTimeToSystemTime(&utc, &su) || !SystemTimeToTzSpecificLocalTime(TimeZone(), &su, &sl)) return first;
    if (sl.wYear < 1980) return first;
    if (sl.wYear > 2107) return last;
    WORD d = 0, t = 0;
    if (!SystemTimeToFileTime(&sl, &local) || !FileTimeToDosDateTime(&local, &d, &t)) return first;
    return (static_cast<uint32_t>(d) << 16) | t;
}

int64_t FileDateToUnix(uint32_t dosDate) {
    FILETIME local;
    SYSTEMTIME sl, su;
    FILETIME utc;
    if (!DosDateTimeToFileTime(static_cast<WORD>(dosDate >> 16), static_cast<WORD>(dosDate & 0xFFFF), &local) ||
        !FileTimeToSystemTime(&local, &sl) || !TzSpecificLocalTimeToSystemTime(TimeZone(), &sl, &su) ||
        !SystemTimeToFileTime(&su, &utc))
        return 0;
    int64_t ticks = (static_cast<int64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
    return (ticks - kFileTimeUnixEpoch) / 10000000LL;
}

int64_t UnixNow() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    int64_t ticks = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return (ticks - kFileTimeUnixEpoch) / 10000000LL;
}

// --- text -------------------------------------------------------------------

std::string CodePageToUtf8(std::string_view bytes, unsigned codePage) {
    if (bytes.empty()) return {};
    int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return AnsiToUtf8(bytes);   // a code page this system does not have
    std::wstring w(n, L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
    return Utf16ToUtf8(w);
}

std::string AnsiToUtf8(std::string_view ansi) {
    const bool ascii = std::all_of(ansi.begin(), ansi.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? std::string(ansi) : Utf16ToUtf8(AnsiToUtf16(ansi));
}
