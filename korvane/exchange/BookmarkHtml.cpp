// The bookmark file's reader (one pass over the text, no regular expressions, no recursion) and
// its writer.
#include "BookmarkHtml.h"
#include "TextRules.h"
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool SameUpper(std::string_view a, std::string_view upper) {
    if (a.size() != upper.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != upper[i]) return false;
    return true;
}

size_t FindUpper(std::string_view s, std::string_view upper, size_t from = 0) {
    if (upper.empty() || s.size() < upper.size()) return std::string_view::npos;
    for (size_t i = from; i + upper.size() <= s.size(); ++i)
        if (SameUpper(s.substr(i, upper.size()), upper)) return i;
    return std::string_view::npos;
}

// A code point an entity names, as UTF-8; one no text may hold (zero, a surrogate, past the
// last) becomes the replacement character, as browsers read it.
void AppendEntity(std::string& out, unsigned cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    AppendUtf8(out, cp);
}

// HTML's Latin-1 names in the order of their code points 160..255, and the others bookmark
// titles use.
const char* const kLatin1Names[96] = {
    "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf",
    "laquo", "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para",
    "middot", "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc",
    "Euml", "Igrave", "Iacute", "Icirc", "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc",
    "Otilde", "Ouml", "times", "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN",
    "szlig", "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig", "ccedil", "egrave",
    "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml", "eth", "ntilde", "ograve",
    "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute", "ucirc", "uuml",
    "yacute", "thorn", "yuml"};

const std::unordered_map<std::string, unsigned>& EntityTable() {
    static const std::unordered_map<std::string, unsigned> table = [] {
        std::unordered_map<std::string, unsigned> t = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''},
            {"AMP", '&'}, {"LT", '<'}, {"GT", '>'}, {"QUOT", '"'},
            {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018}, {"rsquo", 0x2019},
            {"sbquo", 0x201A}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bdquo", 0x201E},
            {"hellip", 0x2026}, {"bull", 0x2022}, {"euro", 0x20AC}, {"trade", 0x2122},
            {"dagger", 0x2020}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"OElig", 0x152},
            {"oelig", 0x153}, {"Scaron", 0x160}, {"scaron", 0x161}, {"Yuml", 0x178},
            {"thinsp", 0x2009}, {"ensp", 0x2002}, {"emsp", 0x2003}, {"zwnj", 0x200C},
            {"zwj", 0x200D}, {"larr", 0x2190}, {"rarr", 0x2192}, {"hearts", 0x2665}};
        for (unsigned i = 0; i < 96; ++i) t.emplace(kLatin1Names[i], 160 + i);
        return t;
    }();
    return table;
}

