// Addresses to their ASCII form, descriptions to the ANSI code page by best fit.
#include "TextRules.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The next code point of a UTF-16 text; i moves past it.
char32_t NextCodePoint(std::wstring_view s, size_t& i) {
    wchar_t c = s[i++];
    if (IsHighSurrogate(c) && i < s.size() && IsLowSurrogate(s[i]))
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i++] - 0xDC00);
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) return kReplacement;
    return c;
}


void AppendUtf16(std::wstring& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<wchar_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (cp >> 10));
        out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    }
}

// The next code point of a UTF-8 text, or nothing when the bytes at i are no well-formed
// sequence (overlong forms, surrogates and values past U+10FFFF included); i moves past what
// was read, one byte for a malformed one.
bool NextUtf8(std::string_view s, size_t& i, char32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        ++i;
        return true;
    } else if (c >= 0xC2 && c <= 0xDF) {
        extra = 1, min = 0x80, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2, min = 0x800, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3, min = 0x10000, cp = c & 0x07;
    } else {
        ++i;
        return false;
    }
    if (i + extra >= s.size()) {
        ++i;
        return false;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (t & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += extra + 1;
    return true;
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

const char kHex[] = "0123456789ABCDEF";

void AppendEscaped(std::string& out, std::string_view bytes) {
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
}

// IDNA's label separators: the full stop and its ideographic, fullwidth and halfwidth forms.
bool IsLabelSeparator(char32_t cp) { return cp == '.' || cp == 0x3002 || cp == 0xFF0E || cp == 0xFF61; }

std::u32string LowerCase(const std::u32string& label) {
    std::wstring wide;
    for (char32_t cp : label) AppendUtf16(wide, cp);
    if (wide.empty()) return label;
    std::wstring lower(wide.size(), L'\0');
    if (LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, wide.data(), static_cast<int>(wide.size()), &lower[0],
                     static_cast<int>(lower.size())) != static_cast<int>(wide.size()))
        return label;
    std::u32string result;
    for (size_t i = 0; i < lower.size();) result += NextCodePoint(lower, i);
    return result;
}

// Appends the host's ASCII form; false, appending nothing, when its bytes are no UTF-8 (the
// caller escapes them instead).
bool HostToAscii(std::string_view host, std::string& out) {
    if (IsAscii(host)) {
        out += host;
        return true;
    }
    std::u32string label;
    std::string result;
    auto flush = [&] {
        bool ascii = true;
        for (char32_t cp : label) ascii = ascii && cp < 0x80;
        if (ascii) {
            for (char32_t cp : label) result += static_cast<char>(cp);
        } else {
            std::string code = PunycodeEncode(LowerCase(label));
            if (code.empty()) return false;
            result += "xn--" + code;
        }
        label.clear();
        return true;
    };
    for (size_t i = 0; i < host.size();) {
        char32_t cp;
        if (!NextUtf8(host, i, cp)) return false;
        if (IsLabelSeparator(cp)) {
            if (!flush()) return false;
            result += '.';
        } else {
            label += cp;
        }
    }
    if (!flush()) return false;
    out += result;
    return true;
}

bool IsSchemeChar(char c, bool first) {
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return first ? alpha : alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The length of "scheme:" at the start, 0 when there is none.
size_t SchemeLength(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsSchemeChar(s[i], i == 0)) ++i;
    return i > 0 && i < s.size() && s[i] == ':' ? i + 1 : 0;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Utf16ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) AppendUtf8(out, NextCodePoint(text, i));
    return out;
}

std::wstring Utf8ToUtf16(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        AppendUtf16(out, NextUtf8(text, i, cp) ? cp : kReplacement);
    }
    return out;
}

bool IsUtf8(std::string_view text) {
    char32_t cp;
    for (size_t i = 0; i < text.size();)
        if (!NextUtf8(text, i, cp)) return false;
    return true;
}

std::wstring AnsiToUtf16(std::string_view text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

std::string PunycodeEncode(std::u32string_view input) {
    const uint32_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
    auto digit = [](uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); };
    auto adapt = [&](uint32_t delta, uint32_t points, bool first) {
        delta = first ? delta / damp : delta / 2;
        delta += delta / points;
        uint32_t k = 0;
        while (delta > ((base - tmin) * tmax) / 2) {
            delta /= base - tmin;
            k += base;
        }
        return k + (base - tmin + 1) * delta / (delta + skew);
    };
    std::string out;
    for (char32_t cp : input)
        if (cp < 0x80) out += static_cast<char>(cp);
    const uint32_t basic = static_cast<uint32_t>(out.size());
    if (basic > 0) out += '-';
    uint32_t n = 0x80, delta = 0, bias = 72, handled = basic;
    const uint32_t total = static_cast<uint32_t>(input.size());
    while (handled < total) {
        uint32_t m = UINT32_MAX;
        for (char32_t cp : input)
            if (cp >= n && cp < m) m = cp;
        if (m - n > (UINT32_MAX - delta) / (handled + 1)) return "";
        delta += (m - n) * (handled + 1);
        n = m;
        for (char32_t cp : input) {
            if (cp < n && ++delta == 0) return "";
            if (cp != n) continue;
            uint32_t q = delta;
            for (uint32_t k = base;; k += base) {
                const uint32_t t = k <= bias ? tmin : k >= bias + tmax ? tmax : k - bias;
                if (q < t) break;
                out += digit(t + (q - t) % (base - t));
                q = (q - t) / (base - t);
            }
            out += digit(q);
            bias = adapt(delta, handled + 1, handled == basic);
            delta = 0;
            ++handled;
        }
        ++delta;
        ++n;
    }
    return out;
}

