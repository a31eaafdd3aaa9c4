// Helpers of the exchange tests: a bookmark tree written as an indented outline.
#pragma once
#include "Bookmarks.h"
#include <string>

// One line per node below the root, two blanks per level: "[Folder] 1700000000" for a
// folder, "Title <url> 1700000000" for a link.
std::string Outline(const TBookmarkTree& tree);
