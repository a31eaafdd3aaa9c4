// Where Korvane keeps what belongs to the user: the profile file with the Open dialog's folder in
// the user's application data, and the Documents folder where the file dialogs start when no
// folder is remembered. Nothing of the user's goes into the program's folder or the Windows folder.
#pragma once
#include <string>

// "Korvanes.ini" in the folder Korvane of the user's application data.
std::string UserProfileFile();
// "Korvanes.ini" in the Windows folder, where earlier versions kept it.
std::string OldProfileFile();
// The user's Documents folder; empty when the system names none.
std::string DocumentsFolder();

// The folder of the file last chosen in the Open dialog, as the profile file keeps it. While
// the profile file does not exist and the old one does, the old one is taken over first (once:
// from then on the new one is read).
std::string ReadRememberedFolder(const std::string& profile, const std::string& oldProfile);
// Keeps the folder in the profile file, making the file's folder when it is missing.
void WriteRememberedFolder(const std::string& profile, const std::string& folder);
