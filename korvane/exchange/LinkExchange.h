// Bookmarks into link records and back: where an import goes and what it changes on the way
// (names, lengths, texts the code page cannot hold, addresses that are no web address), the
// closing notice's counts, and the tree an export writes.
#pragma once
#include "Bookmarks.h"
#include "LinkRecord.h"
#include <string>
#include <vector>

class LinkStore;

struct TImportSummary {
    std::string FolderPath;      // the new folder that holds the import ("Favorites\...\")
    std::string FolderName;      // its name ("Imported bookmarks.html (2)")
    int Links = 0;               // links imported
    int Folders = 0;             // folders imported, the new folder not counted
    int Shortened = 0;           // names cut to what a record's path holds
    int CharactersLeftOut = 0;   // names with characters the code page has no form of
    int Renamed = 0;             // names with characters a name may not hold, or already taken
    int NotWebAddress = 0;       // links skipped: javascript:, place:, data:, file: and the like
    int AddressTooLong = 0;      // links skipped: an address longer than a record holds
    int TooDeep = 0;             // links and folders with no room left in a record's path
    int LeftOut = 0;             // what the reader could not keep
    std::string Damage;          // the reader's word on a damaged source, else empty
};

struct TImportPlan {
    std::vector<TLinkRecord> Records;   // the new folder's record first, then its contents
    TImportSummary Summary;
};

// The records an import of tree makes: one new folder below currentFolder named folderName
// (with " (2)", " (3)"... when that name is taken) holding the tree's folders and links.
// Dates of 0 become now. Nothing in list is changed or replaced.
TImportPlan PlanImport(const TLinkList& list, const std::string& currentFolder,
                       const TBookmarkTree& tree, const std::string& folderName, int64_t now);
// Adds the plan's records in one step and sets Modified.
void ApplyImport(LinkStore& store, const TImportPlan& plan);
// The closing notice: "1,204 links in 87 folders; 12 descriptions shortened, ...".
std::string DescribeImport(const TImportSummary& summary);
// "1,204".
std::string FormatCount(int n);

// The folders and links below folderPath ("Favorites\" for the whole file) as a tree whose
// root is that folder, texts in UTF-8, dates in seconds since 1970.
TBookmarkTree TreeFromRecords(const TLinkList& list, const std::string& folderPath);

// Whether an address is one a browser opens as a web page: http, https or ftp.
bool IsWebAddress(std::string_view url);
