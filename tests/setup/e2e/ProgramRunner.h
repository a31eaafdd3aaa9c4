// Starting the built programs from end-to-end tests: their paths under Wine and runs
// whose output is collected through a file.
#pragma once
#include "TestFolder.h"

#include <windows.h>

#include <string>

// The build's Unix path as Wine sees it.
inline std::string WinePath(const char* unixPath)
{
    std::string path = std::string("Z:") + unixPath;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

// Runs the command line and returns its exit code (STILL_ACTIVE when it had to be
// ended after 30 seconds or could not be run), its output in output. The output goes
// through a file of the folder, not a pipe, so that no helper process can keep it open;
// each run writes a file of its own, so that no run can read what an earlier one wrote.
inline DWORD RunCapturing(TestFolder& folder, std::string line, std::string& output)
{
    static int runs = 0;
    const std::string name = "program" + std::to_string(++runs) + ".out";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    std::string path = folder / name;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        output = "cannot make " + path + ": error " + std::to_string(GetLastError());
        return STILL_ACTIVE;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = file;
    PROCESS_INFORMATION info{};
    DWORD code = STILL_ACTIVE;
    if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        if (WaitForSingleObject(info.hProcess, 30000) == WAIT_OBJECT_0)
            GetExitCodeProcess(info.hProcess, &code);
        else
            TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    CloseHandle(file);
    output = folder.Read(name);
    return code;
}

#ifdef ROBOT_EXE_PATH
// Runs robot.exe with args; as RunCapturing.
inline DWORD RunRobot(TestFolder& folder, const std::string& args, std::string& output)
{
    return RunCapturing(folder, "\"" + WinePath(ROBOT_EXE_PATH) + "\" " + args, output);
}
#endif

// A program (a copy of the window robot) waiting until it is ended, as a program the user
// left running from a folder.
class RunningProgram {
public:
    explicit RunningProgram(const std::string& path)
    {
        std::string command = "\"" + path + "\" wait --class KvNoSuchWindowClass --timeout 60";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_);
    }
    ~RunningProgram() { End(); }
    bool Started() const { return started_ != FALSE; }
    void End()
    {
        if (!started_)
            return;
        TerminateProcess(info_.hProcess, 1);
        WaitForSingleObject(info_.hProcess, 10000);
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
        started_ = FALSE;
    }

private:
    PROCESS_INFORMATION info_{};
    BOOL started_ = FALSE;
};
