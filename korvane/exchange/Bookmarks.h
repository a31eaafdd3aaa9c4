// The bookmarks read from a browser or a bookmark file, as one tree of folders and links with
// UTF-8 texts, before any of it becomes link records; the limits every reader keeps; dates.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A reader keeps at most this many folder levels below its root (a record's 255-character path
// holds fewer anyway), this many nodes, and this many bytes of one title or address: a file
// from anyone cannot make the reader's work or memory grow without end.
constexpr int MaxBookmarkDepth = 128;
constexpr int MaxBookmarkNodes = 2000000;
constexpr size_t MaxBookmarkText = 8192;

struct TBookmarkNode {
    int Parent = -1;         // index of the folder holding it; -1 for the root
    bool IsFolder = false;
    std::string Title;       // UTF-8
    std::string Url;         // UTF-8, links only
    int64_t Added = 0;       // seconds since 1970-01-01 UTC; 0 when unknown
};

// Nodes in pre-order: node 0 is the root (the file itself, never imported as a folder of its
// own), and every node comes after its folder, siblings in their order in the source.
class TBookmarkTree {
public:
    TBookmarkTree();
    const std::vector<TBookmarkNode>& Nodes() const { return Items; }
    int Count() const { return static_cast<int>(Items.size()); }
    const TBookmarkNode& operator[](int i) const { return Items[i]; }
    // Appends a folder or link below parent and returns its index, or -1 when the tree is full
    // or parent lies MaxBookmarkDepth levels down (the node is then counted in LeftOut).
    int AddFolder(int parent, std::string title, int64_t added);
    int AddLink(int parent, std::string title, std::string url, int64_t added);
    int Depth(int i) const { return Depths[i]; }
    void SetAdded(int i, int64_t added) { Items[i].Added = added; }
    int LinkCount() const;
    int FolderCount() const;   // the root not counted

    // Links and folders the reader saw but could not keep (too deep, too many, unreadable).
    int LeftOut = 0;
    // When the source ended in damage: what was read is kept, and this says where it stopped.
    std::string Damage;

private:
    int Add(int parent, bool folder, std::string title, std::string url, int64_t added);
    std::vector<TBookmarkNode> Items;
    std::vector<int> Depths;
};

// A text cut to MaxBookmarkText bytes, never inside a UTF-8 sequence.
std::string BoundedText(std::string_view utf8);

// Seconds since 1970 (UTC) <-> a record's DOS date and time (local time, with the daylight
// saving rule of that date). A time outside what a DOS date holds (1980 to 2107) becomes its
// first or last date.
uint32_t UnixToFileDate(int64_t seconds);
int64_t FileDateToUnix(uint32_t dosDate);
int64_t UnixNow();

// Text in the system's ANSI code page as UTF-8 (the other conversions are the text rules').
std::string AnsiToUtf8(std::string_view ansi);
// Bytes of a code page (a Windows code page number) to UTF-8; invalid bytes become U+FFFD.
std::string CodePageToUtf8(std::string_view bytes, unsigned codePage);

// A source that cannot be read at all; the text names it and says why.
class EBookmarkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Largest bookmark source read into memory: far above any real one, and below what a 32-bit
// process can hold twice.
constexpr size_t MaxBookmarkFileSize = 512u * 1024 * 1024;

// The bytes of a file (a path in the ANSI code page). Throws EBookmarkError naming the file and
// the system's reason.
std::string ReadBookmarkFile(const std::string& fileName);
// Writes bytes to a new file beside fileName and puts it in fileName's place only when all of
// them are written. Throws EBookmarkError.
void WriteBookmarkFile(const std::string& fileName, const std::string& bytes);
