// The bookmark file reader on files as the browsers and services write them, and on damaged
// ones; the writer through the reader.
#include "BookmarkHtml.h"
#include "ExchangeTestSupport.h"
#include <gtest/gtest.h>

namespace {

struct FileCase {
    const char* Why;
    std::string Text;
    std::string Expected;   // Outline of the tree read
    int LeftOut;
};

const FileCase kFiles[] = {
    {"a Firefox export: icons, notes, separators, tags, keywords, an empty folder, the toolbar folder",
     "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
     "<!-- This is an automatically generated file.\n     It will be read and overwritten.\n     DO NOT EDIT! -->\n"
     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
     "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; script-src 'none'\">\n"
     "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n\n<DL><p>\n"
     "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000100\" PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks Toolbar</H3>\n"
     "    <DL><p>\n"
     "        <DT><A HREF=\"https://www.example.org/\" ADD_DATE=\"1700000200\" LAST_MODIFIED=\"1700000300\" ICON_URI=\"https://www.example.org/favicon.ico\" ICON=\"data:image/png;base64,iVBORw0KGgo=\" TAGS=\"news,daily\" SHORTCUTURL=\"ex\">Example &amp; Co</A>\n"
     "        <DD>A note about &lt;this&gt; link\n"
     "        <HR>\n"
     "        <DT><H3 ADD_DATE=\"1700000400\" LAST_MODIFIED=\"1700000400\">Empty</H3>\n"
     "        <DL><p>\n        </DL><p>\n"
     "    </DL><p>\n"
     "    <DT><A HREF=\"http://caf&#xE9;.example/men&#252;\" ADD_DATE=\"1700000500\">Caf\xC3\xA9 &#8212; men&uuml;</A>\n"
     "</DL>\n",
     "[Bookmarks Toolbar] 1700000000\n"
     "  Example & Co <https://www.example.org/> 1700000200\n"
     "  [Empty] 1700000400\n"
     "Caf\xC3\xA9 \xE2\x80\x94 men\xC3\xBC <http://caf\xC3\xA9.example/men\xC3\xBC> 1700000500\n",
     0},
    {"a Chromium export: seconds, icons, the bar folder flagged",
     "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n<!-- This is an automatically generated file. -->\r\n"
     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n<TITLE>Bookmarks</TITLE>\r\n<H1>Bookmarks</H1>\r\n"
     "<DL><p>\r\n    <DT><H3 ADD_DATE=\"1650000000\" LAST_MODIFIED=\"0\" PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks bar</H3>\r\n"
     "    <DL><p>\r\n        <DT><A HREF=\"https://a.example/\" ADD_DATE=\"1650000001\" ICON=\"data:image/png;base64,AAAA\">A</A>\r\n"
     "        <DT><H3 ADD_DATE=\"1650000002\" LAST_MODIFIED=\"1650000003\">Sub</H3>\r\n        <DL><p>\r\n"
     "            <DT><A HREF=\"https://b.example/x?y=1&amp;z=2\" ADD_DATE=\"1650000004\">B</A>\r\n"
     "        </DL><p>\r\n    </DL><p>\r\n</DL><p>\r\n",
     "[Bookmarks bar] 1650000000\n  A <https://a.example/> 1650000001\n  [Sub] 1650000002\n"
     "    B <https://b.example/x?y=1&z=2> 1650000004\n",
     0},
    {"a bookmark service's export: dates in milliseconds and microseconds, none, and 0",
     "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
     "<DL><p>\n<DT><A HREF=\"https://ms.example/\" ADD_DATE=\"1600000000123\" PRIVATE=\"0\" TAGS=\"a b\">ms</A>\n"
     "<DT><A HREF=\"https://us.example/\" ADD_DATE=\"1600000000123456\">us</A>\n"
     "<DT><A HREF=\"https://none.example/\">none</A>\n"
     "<DT><A HREF=\"https://zero.example/\" ADD_DATE=\"0\">zero</A>\n</DL><p>\n",
     "ms <https://ms.example/> 1600000000\nus <https://us.example/> 1600000000\n"
     "none <https://none.example/> 0\nzero <https://zero.example/> 0\n",
     0},
    {"hand-made HTML: lower case, single quotes, bare values, attributes in any order, no </DL>, "
     "unclosed <A> and <H3>, markup inside a title, blanks collapsed",
     "<dl>\n<dt><a add_date=1500000000 href='https://one.example/'>One\n   and  a <b>half</b></a>\n"
     "<dt><h3 add_date=\"1500000001\">Folder\n<dl><p>\n<dt><a href=https://two.example/>Two\n"
     "<dt><A HREF=\"https://three.example/\">Three</a>\n",
     "One and a half <https://one.example/> 1500000000\n[Folder] 1500000001\n"
     "  Two <https://two.example/> 0\n  Three <https://three.example/> 0\n",
     0},
    {"extra </DL> closes nothing, an anchor with no address and a stray '<' in a title",
     "<DL><p></DL></DL><DL><DT><A NAME=\"x\">anchor</A><DT><A HREF=\"https://x.example/\">1 < 2 &unknown; &amp</A></DL>",
     "1 < 2 &unknown; & <https://x.example/> 0\n",
     1},
};

TEST(BookmarkHtml, ReadsFilesAsTheirWritersWriteThem) {
    for (const FileCase& c : kFiles) {
        TBookmarkTree tree = ReadBookmarkHtml(c.Text);
        EXPECT_EQ(Outline(tree), c.Expected) << c.Why;
        EXPECT_EQ(tree.LeftOut, c.LeftOut) << c.Why;
    }
}

TEST(BookmarkHtml, CharacterSetFromMetaLineOrOrderMarkOrTheBytes) {
    struct Case {
        const char* Why;
        std::string Bytes;
        std::string Title;   // UTF-8
    } cases[] = {
        {"windows-1251 named in the META line",
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\"><DL><DT><A HREF=\"http://a/\">\xCF\xF0\xE8\xE2\xE5\xF2</A>",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"iso-8859-1 read as the web reads it (windows-1252)",
         "<meta charset='ISO-8859-1'><DL><DT><A HREF=\"http://a/\">caf\xE9 \x80</A>", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"no META line, UTF-8 bytes", "<DL><DT><A HREF=\"http://a/\">caf\xC3\xA9</A>", "caf\xC3\xA9"},
        {"no META line, ANSI bytes (the test prefix's code page is 1252)",
         "<DL><DT><A HREF=\"http://a/\">caf\xE9</A>", "caf\xC3\xA9"},
        {"a META line that says UTF-8 over ANSI bytes",
         "<META CONTENT=\"text/html; charset=UTF-8\"><DL><DT><A HREF=\"http://a/\">caf\xE9</A>", "caf\xC3\xA9"},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF<DL><DT><A HREF=\"http://a/\">caf\xC3\xA9</A>", "caf\xC3\xA9"},
        {"UTF-16 byte order mark", std::string("\xFF\xFE<\0A\0 \0H\0R\0E\0F\0=\0x\0>\0\xE9\0", 24), "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        TBookmarkTree tree = ReadBookmarkHtml(c.Bytes);
        ASSERT_EQ(tree.Count(), 2) << c.Why;
        EXPECT_EQ(tree[1].Title, c.Title) << c.Why;
    }
}

TEST(BookmarkHtml, EntitiesAndDates) {
    const std::pair<const char*, const char*> entities[] = {
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"&#65;&#x42;&#X43;&#0068", "ABCD"},
        {"&eacute;&Eacute;&nbsp;&copy;", "\xC3\xA9\xC3\x89\xC2\xA0\xC2\xA9"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#0;&#xD800;&#99999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"&eacute &bogus; & &#; &#x;", "&eacute &bogus; & &#; &#x;"},
        {"AT&T", "AT&T"},
    };
    for (auto [in, out] : entities) EXPECT_EQ(DecodeEntities(in), out) << in;
    // An address's query written with a bare "&" (some bookmark managers write their addresses
    // unescaped): in an attribute a name without ";" before "=" or a letter is no entity.
    const std::pair<const char*, const char*> attributes[] = {
        {"?q=1&lt=2&gt=3&amp=4&quot=5&copy=6", "?q=1&lt=2&gt=3&amp=4&quot=5&copy=6"},
        {"?a=&amp;lt=1&lt;", "?a=&lt=1<"},
        {"&amp &lt/&gt", "& </>"},
        {"&#38=&#x3C;", "&=<"},
    };
    for (auto [in, out] : attributes) EXPECT_EQ(DecodeEntities(in, true), out) << in;
    EXPECT_EQ(ReadBookmarkHtml("<DL><DT><A HREF=\"https://a.example/?q=1&lt=2&amp=3\">x</A>")[1].Url,
              "https://a.example/?q=1&lt=2&amp=3");

    const std::pair<const char*, int64_t> dates[] = {
        {"1700000000", 1700000000}, {"1700000000123", 1700000000}, {"1700000000123456", 1700000000},
        {"0", 0}, {"", 0}, {"-5", 0}, {"abc", 0}, {" 99", 99}, {"99999999999999999999999", 999999999999LL},
    };
    for (auto [in, out] : dates) EXPECT_EQ(ParseAddDate(in), out) << in;
}

TEST(BookmarkHtml, DeepNestingAndLongLinesStayWithinTheLimits) {
    std::string deep = "<DL>";
    for (int i = 0; i < 10000; ++i) deep += "<DT><H3>f</H3><DL><DT><A HREF=\"http://a/\">x</A>";
    TBookmarkTree tree = ReadBookmarkHtml(deep);
    EXPECT_EQ(tree.FolderCount(), MaxBookmarkDepth);
    EXPECT_EQ(tree.LinkCount(), MaxBookmarkDepth);
    EXPECT_EQ(tree.LeftOut, 2 * (10000 - MaxBookmarkDepth));

    // A title and an address of some megabytes are cut, never kept whole.
    std::string big = "<DL><DT><A HREF=\"http://a/" + std::string(3000000, 'b') + "\">" +
                      std::string(3000000, 't') + "</A><DT><A HREF=\"http://c/\">c</A>";
    tree = ReadBookmarkHtml(big);
    ASSERT_EQ(tree.LinkCount(), 2);
    EXPECT_LE(tree[1].Title.size(), MaxBookmarkText);
    EXPECT_LE(tree[1].Url.size(), MaxBookmarkText);
    EXPECT_EQ(tree[2].Title, "c");

    // A line of 200 MB: one pass, its title cut, the link after it still read.
    std::string line = "<DL><DT><A HREF=\"http://a/\" ICON=\"data:";
    line.append(100u << 20, 'i');
    line += "\">";
    line.append(100u << 20, 't');
    line += "</A><DT><A HREF=\"http://c/\">c</A>";
    tree = ReadBookmarkHtml(line);
    ASSERT_EQ(tree.LinkCount(), 2);
    EXPECT_EQ(tree[1].Title.size(), MaxBookmarkText);
    EXPECT_EQ(tree[2].Url, "http://c/");
}

TEST(BookmarkHtml, WrittenFileReadsBackTheSame) {
    TBookmarkTree tree = ReadBookmarkHtml(kFiles[0].Text);
    std::string written = WriteBookmarkHtml(tree);
    EXPECT_EQ(written.rfind("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">", 0), 0u);
    EXPECT_EQ(Outline(ReadBookmarkHtml(written)), kFiles[0].Expected);
    EXPECT_NE(written.find("Example &amp; Co"), std::string::npos);
}

}  // namespace