// Whitespace runs become one blank, none at the ends (as the browsers show a title).
std::string CollapseSpace(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool blank = false;
    for (char c : s) {
        if (IsSpace(c)) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

struct Attribute {
    std::string_view Name, Value;
};

struct Tag {
    std::string_view Name;   // as written
    bool End = false;
    std::vector<Attribute> Attributes;
    std::string_view Get(std::string_view upperName) const {
        for (const Attribute& a : Attributes)
            if (SameUpper(a.Name, upperName)) return a.Value;
        return {};
    }
    bool Has(std::string_view upperName) const {
        for (const Attribute& a : Attributes)
            if (SameUpper(a.Name, upperName)) return true;
        return false;
    }
};

// Where the reader found that no double (0) or single (1) quote follows: searching again from
// a later place would scan the same rest of the text for nothing, once per attribute.
struct QuoteMemory {
    size_t NoneFrom[2] = {std::string_view::npos, std::string_view::npos};
    size_t Find(std::string_view s, char quote, size_t from) {
        size_t& none = NoneFrom[quote == '"' ? 0 : 1];
        if (none != std::string_view::npos && from >= none) return std::string_view::npos;
        size_t at = s.find(quote, from);
        if (at == std::string_view::npos) none = from;
        return at;
    }
};

// Reads the tag that starts at s[i] == '<' and returns the index after it; npos when s[i]
// starts no tag (the '<' is then text).
size_t ReadTag(std::string_view s, size_t i, Tag& tag, QuoteMemory& quotes) {
    size_t p = i + 1;
    tag.Name = {};
    tag.End = false;
    tag.Attributes.clear();   // its room is kept for the next tag
    if (p < s.size() && s[p] == '/') {
        tag.End = true;
        ++p;
    }
    if (p >= s.size() || !IsAlpha(s[p])) return std::string_view::npos;
    size_t nameStart = p;
    while (p < s.size() && !IsSpace(s[p]) && s[p] != '>' && s[p] != '/') ++p;
    tag.Name = s.substr(nameStart, p - nameStart);
    for (;;) {
        while (p < s.size() && (IsSpace(s[p]) || s[p] == '/')) ++p;
        if (p >= s.size()) return s.size();
        if (s[p] == '>') return p + 1;
        size_t a = p;
        while (p < s.size() && !IsSpace(s[p]) && s[p] != '=' && s[p] != '>' && s[p] != '/') ++p;
        if (p == a) ++p;   // a stray '=' or the like
        Attribute attr{s.substr(a, p - a), {}};
        size_t q = p;
        while (q < s.size() && IsSpace(s[q])) ++q;
        if (q < s.size() && s[q] == '=') {
            ++q;
            while (q < s.size() && IsSpace(s[q])) ++q;
            if (q < s.size() && (s[q] == '"' || s[q] == '\'')) {
                char quote = s[q];
                size_t end = quotes.Find(s, quote, q + 1);
                // A quote never closed would swallow the rest of the file: the tag's end ends it.
                if (end == std::string_view::npos) {
                    size_t close = s.find('>', q + 1);
                    end = close == std::string_view::npos ? s.size() : close;
                }
                attr.Value = s.substr(q + 1, end - q - 1);
                p = end < s.size() && s[end] == quote ? end + 1 : end;
            } else {
                size_t v = q;
                while (q < s.size() && !IsSpace(s[q]) && s[q] != '>') ++q;
                attr.Value = s.substr(v, q - v);
                p = q;
            }
        }
        if (tag.Attributes.size() < 64) tag.Attributes.push_back(attr);
    }
}

struct CodePageName {
    const char* Name;
    unsigned CodePage;
};
const CodePageName kCharsets[] = {
    {"UTF-8", 65001}, {"UTF8", 65001}, {"US-ASCII", 1252}, {"ASCII", 1252}, {"ISO-8859-1", 1252},
    {"LATIN1", 1252}, {"ISO-8859-15", 28605}, {"SHIFT_JIS", 932}, {"SJIS", 932},
    {"X-SJIS", 932}, {"EUC-JP", 20932}, {"GB2312", 936}, {"GBK", 936}, {"BIG5", 950},
    {"EUC-KR", 949}, {"KS_C_5601-1987", 949}, {"KOI8-R", 20866}, {"KOI8-U", 21866}};

// The code page a META line's charset names; 0 for none or an unknown name.
unsigned CharsetCodePage(std::string_view head) {
    size_t at = FindUpper(head, "CHARSET");
    if (at == std::string_view::npos) return 0;
    size_t p = at + 7;
    while (p < head.size() && (IsSpace(head[p]) || head[p] == '=' || head[p] == '"' || head[p] == '\'')) ++p;
    size_t e = p;
    while (e < head.size() && (IsAlpha(head[e]) || (head[e] >= '0' && head[e] <= '9') || head[e] == '-' || head[e] == '_')) ++e;
    std::string name;
    for (char c : head.substr(p, e - p)) name += Upper(c);
    for (const CodePageName& c : kCharsets)
        if (name == c.Name) return c.CodePage;
    for (const char* prefix : {"WINDOWS-", "CP", "X-CP"}) {
        size_t n = std::strlen(prefix);
        if (name.size() > n && name.compare(0, n, prefix) == 0) {
            unsigned cp = 0;
            for (char c : name.substr(n)) {
                if (c < '0' || c > '9' || cp > 100000) return 0;
                cp = cp * 10 + (c - '0');
            }
            return cp;
        }
    }
    if (name.size() > 9 && name.compare(0, 9, "ISO-8859-") == 0) {
        int n = std::atoi(name.c_str() + 9);
        if (n >= 2 && n <= 16) return 28590 + n;
    }
    return 0;
}

// The file's text as UTF-8: the bytes themselves when they are (held in the view), else a
// converted copy in storage.
std::string_view DecodeFile(std::string_view bytes, std::string& storage) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return bytes.substr(3);
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        std::wstring w;
        w.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            w += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        return storage = Utf16ToUtf8(w);
    }
    // The charset is named before the first list; the first 64 KiB are enough to find it.
    std::string_view head = bytes.substr(0, std::min<size_t>(bytes.size(), 65536));
    size_t dl = FindUpper(head, "<DL");
    if (dl != std::string_view::npos) head = head.substr(0, dl);
    unsigned cp = CharsetCodePage(head);
    if ((cp == 0 || cp == 65001) && IsUtf8(bytes)) return bytes;
    // Files that say UTF-8 and are not were written in the system's code page.
    if (cp == 0 || cp == 65001) return storage = AnsiToUtf8(bytes);
    return storage = CodePageToUtf8(bytes, cp);
}

}  // namespace

