// Fuzz target: WM_COPYDATA blocks sent from this process to a running Korvane.exe, as a second
// start or any other program may send them: wrong sizes, no terminating zero, binary, huge,
// many in a row, with the Add dialog open or closed. After each input the window must still
// answer, no error box may have appeared, and a block Korvane took must show in the Add dialog.
//
// An input is three header bytes and the block's data: flags (bits 0-1 how cbData relates to
// the data: exact, shorter, longer without a zero, zero; bit 2 no data pointer with a zero
// size; bit 3 close the Add dialog first; bit 4 dwData not zero; bit 5 the data followed by
// lie x 4 KB more, up to 1 MB; bit 6 the data is UTF-16 text, as a second start sends what the
// code page cannot hold (dwData HandOverUnicode); bit 7 many blocks in a row, each of at most
// 1 KB of data),
// a repeat count and the amount of the lie. Each block must be answered within 5 seconds.
#include "FuzzDriver.h"
#include "Sandbox.h"

#include "AddItem.h"
#include "HandOver.h"
#include "TextRules.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const DWORD kAnswerMs = 5000;
const char kSettingsKey[] = "Software\\Korvane\\Settings";

struct Windows {
    DWORD pid;
    const char* cls;
    std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND w, LPARAM p) {
    auto* c = reinterpret_cast<Windows*>(p);
    char name[64] = "";
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == c->pid && GetClassNameA(w, name, sizeof name) && std::strcmp(name, c->cls) == 0) c->found.push_back(w);
    return TRUE;
}

std::string TextOf(HWND w) {
    std::string text(32768, '\0');
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(w, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG, kAnswerMs,
                             &length))
        return std::string();
    text.resize(std::min<size_t>(length, text.size()));
    return text;
}

// The address Korvane takes from a block: the text up to its first zero within cbData, up to
// the first line break, cut to what a link record holds; nothing when there is no zero or the
// text is empty.
bool HandedOver(const char* data, DWORD size, std::string& firstLine) {
    if (!data || size == 0) return false;
    const char* end = static_cast<const char*>(std::memchr(data, '\0', size));
    if (!end || end == data) return false;
    std::string text(data, end);
    firstLine = text.substr(0, std::min(text.find_first_of("\r\n"), MaxUrlLength));
    return true;
}

// The same for a block of UTF-16 text: the address as the dialog's field shows it (a lone
// surrogate, which no field can keep, as U+FFFD).
bool HandedOverWide(const char* data, DWORD size, std::wstring& firstLine) {
    if (!data || size < sizeof(wchar_t)) return false;
    std::wstring units(size / sizeof(wchar_t), L'\0');
    std::memcpy(&units[0], data, units.size() * sizeof(wchar_t));
    const size_t end = units.find(L'\0');
    if (end == std::wstring::npos || end == 0) return false;
    units.resize(end);
    firstLine = Utf8ToUtf16(Utf16ToUtf8(CutUtf16(units.substr(0, units.find_first_of(L"\r\n")), MaxUrlLength)));
    return true;
}

std::wstring WideTextOf(HWND w) {
    std::wstring text(32768, L'\0');
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(w, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG, kAnswerMs,
                             &length))
        return std::wstring();
    text.resize(std::min<size_t>(length, text.size()));
    return text;
}