std::string AddressToAscii(std::string_view s) {
    if (IsAscii(s)) return std::string(s);
    // A local path ("C:\docs\北京.txt", "\\server\share") can only be kept as the file
    // address that names it, since an escaped path is no path.
    const bool drive = s.size() >= 3 && IsSchemeChar(s[0], true) && s[1] == ':' && (s[2] == '\\' || s[2] == '/');
    if (drive || s.substr(0, 2) == "\\\\") {
        std::string address = drive ? "file:///" + std::string(s) : "file:" + std::string(s);
        for (char& c : address)
            if (c == '\\') c = '/';
        return AddressToAscii(address);
    }
    std::string out;
    size_t i = SchemeLength(s);
    out.append(s.substr(0, i));
    // Where a host stands: after "//" of a scheme, or at the start of an address typed without
    // one when its first part is a dotted name ("例え.jp/北京").
    bool hasHost = false;
    if (i > 0) {
        if (s.substr(i, 2) == "//") {
            out += "//";
            i += 2;
            hasHost = true;
        }
    } else {
        const size_t end = s.find_first_of("/?#\\:@");
        std::wstring first = Utf8ToUtf16(s.substr(0, end));
        for (wchar_t c : first) hasHost = hasHost || IsLabelSeparator(c);
    }
    if (hasHost) {
        const size_t end = std::min(s.find_first_of("/?#\\", i), s.size());
        std::string_view authority = s.substr(i, end - i);
        const size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            AppendEscaped(out, authority.substr(0, at + 1));
            authority.remove_prefix(at + 1);
        }
        // A port follows the last ":" that is not inside an IPv6 literal's brackets.
        size_t colon = authority.rfind(':');
        if (colon != std::string_view::npos && authority.find(']', colon) != std::string_view::npos)
            colon = std::string_view::npos;
        const std::string_view host = authority.substr(0, colon);
        if (!HostToAscii(host, out)) AppendEscaped(out, host);
        if (colon != std::string_view::npos) AppendEscaped(out, authority.substr(colon));
        i = end;
    }
    AppendEscaped(out, s.substr(i));
    return out;
}

std::string AddressToAscii(std::wstring_view utf16) { return AddressToAscii(Utf16ToUtf8(utf16)); }

TDescriptionText DescriptionToAnsi(std::wstring_view s) {
    TDescriptionText result;
    result.Text.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        const char32_t cp = NextCodePoint(s, i);
        if (cp < 0x80) {
            result.Text += static_cast<char>(cp);
            continue;
        }
        char bytes[8];
        BOOL usedDefault = FALSE;
        const int n = cp == kReplacement && s[start] != 0xFFFD
                          ? 0
                          : WideCharToMultiByte(CP_ACP, 0, s.data() + start, static_cast<int>(i - start), bytes,
                                                sizeof bytes, nullptr, &usedDefault);
        // A character the system fits to the path's separator or to a control character would
        // change the path or the field's meaning; it is left out like one that has no fit.
        const bool fits = n > 0 && !usedDefault && !(n == 1 && (bytes[0] == '\\' || static_cast<unsigned char>(bytes[0]) < 0x20));
        if (fits) {
            result.Text.append(bytes, n);
        } else {
            std::wstring_view character = s.substr(start, i - start);
            if (result.LeftOut.find(character) == std::wstring::npos) result.LeftOut += character;
        }
    }
    return result;
}

TDescriptionText DescriptionToAnsi(std::string_view utf8) { return DescriptionToAnsi(Utf8ToUtf16(utf8)); }

std::string NameCharacters(std::wstring_view characters) {
    std::string out;
    for (size_t i = 0; i < characters.size();) {
        char buffer[16];
        wsprintfA(buffer, "U+%04X", static_cast<unsigned>(NextCodePoint(characters, i)));
        if (!out.empty()) out += ", ";
        out += buffer;
    }
    return out;
}

std::wstring CutUtf16(std::wstring_view text, size_t n) {
    if (text.size() <= n) return std::wstring(text);
    if (n > 0 && IsHighSurrogate(text[n - 1]) && IsLowSurrogate(text[n])) --n;
    return std::wstring(text.substr(0, n));
}
