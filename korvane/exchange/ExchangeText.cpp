// Interim conversions until the store's own pair exists: percent-encoding of every non-ASCII
// byte of an address, best fit of descriptions one character at a time.
#include "ExchangeText.h"
#include "Bookmarks.h"
#include <windows.h>

std::string AddressForRecord(std::string_view utf8) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c > 0x20 && c < 0x7F) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string DescriptionForRecord(std::string_view utf8, int& leftOut) {
    leftOut = 0;
    bool ascii = true;
    for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(utf8);
    std::wstring w = Utf8ToWide(utf8);
    std::string out;
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] < 0x80) { out += static_cast<char>(w[i]); continue; }
        int len = (w[i] >= 0xD800 && w[i] <= 0xDBFF && i + 1 < w.size()) ? 2 : 1;
        char buf[8];
        BOOL usedDefault = FALSE;
        int n = WideCharToMultiByte(CP_ACP, 0, w.data() + i, len, buf, sizeof buf, nullptr, &usedDefault);
        if (n <= 0 || usedDefault) ++leftOut;
        else out.append(buf, n);
        i += len - 1;
    }
    return out;
}