bool PlainText(const std::string& s) {
    return s.size() < 1000 && std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// One running Korvane.exe, ended whatever happens.
class Korvane {
public:
    ~Korvane() { Stop(); }

    void Start(const std::string& exe) {
        std::string command = "\"" + exe + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
            throw fuzz::Finding(fuzz::Finding::FailedCheck, "cannot start " + exe);
        CloseHandle(process_.hThread);
        process_.hThread = nullptr;
        for (DWORD waited = 0; waited < 60000; waited += 50, Sleep(50)) {
            DismissBoxes();  // the tray icon's report on a desktop without a notification area
            std::vector<HWND> main = Find("TFMainKvKorvane");
            if (!main.empty() && IsWindowVisible(main[0])) {
                main_ = main[0];
                return;
            }
            if (!Alive()) break;
        }
        throw fuzz::Finding(fuzz::Finding::FailedCheck, "Korvane's window did not appear");
    }

    void Stop() {
        if (!process_.hProcess) return;
        if (Alive()) {
            CloseAddDialog();
            if (main_) PostMessageA(main_, WM_CLOSE, 0, 0);
            for (DWORD waited = 0; waited < 10000 && Alive(); waited += 50) {
                DismissBoxes();
                WaitForSingleObject(process_.hProcess, 50);
            }
            if (Alive()) TerminateProcess(process_.hProcess, 1);
        }
        CloseHandle(process_.hProcess);
        process_ = PROCESS_INFORMATION{};
        main_ = nullptr;
    }

    bool Alive() const { return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD ExitCode() const {
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }
    HWND Main() const { return main_; }

    std::vector<HWND> Find(const char* cls) const {
        Windows w{process_.dwProcessId, cls, {}};
        EnumWindows(Collect, reinterpret_cast<LPARAM>(&w));
        return w.found;
    }

    // Closes every message box and message form; returns their texts, but for the report of a
    // desktop without a notification area, which comes whenever the tray icon is shown.
    std::string DismissBoxes() const {
        std::string texts;
        for (const char* cls : {"#32770", "TMessageForm"}) {
            for (HWND box : Find(cls)) {
                if (!IsWindowVisible(box)) continue;
                std::string text;
                for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) text += TextOf(c) + " ";
                if (text.find("notification icon") == std::string::npos) texts += text;
                PostMessageA(box, WM_COMMAND, std::strcmp(cls, "#32770") == 0 ? IDOK : IDNO, 0);
            }
        }
        return texts;
    }

    HWND VisibleAddDialog() const {
        for (HWND w : Find("TFAddItem"))
            if (IsWindowVisible(w)) return w;
        return nullptr;
    }

    void CloseAddDialog() const {
        for (DWORD waited = 0; waited < kAnswerMs; waited += 10, Sleep(10)) {
            HWND dialog = VisibleAddDialog();
            if (!dialog) return;
            PostMessageA(dialog, WM_CLOSE, 0, 0);
        }
    }

private:
    PROCESS_INFORMATION process_{};
    HWND main_ = nullptr;
};

class CopyDataFuzz : public fuzz::Target {
public:
    CopyDataFuzz() : Target("copydata") {}

    fuzz::InputFormat Format() const override {
        fuzz::InputFormat format;
        format.Tokens = {"\r\n", "\n", "\r", std::string(1, '\0'), "blank", "http://", "\xFF\xFE",
                         std::string("\r\0\n\0", 4), std::string(2, '\0'), std::string("h\0t\0t\0p\0:\0/\0/\0", 14),
                         "\x3D\xD8\x00\xDE", "\x00\xD8"};
        format.Separators = std::string("\r\n\0", 3);
        return format;
    }

    // Up to 40 blocks, each answered or found hanging within kAnswerMs.
    unsigned long HangTimeoutMs() const override { return 120000; }

    void Begin(const std::string& sandbox, const std::string&) override {
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string build = self;
        build = build.substr(0, build.find_last_of('\\'));
        exe_ = build.substr(0, build.find_last_of('\\')) + "\\korvane\\main\\Korvane.exe";
        // An existing link file to open, so that the first start asks nothing.
        const std::string links = sandbox + "\\links.ldb";
        fuzz::WriteFileBytes(links, std::string());
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
            ERROR_SUCCESS) {
            RegSetValueExA(key, "LastOpenFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(links.c_str()),
                           static_cast<DWORD>(links.size() + 1));
            RegCloseKey(key);
        }
        korvane_.Start(exe_);
    }

    fuzz::Outcome Run(const std::string& input) override {
        if (!korvane_.Alive()) korvane_.Start(exe_);
        const unsigned char flags = input.size() > 0 ? input[0] : 0, repeat = input.size() > 1 ? input[1] : 0,
                            lie = input.size() > 2 ? input[2] : 0;
        const std::string payload = input.size() > 3 ? input.substr(3) : std::string();
        if (flags & 8) korvane_.CloseAddDialog();

        const bool many = flags & 0x80;
        const int times = many ? 10 + repeat % 30 : 1 + repeat % 3;
        const bool wide = flags & 0x40;
        bool taken = false;
        std::string expected;
        std::wstring expectedWide;
        for (int t = 0; t < times; ++t) {
            std::string block = many ? payload.substr(0, 1024) : payload;
            if ((flags & 0x20) && !many) block.append(lie * 4096u, 'P');
            DWORD size = static_cast<DWORD>(block.size());
            switch (flags & 3) {
            case 1: size = size > lie ? size - lie : 0; break;
            case 2:
                block.append(1 + lie * 1000u, 'A');  // no terminating zero within the longer size
                size = static_cast<DWORD>(block.size());
                break;
            case 3: size = 0; break;
            }
            const ULONG_PTR kind = wide ? HandOverUnicode : (flags & 0x10) ? static_cast<ULONG_PTR>(lie) : 0;
            COPYDATASTRUCT cds{kind, size, (size == 0 && (flags & 4)) ? nullptr : &block[0]};
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutA(korvane_.Main(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG,
                                     kAnswerMs, &result))
                CheckAnswering("the hand-over");
            std::string line;
            std::wstring wideLine;
            const char* data = static_cast<const char*>(cds.lpData);
            if (wide ? HandedOverWide(data, size, wideLine) : HandedOver(data, size, line)) {
                FUZZ_CHECK(result, "a block with text was refused");
                taken = true;
                expected = line;
                expectedWide = wideLine;
            } else {
                const bool emptyText = size >= (wide ? 2u : 1u) && data && data[0] == '\0' && (!wide || data[1] == '\0');
                FUZZ_CHECK(!result || emptyText, "a block without a terminated text was taken");
            }
        }
        CheckAnswering("the blocks");
        if (taken && wide) CheckDialogShowsWide(expectedWide);
        else if (taken) CheckDialogShows(expected);
        const std::string boxes = korvane_.DismissBoxes();
        FUZZ_CHECK(boxes.empty(), "Korvane showed an error: " + boxes);
        return taken ? fuzz::Outcome::Accepted : fuzz::Outcome::Refused;
    }

    void End() override { korvane_.Stop(); }

    void CleanUp(const std::string& sandbox) override {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        char value[MAX_PATH * 2] = "";
        DWORD size = sizeof value - 1;
        if (RegQueryValueExA(key, "LastOpenFile", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) ==
                ERROR_SUCCESS &&
            std::string(value).compare(0, sandbox.size(), sandbox) == 0)
            RegDeleteValueA(key, "LastOpenFile");
        RegCloseKey(key);
    }

private:
    void CheckAnswering(const char* after) {
        DWORD_PTR result = 0;
        if (korvane_.Alive() &&
            SendMessageTimeoutA(korvane_.Main(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &result))
            return;
        if (!korvane_.Alive()) {
            char code[16];
            std::snprintf(code, sizeof code, "%08lx", korvane_.ExitCode());
            korvane_.Stop();
            throw fuzz::Finding(fuzz::Finding::Crash, std::string("Korvane ended after ") + after + ", code " + code);
        }
        korvane_.Stop();
        throw fuzz::Finding(fuzz::Finding::Hang, std::string("Korvane's window does not answer after ") + after);
    }

    // The dialog opens (or stays open) with the last block's first line as its address.
    void CheckDialogShows(const std::string& line) {
        std::string seen;
        for (DWORD waited = 0; waited < kAnswerMs; waited += 10, Sleep(10)) {
            HWND dialog = korvane_.VisibleAddDialog();
            if (!dialog) continue;
            if (!PlainText(line)) return;
            seen = TextOf(GetDlgItem(dialog, IDC_ADDITEM_URL));
            if (seen == line) return;
        }
        FUZZ_CHECK(false, "the Add dialog does not show \"" + line.substr(0, 80) + "\" (it shows \"" + seen.substr(0, 80) + "\")");
    }

    void CheckDialogShowsWide(const std::wstring& line) {
        std::wstring seen;
        for (DWORD waited = 0; waited < kAnswerMs; waited += 10, Sleep(10)) {
            HWND dialog = korvane_.VisibleAddDialog();
            if (!dialog) continue;
            seen = WideTextOf(GetDlgItem(dialog, IDC_ADDITEM_URL));
            if (seen == line) return;
        }
        FUZZ_CHECK(false, "the Add dialog does not show \"" + Utf16ToUtf8(line.substr(0, 80)) + "\" (it shows \"" +
                              Utf16ToUtf8(seen.substr(0, 80)) + "\")");
    }

    Korvane korvane_;
    std::string exe_;
};

}  // namespace

FUZZ_MAIN(CopyDataFuzz)
