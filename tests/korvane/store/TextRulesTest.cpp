// The conversions of outside text into a record's texts: addresses to their ASCII form (checked
// against the platform's own IDNA conversion), descriptions to the ANSI code page by best fit.
#include "TextRules.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

std::string Utf8(const std::wstring& w) { return Utf16ToUtf8(w); }

}  // namespace

TEST(TextRules, AddressesBecomeTheirAsciiForm) {
    struct Case { const char* In; const char* Out; const char* Why; } cases[] = {
        {u8"http://例え.jp/北京?q=😀", "http://xn--r8jz45g.jp/%E5%8C%97%E4%BA%AC?q=%F0%9F%98%80",
         "host by IDNA, path and query as escaped UTF-8, a character beyond the BMP whole"},
        {"http://Example.COM/a b?x=%zz&y=%E5#Top", "http://Example.COM/a b?x=%zz&y=%E5#Top",
         "ASCII already: byte for byte, case, blanks and stray escapes included"},
        {"", "", "empty"},
        {u8"https://jürgen:pässe@BÜCHER.de:8080/straße#süd",
         "https://j%C3%BCrgen:p%C3%A4sse@xn--bcher-kva.de:8080/stra%C3%9Fe#s%C3%BCd",
         "user and password escaped, the label lower-cased as IDNA does, the port kept"},
        {u8"http://例え。jp/", "http://xn--r8jz45g.jp/", "the ideographic full stop separates labels"},
        {u8"http://Www.例え.JP/", "http://Www.xn--r8jz45g.JP/", "ASCII labels keep their case"},
        {u8"例え.jp/北京", "xn--r8jz45g.jp/%E5%8C%97%E4%BA%AC", "typed without a scheme"},
        {u8"北京", "%E5%8C%97%E4%BA%AC", "no dotted host: only escaped"},
        {u8"http://例え.jp/%E5%8C%97北", "http://xn--r8jz45g.jp/%E5%8C%97%E5%8C%97", "an escape already there stays"},
        {u8"mailto:jürgen@example.com", "mailto:j%C3%BCrgen@example.com", "no authority after the scheme"},
        {u8"http://[::1]:8080/ü", "http://[::1]:8080/%C3%BC", "an IPv6 literal with its port"},
        {u8"http://пример.рф/", "http://xn--e1afmkfd.xn--p1ai/", "every label of the host"},
        {u8"C:\\Docs\\北京.txt", "file:///C:/Docs/%E5%8C%97%E4%BA%AC.txt", "a local path becomes its file address"},
        {u8"\\\\server\\share\\ü", "file://server/share/%C3%BC", "so does a network path"},
        {"http://a/\xff\xfe?\xe9", "http://a/%FF%FE?%E9", "bytes that are no UTF-8 are escaped as they are"},
        {"http://b\xfc" "cher.de/", "http://b%FCcher.de/", "a host that is no UTF-8 is escaped, not guessed"},
    };
    for (const Case& c : cases) EXPECT_EQ(AddressToAscii(std::string_view(c.In)), c.Out) << c.Why;
    // From UTF-16, a lone surrogate cannot be kept and becomes U+FFFD.
    EXPECT_EQ(AddressToAscii(std::wstring_view(L"http://a/\xD800x")), "http://a/%EF%BF%BDx");
    EXPECT_EQ(AddressToAscii(std::wstring_view(L"http://\x4F8B\x3048.jp/\x5317")), "http://xn--r8jz45g.jp/%E5%8C%97");
}

