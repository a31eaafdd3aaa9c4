// Fuzz target: a bookmark file (NETSCAPE-Bookmark-file-1 HTML, any character set): the tolerant
// reader, the import of what it read into a list with links of its own, and the export of the
// import read back the same. Refused: a file with nothing to import.
#include "ExchangeChecks.h"

namespace {

class BookmarkHtmlFuzz : public fuzz::Target {
public:
    BookmarkHtmlFuzz() : Target("bookmarkhtml") {}

    fuzz::InputFormat Format() const override {
        fuzz::InputFormat format;
        format.Tokens = {"<DL>", "<DL><p>", "</DL>", "</DL><p>", "<DT>", "<H3>", "</H3>", "<H3 ADD_DATE=\"1700000000\">",
                         "<A HREF=\"", "\">", "</A>", "<DD>", "<HR>", "<!--", "-->", "&amp;", "&#x1F600;", "&#0;",
                         "&nbsp;", " ADD_DATE=\"", "1600000000123456", "0", "ICON=\"data:", "'", "\"", "\\",
                         "javascript:", "place:", "file:///C:/", "http://", "https://\xE4\xBE\x8B.jp/", "ftp://",
                         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=", "windows-1251\">",
                         "UTF-8\">", "shift_jis\">", "\xEF\xBB\xBF", "\xFF\xFE", "\xC3", "\xE9", std::string(1, '\0')};
        format.Separators = "<>\"'= \n&;";
        return format;
    }

    fuzz::Outcome Run(const std::string& input) override {
        return fuzz::CheckImportAndRoundTrip(ReadBookmarkHtml(input));
    }
};

}  // namespace

FUZZ_MAIN(BookmarkHtmlFuzz)
