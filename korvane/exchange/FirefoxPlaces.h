// Firefox's bookmarks: the tables moz_bookmarks and moz_places of a profile's places.sqlite.
#pragma once
#include "Bookmarks.h"
#include <string>

// Reads the database file given (a path in the ANSI code page). Firefox keeps its own file
// open and changes it: read a copy (PlacesCopy). A file SQLite cannot open or that has no
// bookmark table throws EBookmarkError naming shownName (the file the copy was made of); one
// damaged part-way gives what was read with the tree's Damage saying so.
TBookmarkTree ReadFirefoxPlaces(const std::string& databaseFile, const std::string& shownName);

// Copies places.sqlite and its write-ahead log (recent changes live there) into a new folder
// below the temporary folder; the object removes the copy with itself.
class PlacesCopy {
public:
    explicit PlacesCopy(const std::string& placesFile);
    ~PlacesCopy();
    PlacesCopy(const PlacesCopy&) = delete;
    PlacesCopy& operator=(const PlacesCopy&) = delete;
    const std::string& File() const { return Copy; }
private:
    std::string Folder, Copy;
};

// The whole import of a profile's places.sqlite: a copy, read, removed.
TBookmarkTree ReadFirefoxProfile(const std::string& placesFile);
