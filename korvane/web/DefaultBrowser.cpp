// The default browser's command from the registry and its recognition.
#include "DefaultBrowser.h"

#include <windows.h>

#include <vector>

namespace {

const TBrowserDde kBrowsers[] = {
    {"NETSCAPE.EXE", "NETSCAPE", "WWW_OpenURL", ",,0x0,0x0", "WWW_Activate", "0xFFFFFFFF,0x0"},
    {"IEXPLORE.EXE", "iexplore", "WWW_OpenURL", ",,0", "WWW_Activate", "0,0"},
};

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

class RegKey {
public:
    RegKey(HKEY root, const std::string& path) {
        // Reading is all this needs; asking for more fails for restricted accounts.
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key_) != ERROR_SUCCESS) key_ = nullptr;
    }
    ~RegKey() {
        if (key_) RegCloseKey(key_);
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    explicit operator bool() const { return key_ != nullptr; }

    // The default value as text: texts to the first zero, expandable texts expanded, anything
    // else empty.
    std::string DefaultText() const {
        DWORD type = 0, size = 0;
        std::vector<char> data;
        LONG rc;
        do {
            data.resize(size + 1);
            size = static_cast<DWORD>(data.size());
            rc = RegQueryValueExA(key_, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        } while (rc == ERROR_MORE_DATA);
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
        data.resize(size);
        data.push_back('\0');
        std::string text(data.data());
        return type == REG_EXPAND_SZ ? Expand(text) : text;
    }

private:
    static std::string Expand(const std::string& text) {
        DWORD n = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
        if (!n) return text;
        std::string out(n, '\0');
        n = ExpandEnvironmentStringsA(text.c_str(), &out[0], n);
        if (!n) return text;
        out.resize(n - 1);
        return out;
    }
    HKEY key_ = nullptr;
};

}  // namespace

std::string CleanBrowserCommand(std::string command) {
    size_t p = command.find('%');
    if (p != std::string::npos) command.erase(p);
    if (!command.empty() && command[0] == '"') command.erase(0, 1);
    p = command.find('"');
    if (p != std::string::npos) command.erase(p);
    while (!command.empty() && command.back() == ' ') command.pop_back();
    return command;
}

std::string GetDefaultBrowserCommand(const std::string& extension) {
    std::string result;
    if (RegKey command(HKEY_CLASSES_ROOT, "." + extension + "\\shell\\open\\command"); command) {
        result = command.DefaultText();
    } else if (RegKey ext(HKEY_CLASSES_ROOT, "." + extension); ext) {
        result = ext.DefaultText();
        if (!result.empty())
            if (RegKey typeCommand(HKEY_CLASSES_ROOT, result + "\\shell\\open\\command"); typeCommand)
                result = typeCommand.DefaultText();
    }
    return CleanBrowserCommand(result);
}

const TBrowserDde* RecognizeBrowser(const std::string& command) {
    std::string upper = UpperAscii(command);
    for (const TBrowserDde& b : kBrowsers)
        if (upper.find(b.Command) != std::string::npos) return &b;
    return nullptr;
}

std::string BrowserApplication(const std::string& command) {
    size_t p = UpperAscii(command).find(".EXE");
    return p == std::string::npos ? command : command.substr(0, p);
}
