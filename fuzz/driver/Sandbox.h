// Files and folders of a fuzz run: the seeds, the findings, the sandbox folder an input may
// change, and the test whether a path an input names stays inside that folder.
#pragma once
#include <string>
#include <vector>

namespace fuzz {

// The system's temporary folder, ending in a backslash.
std::string TempFolderPath();
// Creates the folder and every missing parent; true when it exists afterwards.
bool MakeFolders(const std::string& path);
// Removes a folder with everything in it (read-only files too).
void RemoveTree(const std::string& path);
// The files (not folders) directly in folder, full paths, sorted by name; empty when none.
std::vector<std::string> ListFiles(const std::string& folder);
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// Every file and folder below folder as "relative\name" (folders end in "\"), with each
// file's size, sorted; for checking that nothing appeared or changed outside a target.
std::vector<std::string> TreeListing(const std::string& folder);

// A folder emptied before each input. When something in it cannot be removed within two
// seconds, the next input gets a new folder instead (and a note says so), so that no input sees
// what one before it left.
class InputFolder {
public:
    explicit InputFolder(std::string base = std::string()) : base_(std::move(base)), path_(base_) {}
    const std::string& Path() const { return path_; }
    // Empties the folder, or replaces it, and creates it; false when no folder could be made.
    bool Renew();
private:
    std::string base_, path_;
    int replaced_ = 0;
};

// Whether path names a place inside folder however the system reads it: it starts with
// folder and a backslash, has no ".." or "." component, no component the system would change
// (trailing dots or blanks), no drive or stream colon after the folder, no forward slash, no
// device name as a component, and is shorter than 32 KiB. Inputs whose paths fail this
// are not handed to code that writes, so a fuzz run never writes outside its sandbox.
bool IsConfined(const std::string& path, const std::string& folder);

}  // namespace fuzz
