// The installation run: a worker thread that applies the record sections of
// Setup.ini in their fixed order and reports to the progress page.
#pragma once

#include "Thread.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

class ErrorLog;
class InstallLog;
class RecordHandler;
class RegistryHandler;
class SetupConfig;

class InstallWorker : public thread::Thread {
public:
    // page receives WM_COMMAND 1048 when the run ends, whatever happened;
    // progressBar and statusText are the page's controls. Created suspended.
    InstallWorker(HWND page, SetupConfig& config, HWND progressBar, HWND statusText);

    void run() override;

    ~InstallWorker() override;

    // Asks the run to stop before its next record; it then skips the
    // registration and the program after installation, but still posts its
    // final notification. A program after installation that is running goes
    // on, but the run no longer waits for it. Safe from any thread.
    void RequestStop();
    // Waits for the run to end; false on time-out. Messages that the worker
    // sends to controls of the waiting thread are answered meanwhile. Once it
    // returns true the configuration is no longer used by the worker.
    bool Wait(DWORD milliseconds) const;

private:
    void Install();
    void ProcessSection(const char* section, RecordHandler& handler);
    void SetStatus(const char* text) const;
    // One record done; now posts what has gathered at once.
    void Step(bool now);
    std::string UninstallRecord(const char* record) const;
    void RegisterUninstallEntry(RegistryHandler& registry, unsigned long long installedBytes);

    HWND page_;
    SetupConfig& config_;
    HWND progressBar_;
    HWND statusText_;
    bool imitation_ = false;
    InstallLog* log_ = nullptr;
    ErrorLog* errors_ = nullptr;
    std::atomic<bool> stopRequested_{false};
    // Set with the stop request; ends the wait for the program after installation.
    HANDLE stopEvent_;
    static const DWORD kStepIntervalMs = 40;
    int steps_ = 0;
    DWORD lastStep_ = 0;
    std::vector<std::string> damaged_;
    std::vector<std::string> errorLines_;
};

// How the last installation run of the process ended: setup's exit code and its
// closing message are made from it.
struct RunOutcome {
    enum End {
        NotStarted,  // no run began (the user left before the progress page)
        Stopped,     // the user's Exit stopped the run before its end
        Failed,      // something ended the run early: failure says what
        Completed,   // every record was applied (each may still have failed)
    };
    End end = NotStarted;
    std::string failure;
    // Members of setup.zip that failed their CRC or did not inflate.
    std::vector<std::string> damagedMembers;
    // The lines the run wrote to error.log (the damaged members' among them).
    std::vector<std::string> errorLines;
};
RunOutcome LastRunOutcome();
void ResetRunOutcome();

// Set after the file sections when a file in use is replaced at the next
// restart; setup asks to restart Windows when it ends.
bool IsRestartNeeded();
void SetRestartNeeded(bool needed);

// The pause after every record, so that the progress bar moves visibly.
extern const DWORD kRecordPauseMs;
