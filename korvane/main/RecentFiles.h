// The recent-files list behind File > ReOpen and the Open button's drop-down: file names, most
// recent first, within a maximum, and the captions their menu entries carry.
#pragma once
#include <string>
#include <vector>

class TRecentFiles {
public:
    explicit TRecentFiles(int maxFiles = 10) { SetMaxFiles(maxFiles); }

    int MaxFiles() const { return max_; }
    // Kept within 1..35 (the entries' captions and registry names run out after 35); the
    // oldest entries beyond it go.
    void SetMaxFiles(int n);
    // Whether an entry is removed once it has been opened from the menu.
    bool DeleteEntryOnClick = false;

    int Count() const { return static_cast<int>(files_.size()); }
    const std::vector<std::string>& Files() const { return files_; }
    const std::string& File(int index) const { return files_[index]; }

    // Puts the file first; the same file further down (names compared ignoring case) goes.
    void Add(const std::string& fileName);
    void Remove(int index);
    void Clear() { files_.clear(); }
    // A stored list, kept in its order: names with blanks around them are trimmed, and blank
    // names, repeated names and those beyond the maximum are left out.
    void Assign(const std::vector<std::string>& files);

    // "&1 C:\Links\mine.ldb": "&", the entry's digit (then letter), a blank and the file name,
    // in which an "&" is doubled so that the menu shows it.
    std::string Caption(int index) const;

private:
    int IndexOf(const std::string& fileName) const;
    std::vector<std::string> files_;
    int max_ = 10;
};
