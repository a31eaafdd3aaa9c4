// What setup checks before it installs anything: a package whose records would
// write outside its own product's keys, or whose target folder would split its
// records, is stopped with a message that says what is wrong.
#pragma once

#include "Exceptions.h"

#include <string>

class SetupConfig;

// Why the folder cannot be an installation's target: FileErrorCommaInFolder (every
// record that names %AppDir% would split at the comma) or FileErrorNotFullPath
// (empty, relative, or a drive or share root); FileErrorNone when it can.
FileErrorCode TargetFolderProblem(const std::string& folder);

// Throws FileException when ProductName, CompanyName or ProductVersion is empty:
// the product's keys would be the shared ones above it.
void CheckProduct(SetupConfig& config);

// Throws FileException when no page lets the user choose the target folder and
// AppDir cannot be used.
void CheckTargetFolder(SetupConfig& config);