std::string DecodeEntities(std::string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        i = amp + 1;
        if (i < text.size() && text[i] == '#') {
            size_t p = i + 1;
            bool hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
            if (hex) ++p;
            unsigned long cp = 0;
            size_t digits = p;
            while (p < text.size()) {
                char c = text[p];
                int d = (c >= '0' && c <= '9') ? c - '0'
                      : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                      : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
                if (d < 0) break;
                if (cp <= 0x10FFFF) cp = cp * (hex ? 16 : 10) + d;
                ++p;
            }
            if (p == digits) {
                out += '&';
                continue;
            }
            AppendEntity(out, cp > 0x10FFFF ? 0xFFFD : static_cast<unsigned>(cp));
            i = (p < text.size() && text[p] == ';') ? p + 1 : p;
            continue;
        }
        size_t p = i;
        while (p < text.size() && p - i < 10 && (IsAlpha(text[p]) || (text[p] >= '0' && text[p] <= '9'))) ++p;
        std::string name(text.substr(i, p - i));
        const auto& table = EntityTable();
        auto it = table.find(name);
        bool terminated = p < text.size() && text[p] == ';';
        // Without its semicolon only the four markup characters are taken, as browsers do; and
        // not in an attribute when "=" or a letter follows, as in an address's query
        // "?a=1&lt=2", which some producers write without escaping its "&".
        const bool wordFollows = p < text.size() && (text[p] == '=' || IsAlpha(text[p]) || (text[p] >= '0' && text[p] <= '9'));
        const bool bare = !terminated && it != table.end() && it->second < 0x80 && !(attribute && wordFollows);
        if (it != table.end() && (terminated || bare)) {
            AppendEntity(out, it->second);
            i = terminated ? p + 1 : p;
        } else {
            out += '&';
        }
    }
    return out;
}

int64_t ParseAddDate(std::string_view text) {
    size_t p = 0;
    while (p < text.size() && IsSpace(text[p])) ++p;
    int64_t v = 0;
    size_t digits = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        if (v < 100000000000000000LL) v = v * 10 + (text[p] - '0');
        ++p;
        ++digits;
    }
    if (digits == 0 || v <= 0) return 0;
    // Seconds now have 10 digits, milliseconds 13 and microseconds 16; the thresholds lie
    // between, so any date from 1973 to 5138 reads in its own unit.
    if (v >= 100000000000000LL) return v / 1000000;
    if (v >= 100000000000LL) return v / 1000;
    return v;
}