TEST(TextRules, PunycodeMatchesTheStandardsSamples) {
    struct Case { std::u32string In; const char* Out; } cases[] = {
        {U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628\u064A\u061F",
         "egbpdaj6bu4bxfgehfvwxn"},
        {U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", "ihqwcrb4cv8a8dqg056pqjye"},
        {U"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", "3B-ww4c5e180e575a65lsy2b"},
        {U"-> $1.00 <-", "-> $1.00 <--"},
        {U"b\u00fccher", "bcher-kva"},
        {U"\U0001F600", "e28h"},
        {U"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PunycodeEncode(c.In), c.Out) << c.Out;
}

// The platform's IDNA conversion, where it has one, must agree with ours on ordinary hosts.
TEST(TextRules, HostsAgreeWithThePlatformsIdna) {
    using IdnToAsciiFn = int(WINAPI*)(DWORD, LPCWSTR, int, LPWSTR, int);
    auto idn = reinterpret_cast<IdnToAsciiFn>(GetProcAddress(GetModuleHandleA("kernel32"), "IdnToAscii"));
    if (!idn) idn = reinterpret_cast<IdnToAsciiFn>(GetProcAddress(LoadLibraryA("normaliz.dll"), "IdnToAscii"));
    if (!idn) GTEST_SKIP() << "the platform has no IdnToAscii";
    const wchar_t* hosts[] = {L"\x4F8B\x3048.jp", L"b\xFC" L"cher.de", L"B\xDC" L"CHER.DE", L"\x043F\x0440\x0438\x043C\x0435\x0440.\x0440\x0444",
                              L"\x03B5\x03BB\x03BB\x03B7\x03BD\x03B9\x03BA\x03AC.gr", L"\x4E2D\x6587.\x4E2D\x56FD",
                              L"m\xFCnchen.example.com", L"\xD55C\xAD6D.kr", L"caf\xE9.fr", L"example.com"};
    for (const wchar_t* host : hosts) {
        wchar_t expected[256] = L"";
        ASSERT_GT(idn(0, host, -1, expected, 256), 0) << Utf8(host);
        std::string ours = AddressToAscii(std::wstring(L"http://") + host + L"/");
        std::string platform = "http://" + Utf8(expected) + "/";
        // The platform lower-cases ASCII labels too; ours keep them byte for byte.
        CharLowerA(&ours[0]);
        CharLowerA(&platform[0]);
        EXPECT_EQ(ours, platform) << Utf8(host);
    }
}

TEST(TextRules, DescriptionsKeepWhatTheCodePageHas) {
    if (GetACP() != 1252) GTEST_SKIP() << "the table is written for code page 1252";
    struct Case { std::wstring In; const char* Out; std::wstring LeftOut; const char* Why; } cases[] = {
        {L"Caf\xE9 \x2014 na\xEFve \x201Cquoted\x201D", "Caf\xE9 \x97 na\xEFve \x93quoted\x94", L"",
         "every character of the code page kept, the em dash included"},
        {L"x \x2212 y, \x0101, \x0141\xF3" L"d\x017A", "x - y, a, L\xF3" "dz", L"",
         "the closest character where the system knows one"},
        {L"Beijing \x5317\x4EAC\x5317 \xD83D\xDE00!", "Beijing  !", L"\x5317\x4EAC\xD83D\xDE00",
         "no fit: left out, each named once, a pair whole"},
        {L"Is it? a\x2015" L"b", "Is it? ab", L"\x2015", "a typed ? stays, the default character never comes"},
        {L"left\xFF3Cright", "leftright", L"\xFF3C", "a fit to the path's separator would split the path"},
        {L"lone \xDC00 half", "lone  half", L"\xDC00", "half a pair is no character"},
        {L"", "", L"", "empty"},
    };
    for (const Case& c : cases) {
        TDescriptionText t = DescriptionToAnsi(std::wstring_view(c.In));
        EXPECT_EQ(t.Text, c.Out) << c.Why;
        EXPECT_EQ(t.LeftOut, c.LeftOut) << c.Why;
        // The UTF-8 way in gives the same.
        if (c.In.find(L'\xDC00') == std::wstring::npos) {
            EXPECT_EQ(DescriptionToAnsi(std::string_view(Utf8(c.In))).Text, c.Out) << c.Why;
        }
    }
    EXPECT_EQ(NameCharacters(L"\x5317\x4EAC\xD83D\xDE00"), "U+5317, U+4EAC, U+1F600");
}

TEST(TextRules, UnicodeFormsAndCuts) {
    const std::wstring text = L"a\xE9\x5317\xD83D\xDE00";
    EXPECT_EQ(Utf16ToUtf8(text), u8"aé北😀");
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    // Malformed UTF-8: a stray continuation byte, an overlong form, a cut sequence.
    EXPECT_EQ(Utf8ToUtf16("a\x80" "b\xC0\xAF" "c\xE5\x8C"), L"a\xFFFD" L"b\xFFFD\xFFFD" L"c\xFFFD\xFFFD");
    EXPECT_EQ(AnsiToUtf16("caf\xE9"), L"caf\xE9");
    EXPECT_EQ(CutUtf16(text, 4), L"a\xE9\x5317");  // not between the pair's halves
    EXPECT_EQ(CutUtf16(text, 5), text);
    EXPECT_EQ(CutUtf16(text, 2), L"a\xE9");
}
