// Fuzz target: the store's conversions of outside text into a record's texts. The input is taken
// as UTF-8 (well-formed or not) and as UTF-16 (its bytes in pairs): the address's form must be
// ASCII, unchanged for ASCII, unchanged when converted again and the same from either Unicode
// form; the Punycode of its code points must decode back to them; the description must keep its
// "\" and never gain a "?", list only characters it really left out, and come back unchanged
// from the code page.
#include "FuzzDriver.h"

#include "TextRules.h"

#include <algorithm>
#include <cstring>

namespace {

std::u32string CodePoints(const std::wstring& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        out += c;
    }
    return out;
}

// RFC 3492's decoder, to prove the encoder loses nothing. False for a text no encoder writes.
bool PunycodeDecode(const std::string& code, std::u32string& out) {
    const uint32_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
    out.clear();
    size_t b = code.rfind('-');
    if (b == std::string::npos) b = 0;
    for (size_t j = 0; j < b; ++j) out += static_cast<unsigned char>(code[j]);
    uint32_t n = 0x80, i = 0, bias = 72;
    for (size_t in = b > 0 ? b + 1 : 0; in < code.size();) {
        const uint32_t oldi = i;
        uint32_t w = 1;
        for (uint32_t k = base;; k += base) {
            if (in >= code.size()) return false;
            const char c = code[in++];
            const uint32_t digit = c >= 'a' && c <= 'z' ? c - 'a' : c >= '0' && c <= '9' ? c - '0' + 26 : base;
            if (digit >= base || digit > (UINT32_MAX - i) / w) return false;
            i += digit * w;
            const uint32_t t = k <= bias ? tmin : k >= bias + tmax ? tmax : k - bias;
            if (digit < t) break;
            if (w > UINT32_MAX / (base - t)) return false;
            w *= base - t;
        }
        const uint32_t points = static_cast<uint32_t>(out.size()) + 1;
        uint32_t delta = oldi == 0 ? (i - oldi) / damp : (i - oldi) / 2;
        delta += delta / points;
        uint32_t k = 0;
        while (delta > ((base - tmin) * tmax) / 2) {
            delta /= base - tmin;
            k += base;
        }
        bias = k + (base - tmin + 1) * delta / (delta + skew);
        if (i / points > UINT32_MAX - n) return false;
        n += i / points;
        i %= points;
        out.insert(out.begin() + i, n);
        ++i;
    }
    return true;
}

bool IsAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

class TextRulesFuzz : public fuzz::Target {
public:
    TextRulesFuzz() : Target("textrules") {}

    fuzz::InputFormat Format() const override {
        fuzz::InputFormat format;
        format.Tokens = {"http://", "https://", "//", "@", ":", "[", "]", "%", "%E5", ".", "\xE3\x80\x82", "xn--",
                         "\\", "?", "#", "C:\\", "\\\\", u8"例え", u8"😀", "\xED\xA0\x80", "\xC0\xAF", "\xFF", u8"＼", u8"？", u8"−", u8"—"};
        format.Separators = "/.?#@:";
        return format;
    }

    fuzz::Outcome Run(const std::string& input) override {
        // The address, from UTF-8 as an import gives it.
        const std::string address = AddressToAscii(std::string_view(input));
        FUZZ_CHECK(IsAscii(address), "an address form that is not ASCII: " + address.substr(0, 80));
        if (IsAscii(input)) FUZZ_CHECK(address == input, "an ASCII address changed");
        FUZZ_CHECK(AddressToAscii(std::string_view(address)) == address, "the form changes when converted again");
        FUZZ_CHECK(address.size() <= input.size() * 12 + 16, "the form grew beyond what escapes need");
        // The same text from UTF-16 (the dialog's fields) gives the same form.
        const std::wstring wide = Utf8ToUtf16(input);
        FUZZ_CHECK(AddressToAscii(std::wstring_view(wide)) == AddressToAscii(std::string_view(Utf16ToUtf8(wide))),
                   "the UTF-16 and UTF-8 ways differ");

        // Punycode loses nothing.
        const std::u32string points = CodePoints(wide);
        const std::string code = PunycodeEncode(points);
        FUZZ_CHECK(IsAscii(code), "Punycode that is not ASCII");
        std::u32string back;
        if (!code.empty() || points.empty())
            FUZZ_CHECK(PunycodeDecode(code, back) && back == points, "Punycode does not decode back: " + code.substr(0, 80));

        // The description, from the input's bytes taken as UTF-16.
        std::wstring units(input.size() / 2, L'\0');
        if (!units.empty()) std::memcpy(&units[0], input.data(), units.size() * 2);
        for (const std::wstring& typed : {units, wide}) {
            const TDescriptionText d = DescriptionToAnsi(std::wstring_view(typed));
            FUZZ_CHECK(std::count(d.Text.begin(), d.Text.end(), '\\') == std::count(typed.begin(), typed.end(), L'\\'),
                       "a \\ the user did not type, or one lost");
            FUZZ_CHECK(std::count(d.Text.begin(), d.Text.end(), '?') <= std::count(typed.begin(), typed.end(), L'?'),
                       "a ? the user did not type");
            for (wchar_t c : d.LeftOut) {
                FUZZ_CHECK(c >= 0x80, "an ASCII character left out");
                FUZZ_CHECK(typed.find(c) != std::wstring::npos, "a character left out that was not there");
            }
            FUZZ_CHECK(d.Text.size() <= typed.size() * 2, "a description longer than two bytes a character");
            const TDescriptionText again = DescriptionToAnsi(std::wstring_view(AnsiToUtf16(d.Text)));
            FUZZ_CHECK(again.Text == d.Text && again.LeftOut.empty(), "the kept description changes when read again");
        }
        return fuzz::Outcome::Accepted;
    }
};

}  // namespace

FUZZ_MAIN(TextRulesFuzz)