TBookmarkTree ReadBookmarkHtml(std::string_view bytes) {
    std::string storage;
    const std::string_view s = DecodeFile(bytes, storage);
    TBookmarkTree tree;
    constexpr int kDropped = -2;       // a folder too deep to keep: its contents are left out
    std::vector<int> open{0};          // folders of the <DL> lists open
    int pending = -1;                  // a folder heading that the next <DL> opens
    enum class Capture { None, Link, Folder } capture = Capture::None;
    std::string captured;
    std::string href;
    int64_t added = 0;

    auto finish = [&] {
        if (capture == Capture::None) return;
        int folder = open.back();
        std::string title = CollapseSpace(DecodeEntities(captured));
        if (capture == Capture::Link) {
            if (folder == kDropped) ++tree.LeftOut;
            else tree.AddLink(folder, std::move(title), CollapseSpace(DecodeEntities(href, true)), added);
        } else {
            if (folder == kDropped) {
                ++tree.LeftOut;
                pending = kDropped;
            } else {
                int made = tree.AddFolder(folder, std::move(title), added);
                pending = made < 0 ? kDropped : made;
            }
        }
        capture = Capture::None;
        captured.clear();
    };

    size_t i = 0;
    Tag tag;
    QuoteMemory quotes;
    while (i < s.size()) {
        size_t lt = s.find('<', i);
        size_t textEnd = lt == std::string_view::npos ? s.size() : lt;
        if (capture != Capture::None && captured.size() < 4 * MaxBookmarkText)
            captured.append(s.substr(i, std::min(textEnd - i, 4 * MaxBookmarkText)));
        if (lt == std::string_view::npos) break;
        if (s.compare(lt, 4, "<!--") == 0) {
            size_t e = s.find("-->", lt + 4);
            i = e == std::string_view::npos ? s.size() : e + 3;
            continue;
        }
        if (lt + 1 < s.size() && (s[lt + 1] == '!' || s[lt + 1] == '?')) {
            size_t e = s.find('>', lt);
            i = e == std::string_view::npos ? s.size() : e + 1;
            continue;
        }
        size_t after = ReadTag(s, lt, tag, quotes);
        if (after == std::string_view::npos) {
            if (capture != Capture::None) captured += '<';
            i = lt + 1;
            continue;
        }
        i = after;
        const std::string_view name = tag.Name;
        if (SameUpper(name, "A")) {
            if (tag.End) {
                finish();
            } else {
                finish();
                if (tag.Has("HREF")) {
                    capture = Capture::Link;
                    href = std::string(tag.Get("HREF").substr(0, 4 * MaxBookmarkText));
                    added = ParseAddDate(tag.Get("ADD_DATE"));
                } else {
                    ++tree.LeftOut;   // an anchor with no address is no link
                }
            }
        } else if (SameUpper(name, "H3")) {
            finish();
            if (!tag.End) {
                capture = Capture::Folder;
                added = ParseAddDate(tag.Get("ADD_DATE"));
            }
        } else if (SameUpper(name, "DL")) {
            finish();
            if (tag.End) {
                if (open.size() > 1) open.pop_back();
            } else {
                open.push_back(pending != -1 ? pending : open.back());
            }
            pending = -1;
        } else if (SameUpper(name, "DT")) {
            finish();
            if (!tag.End) pending = -1;   // a heading with no list of its own stays empty
        } else if (SameUpper(name, "DD") || SameUpper(name, "HR") || SameUpper(name, "H1") ||
                   SameUpper(name, "TITLE")) {
            // Notes, separators and the file's own heading end a title left open; other markup
            // inside a title (<B>, <P> and the like) is passed over.
            finish();
        }
    }
    finish();
    return tree;
}

// --- writer -----------------------------------------------------------------

namespace {
void AppendEscaped(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': case '\n': case '\t': out += ' '; break;
        default: out += c;
        }
    }
}
}

std::string WriteBookmarkHtml(const TBookmarkTree& tree) {
    const auto& nodes = tree.Nodes();
    std::vector<std::vector<int>> children(nodes.size());
    for (int i = 1; i < tree.Count(); ++i) children[nodes[i].Parent].push_back(i);

    std::string out;
    out.reserve(static_cast<size_t>(tree.Count()) * 120 + 512);
    out += "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
           "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
           "<TITLE>Bookmarks</TITLE>\n"
           "<H1>Bookmarks</H1>\n"
           "<DL><p>\n";
    // Folders open and the next child of each: an explicit stack, so no depth reaches the
    // machine's stack.
    std::vector<std::pair<int, size_t>> stack{{0, 0}};
    while (!stack.empty()) {
        auto& [folder, next] = stack.back();
        const std::string indent((stack.size()) * 4, ' ');
        if (next == children[folder].size()) {
            stack.pop_back();
            out.append(indent.size() - 4, ' ');
            out += "</DL><p>\n";
            continue;
        }
        const int c = children[folder][next++];
        const TBookmarkNode& n = nodes[c];
        out += indent;
        if (n.IsFolder) {
            out += "<DT><H3 ADD_DATE=\"" + std::to_string(n.Added) + "\">";
            AppendEscaped(out, n.Title);
            out += "</H3>\n";
            out += indent;
            out += "<DL><p>\n";
            stack.push_back({c, 0});
        } else {
            out += "<DT><A HREF=\"";
            AppendEscaped(out, n.Url);
            out += "\" ADD_DATE=\"" + std::to_string(n.Added) + "\">";
            AppendEscaped(out, n.Title);
            out += "</A>\n";
        }
    }
    return out;
}
