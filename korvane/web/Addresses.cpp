// Address rules for the shell fallback and the preview browser's Go.
#include "Addresses.h"

namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Length of the scheme name before the ':', or 0 when the address has none.
size_t SchemeLength(std::string_view a) {
    if (a.empty() || !IsAlpha(a[0])) return 0;
    size_t i = 1;
    while (i < a.size() && (IsAlpha(a[i]) || IsDigit(a[i]) || a[i] == '+' || a[i] == '-' || a[i] == '.')) ++i;
    if (i >= a.size() || a[i] != ':' || i < 2) return 0;
    // "host:8080/..." is a host with its port.
    size_t j = i + 1;
    while (j < a.size() && IsDigit(a[j])) ++j;
    if (j > i + 1 && (j == a.size() || a[j] == '/' || a[j] == '?' || a[j] == '#')) return 0;
    return i;
}

bool IsLocalPath(std::string_view a) {
    if (a.size() >= 2 && a[0] == '\\' && a[1] == '\\') return true;
    return a.size() >= 3 && IsAlpha(a[0]) && a[1] == ':' && (a[2] == '\\' || a[2] == '/');
}

// Letters, digits, dots and hyphens up to the first '/', '?', '#' or ':' of the port.
bool IsBareHost(std::string_view a) {
    size_t end = a.find_first_of("/?#:");
    std::string_view host = a.substr(0, end);
    if (host.empty() || host[0] == '-' || host[0] == '.') return false;
    for (char c : host)
        if (!IsAlpha(c) && !IsDigit(c) && c != '.' && c != '-') return false;
    return true;
}

}  // namespace

bool HasScheme(std::string_view address) { return SchemeLength(address) != 0; }

std::optional<std::string> ShellOpenableAddress(std::string_view address) {
    std::string_view a = TrimBlanks(address);
    // The shell puts the address into the browser's command line; a quote or a blank inside it
    // would end the argument there and hand the rest to the browser as switches.
    for (char c : a) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 127 || c == '"') return std::nullopt;
    }
    if (size_t n = SchemeLength(a)) {
        std::string_view scheme = a.substr(0, n);
        if (EqualsNoCase(scheme, "http") || EqualsNoCase(scheme, "https") || EqualsNoCase(scheme, "ftp"))
            return std::string(a);
        return std::nullopt;
    }
    if (IsLocalPath(a) || !IsBareHost(a)) return std::nullopt;
    return "http://" + std::string(a);
}

std::string GoAddress(std::string_view typed) {
    std::string_view a = TrimBlanks(typed);
    if (a.empty()) return {};
    if (HasScheme(a) || IsLocalPath(a)) return std::string(a);
    return "http://" + std::string(a);
}
