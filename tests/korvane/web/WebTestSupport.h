// Shared by the web tests: fresh temporary folders, keys of HKEY_CLASSES_ROOT put back after a
// test, and the fake browser program with its configuration and log.
#pragma once
#include "TextRules.h"

#include <windows.h>
#include <shlwapi.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace webtest {

struct TempFolder {
    std::string path;
    // `base` defaults to the temporary folder.
    explicit TempFolder(std::string base = "") {
        if (base.empty()) {
            char tmp[MAX_PATH];
            GetTempPathA(MAX_PATH, tmp);
            base = tmp;
        }
        static int serial = 0;
        path = base + "kvweb" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount()) + "_" +
               std::to_string(++serial);
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~TempFolder() { Remove(path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Read as Unicode, so that names the code page cannot hold are removed too.
    static void Remove(const std::string& dir) { RemoveW(AnsiToUtf16(dir)); }
    static void RemoveW(const std::wstring& dir) {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = fd.cFileName;
                if (name == L"." || name == L"..") continue;
                std::wstring full = dir + L"\\" + name;
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveW(full);
                else DeleteFileW(full.c_str());
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        SetFileAttributesW(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveDirectoryW(dir.c_str());
    }
    // A folder or a file whose name the code page may not hold.
    std::wstring WidePath(const std::wstring& rel) const { return AnsiToUtf16(path) + L"\\" + rel; }
    void DirW(const std::wstring& rel) const { CreateDirectoryW(WidePath(rel).c_str(), nullptr); }
    void FileW(const std::wstring& rel, const std::string& bytes) const {
        HANDLE h = CreateFileW(WidePath(rel).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
    }
    std::string Dir(const std::string& rel, DWORD attrs = 0) const {
        std::string full = path + "\\" + rel;
        CreateDirectoryA(full.c_str(), nullptr);
        if (attrs) SetFileAttributesA(full.c_str(), attrs);
        return full;
    }
    void File(const std::string& rel, const std::string& text, DWORD attrs = 0) const {
        std::string full = path + "\\" + rel;
        std::ofstream(full, std::ios::binary) << text;
        if (attrs) SetFileAttributesA(full.c_str(), attrs);
    }
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Under Wine the browser control has no engine to draw pages; a Wine that could load its HTML
// library would stop at a question about installing the engine. The test environment disables
// that library (scripts/as-test-user); anywhere else these tests do not run.
inline bool WineWouldAskForAnEngine() {
    if (!GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) return false;
    HMODULE html = LoadLibraryA("mshtml.dll");
    if (!html) return false;
    FreeLibrary(html);
    return true;
}

// Runs the message loop until done() or the time-out; true when done() came true.
inline bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 15000) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Keys below HKEY_CLASSES_ROOT that a test changes: each is put back as it was, with its values
// and subkeys, or removed when it did not exist.
class ClassesKeys {
public:
    explicit ClassesKeys(std::vector<std::string> keys) {
        for (std::string& k : keys) {
            Saved s;
            s.key = std::move(k);
            HKEY h;
            if (RegOpenKeyExA(HKEY_CLASSES_ROOT, s.key.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS) {
                s.existed = true;
                Read(h, s.tree);
                RegCloseKey(h);
            }
            saved_.push_back(std::move(s));
        }
    }
    ~ClassesKeys() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            SHDeleteKeyA(HKEY_CLASSES_ROOT, it->key.c_str());
            if (it->existed) Write(HKEY_CLASSES_ROOT, it->key, it->tree);
        }
    }
    ClassesKeys(const ClassesKeys&) = delete;
    ClassesKeys& operator=(const ClassesKeys&) = delete;

    // Writes the key's default value (creating the key).
    static void SetDefault(const std::string& key, DWORD type, const void* data, DWORD size) {
        HKEY h;
        if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) !=
            ERROR_SUCCESS)
            return;
        RegSetValueExA(h, nullptr, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(h);
    }
    static void SetDefault(const std::string& key, const std::string& text) {
        SetDefault(key, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    static void Delete(const std::string& key) { SHDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str()); }

private:
    struct Value {
        std::string name;
        DWORD type;
        std::vector<BYTE> data;
    };
    struct Tree {
        std::vector<Value> values;
        std::vector<std::pair<std::string, Tree>> keys;
    };
    struct Saved {
        std::string key;
        bool existed = false;
        Tree tree;
    };
    static void Read(HKEY h, Tree& tree) {
        for (DWORD i = 0;; ++i) {
            char name[16384];
            DWORD nameSize = sizeof(name), type = 0, size = 0;
            if (RegEnumValueA(h, i, name, &nameSize, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
            Value v{std::string(name, nameSize), type, std::vector<BYTE>(size)};
            nameSize = sizeof(name);
            RegEnumValueA(h, i, name, &nameSize, nullptr, &type, v.data.data(), &size);
            tree.values.push_back(std::move(v));
        }
        for (DWORD i = 0;; ++i) {
            char name[256];
            DWORD nameSize = sizeof(name);
            if (RegEnumKeyExA(h, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            HKEY sub;
            if (RegOpenKeyExA(h, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
            tree.keys.emplace_back(name, Tree{});
            Read(sub, tree.keys.back().second);
            RegCloseKey(sub);
        }
    }
    static void Write(HKEY parent, const std::string& key, const Tree& tree) {
        HKEY h;
        if (RegCreateKeyExA(parent, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
            return;
        for (const Value& v : tree.values)
            RegSetValueExA(h, v.name.empty() ? nullptr : v.name.c_str(), 0, v.type, v.data.data(),
                           static_cast<DWORD>(v.data.size()));
        for (const auto& [name, sub] : tree.keys) Write(h, name, sub);
        RegCloseKey(h);
    }
    std::vector<Saved> saved_;
};

// The folder of this test program's build tree that holds the fake browsers.
inline std::string FakeBrowserFolder() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string s = self;
    for (int i = 0; i < 4; ++i) s = s.substr(0, s.find_last_of('\\'));
    return s + "\\tools\\fakebrowser";
}

// One fake browser set-up: its configuration file (named to the browsers this process starts,
// and to their children, by the environment) and its log.
class FakeBrowser {
public:
    explicit FakeBrowser(const std::vector<std::string>& settings = {}) {
        log_ = dir_.path + "\\requests.log";
        config_ = dir_.path + "\\fake.cfg";
        Configure(settings);
        SetEnvironmentVariableA("KV_FAKEBROWSER", config_.c_str());
    }
    ~FakeBrowser() {
        if (process_) {
            if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 5000);
            CloseHandle(process_);
        }
        SetEnvironmentVariableA("KV_FAKEBROWSER", nullptr);
    }
    FakeBrowser(const FakeBrowser&) = delete;
    FakeBrowser& operator=(const FakeBrowser&) = delete;

    // Rewrites the configuration; a running fake reads it again for each request.
    void Configure(const std::vector<std::string>& settings) {
        std::ofstream out(config_, std::ios::binary | std::ios::trunc);
        out << "log=" << log_ << "\r\nlifetime=60000\r\n";
        for (const std::string& s : settings) out << s << "\r\n";
    }

    // Starts the fake of this program name ("NETSCAPE.EXE", ...) and waits until it serves.
    bool Start(const std::string& exeName) {
        std::string commandLine = "\"" + FakeBrowserFolder() + "\\" + exeName + "\"";
        STARTUPINFOA si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return false;
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        return WaitForInputIdle(process_, 15000) == 0;
    }
    // Waits for the fake this test started to end.
    bool WaitForExit(DWORD timeoutMs = 15000) { return process_ && WaitForSingleObject(process_, timeoutMs) == 0; }

    std::string Log() const { return ReadWholeFile(log_); }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::istringstream in(Log());
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    // Waits until the log holds the line (a fake ends its log with "exit").
    bool WaitForLine(const std::string& line, DWORD timeoutMs = 15000) const {
        return WaitUntil([&] {
            for (const std::string& l : LogLines())
                if (l == line) return true;
            return false;
        }, timeoutMs);
    }
    const std::string& Folder() const { return dir_.path; }

private:
    TempFolder dir_;
    std::string config_, log_;
    HANDLE process_ = nullptr;
};

}  // namespace webtest
