// The one pair of conversions from text of the outside world (UTF-16 or UTF-8) into what a link
// record holds (the system's ANSI code page): an address becomes its standard ASCII form, which
// loses nothing, and a description keeps what the code page can show and says what it left out.
#pragma once
#include <string>
#include <string_view>

// One code point as UTF-8 (a valid one: callers replace what is not).
void AppendUtf8(std::string& out, char32_t cp);
// Between the Unicode forms. A lone surrogate, or a byte that starts no UTF-8 sequence, becomes
// U+FFFD.
std::string Utf16ToUtf8(std::wstring_view text);
std::wstring Utf8ToUtf16(std::string_view text);
// Whether the bytes are well-formed UTF-8 throughout (no overlong forms, surrogates or values
// past U+10FFFF).
bool IsUtf8(std::string_view text);
// Text in the system's ANSI code page (a record's texts) as UTF-16.
std::wstring AnsiToUtf16(std::string_view text);

// The address as browsers send it over the wire: the host of a "scheme://" address (or of an
// address that starts with a dotted host name) by IDNA, each label with other than ASCII
// characters lower-cased and written as "xn--" and its Punycode; everything else that is not
// ASCII as the percent-escaped bytes of its UTF-8. ASCII stays as it is, "%xx" included, so an
// address that is ASCII already comes back byte for byte, and nothing is lost.
std::string AddressToAscii(std::string_view utf8);
std::string AddressToAscii(std::wstring_view utf16);

// RFC 3492's encoding of one label's code points, without the "xn--" in front. Empty when the
// label does not fit the algorithm's 32-bit counters (thousands of characters).
std::string PunycodeEncode(std::u32string_view label);

// A description in the ANSI code page: every character the code page has, the platform's
// closest one for the others where it knows one (an em dash in a code page without it becomes
// "-"), and none at all for the rest. Never a "?" (or the code page's other default character)
// that was not typed, and never a "\" that was not typed, since that would split the path.
struct TDescriptionText {
    std::string Text;
    // The characters left out, each once, in the order they first came.
    std::wstring LeftOut;
};
TDescriptionText DescriptionToAnsi(std::wstring_view utf16);
TDescriptionText DescriptionToAnsi(std::string_view utf8);

// The characters left out, named for a notice the code page cannot show them in:
// "U+5317, U+4EAC, U+1F600".
std::string NameCharacters(std::wstring_view characters);

// A UTF-16 text cut to at most n units, never between the halves of a surrogate pair.
std::wstring CutUtf16(std::wstring_view text, size_t n);
