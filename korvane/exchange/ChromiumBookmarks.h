// The Chromium family's "Bookmarks" file (Chrome, Edge, Brave, Vivaldi): JSON whose nodes have
// a type ("folder" or "url"), a name, an address and date_added in microseconds since 1601.
#pragma once
#include "Bookmarks.h"
#include <string_view>

// Reads the file's text in one pass with no tree of the whole JSON and no recursion: wrong
// types are passed over, nesting beyond the limits is counted as left out, and a damaged file
// gives what came before the damage with the tree's Damage saying where it stopped.
TBookmarkTree ReadChromiumBookmarks(std::string_view json);
