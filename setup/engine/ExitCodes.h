// setup's exit codes: the one list the program, its usage text and the package's
// documentation follow.
#pragma once
#include <string>

enum SetupExitCode : int {
    // Installed; also when the user left the wizard or the reinstall question ended
    // setup (as the installer always answered those).
    SetupExitDone = 0,
    // setup.zip is empty, no zip archive, truncated or damaged; nothing was installed.
    SetupExitBadArchive = 2,
    // A member of setup.zip failed its CRC: the installation is incomplete and
    // error.log names the member.
    SetupExitDamagedMember = 3,
    // Every record was applied, but some failed: error.log lists them.
    SetupExitRecordsFailed = 4,
    // The installation run ended early (setup.zip could not be opened, ...).
    SetupExitRunFailed = 5,
    // Installed; files in use are replaced when Windows restarts.
    SetupExitRestartNeeded = 3010,
    // setup's own files are missing or cannot be read, the package cannot be
    // installed as it stands, a system call failed, or setup.log cannot be written
    // (the error box says which).
    SetupExitError = -1,
};

inline std::string SetupExitCodesText()
{
    return "0\tinstalled (or left by the user)\r\n"
           "2\tsetup.zip is empty, no zip archive, truncated or damaged; nothing installed\r\n"
           "3\ta member of setup.zip is damaged; error.log names it\r\n"
           "4\tinstalled, but records failed; error.log lists them\r\n"
           "5\tthe installation ended early\r\n"
           "3010\tinstalled; Windows must restart to finish\r\n"
           "-1\tsetup's files are missing or wrong, or setup.log cannot be written\r\n";
}
