// The bookmark file every browser and bookmark service reads and writes
// (<!DOCTYPE NETSCAPE-Bookmark-file-1>): a tolerant reader and the writer of the export.
#pragma once
#include "Bookmarks.h"
#include <string>
#include <string_view>

// Reads a bookmark file's bytes as a tolerant HTML reader does: tags and attributes in any case,
// order and quoting; entities; notes, separators and unknown attributes passed over; unclosed
// tags and missing </DL>. The character set comes from the META line (a byte order mark before
// it); with none, UTF-8 when the bytes are UTF-8, else the ANSI code page.
TBookmarkTree ReadBookmarkHtml(std::string_view bytes);

// The tree as a bookmark file in UTF-8 with its META line; every text escaped.
std::string WriteBookmarkHtml(const TBookmarkTree& tree);

// Texts with HTML's entities replaced (named, decimal and hexadecimal); for the tests and the
// reader. In an attribute (attribute true) a name without its ";" followed by "=" or a letter
// or digit stays as it is.
std::string DecodeEntities(std::string_view text, bool attribute = false);
// ADD_DATE's text in seconds, milliseconds or microseconds since 1970, as seconds; 0 for none.
int64_t ParseAddDate(std::string_view text);
