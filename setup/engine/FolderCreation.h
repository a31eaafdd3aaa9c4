// Creating a folder with its missing parents, level by level.
#pragma once

#include <functional>
#include <string>

// Makes one level that does not exist yet (CreateDirectory, and whatever the
// caller records); false with the system's last error set when it could not.
using MakeFolder = std::function<bool(const std::string& level)>;

// Tries the folder itself first; when that fails, makes every missing level below
// the drive (or below \\server\share\) and finally the folder. Levels that exist
// are left alone. Returns the system error of the last attempt, 0 when it
// succeeded, ERROR_ALREADY_EXISTS when the folder was there.
unsigned long CreateFolderLevels(const std::string& folder, const MakeFolder& make);

// CreateDirectory with the default security.
bool MakeDirectory(const std::string& folder);

// Offset of the first level that may be created: the text after the first
// backslash, or after the backslash that ends the share name of a \\ path;
// npos when there is no such backslash.
size_t FirstLevelStart(const std::string& folder);

// True when the path names an existing folder.
bool FolderExists(const std::string& folder);
