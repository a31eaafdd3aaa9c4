// Reading members of the installation archive (setup.zip) onto files.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// How an extraction ended.
enum class ExtractResult {
    Done,
    NotFound,     // no member of that name
    CannotWrite,  // the file could not be opened or written
    Damaged,      // the member's data does not inflate or fails its CRC
};

// What is wrong with an archive file as a whole, found before anything is installed.
enum class ArchiveProblem {
    None,
    CannotOpen,  // missing, or cannot be read
    Empty,       // no bytes at all
    NotZip,      // no zip archive at all
    Truncated,   // a zip archive that ends early: its directory or a member is cut off
    Damaged,     // its directory does not hold together
};

// Reads the archive's end record and its whole directory (not the members' data,
// whose CRC the extraction checks); detail names the member concerned, if any.
ArchiveProblem CheckArchive(const std::string& archivePath, std::string* detail = nullptr);

class ZipReader {
public:
    // Opens the archive; IsOpen tells whether that worked.
    explicit ZipReader(const std::string& archivePath);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // An archive without members counts as open.
    bool IsOpen() const { return zip_ != nullptr || emptyArchive_; }

    // Writes the member named entry (ASCII case ignored) onto path, replacing
    // its contents, and gives the file the member's date and time as its
    // creation and last-write times. A read-only path is made writable first.
    // False on any failure; a partly written file stays on disk (callers that
    // must not leave one write beside the target and rename, or remove it).
    bool ExtractEntry(const std::string& entry, const std::string& path) {
        return Extract(entry, path) == ExtractResult::Done;
    }
    ExtractResult Extract(const std::string& entry, const std::string& path);

private:
    void* zip_;
    bool emptyArchive_ = false;
    std::vector<char> buffer_;
    // Member names in ASCII lower case to their places in the central
    // directory (first of equal names), read once: finding a member by a
    // scan of the whole directory each time costs a file seek and read per
    // member passed.
    struct Place { unsigned long directoryOffset, fileNumber; };
    std::unordered_map<std::string, Place> places_;
};
