// Times the installation of the same 200 files by setup (unattended, built without its
// pause per record), by silent NSIS installers, and by the archive reads alone, deflated
// and stored, in interleaved rounds; prints the medians and their ratios.
//   install_bench.exe <inputs folder> [rounds]
// The inputs folder is bench/install/run's: data\, deflated.zip, stored.zip,
// nsis-zlib.exe, nsis-stored.exe and setup_bench.exe.
#include "TestFolder.h"
#include "ZipReader.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Seconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

// The package's files as archive member names ("bin/x.dll") with their sizes.
struct Member {
    std::string name;
    unsigned long long size;
};

std::vector<Member> ListData(const std::string& data)
{
    std::vector<Member> members;
    for (const char* folder : {"bin", "include", "res"}) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((data + "\\" + folder + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                members.push_back({std::string(folder) + "/" + found.cFileName,
                                   (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow});
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return members;
}

std::string Windows(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// Runs the command and returns the seconds until it ended; negative on failure.
double Run(std::string command, const std::string& folder)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return -1;
    WaitForSingleObject(info.hProcess, INFINITE);
    QueryPerformanceCounter(&end);
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code == 0 ? Seconds(start, end) : -1;
}

// A folder with setup_bench.exe, its Setup.ini installing every member into target,
// a language file and the archive.
void PrepareSetup(const std::string& inputs, const std::string& work, const std::string& archive,
                  const std::vector<Member>& members, const std::string& target)
{
    CreateDirectoryA(work.c_str(), nullptr);
    CopyFileA((inputs + "\\setup_bench.exe").c_str(), (work + "\\setup.exe").c_str(), FALSE);
    CopyFileA((inputs + "\\" + archive).c_str(), (work + "\\setup.zip").c_str(), FALSE);
    std::string ini = "[GENERAL_INFO]\r\nProductName=Bench\r\nCompanyName=KvBench\r\nProductVersion=1\r\n"
                      "[SETUP_INFO]\r\nSetupType=1\r\nEnableUninstaller=No\r\nDefaultInstallationPath=" +
                      target + "\r\n[APPLICATION_FOLDERS]\r\n%AppDir%\r\n[APPLICATION_FILES]\r\n";
    for (size_t n = 0; n < members.size(); ++n)
        ini += std::to_string(n) + "," + members[n].name + ",%AppDir%\\" + Windows(members[n].name) + "\r\n";
    FILE* file = std::fopen((work + "\\Setup.ini").c_str(), "wb");
    std::fwrite(ini.data(), 1, ini.size(), file);
    std::fclose(file);
    file = std::fopen((work + "\\English.dat").c_str(), "wb");
    std::fputs("[PROCESS_DIALOG]\r\nDialog_Title=Installing\r\n", file);
    std::fclose(file);
}

// The archive's members written out by setup's own reader, nothing around it.
double Extract(const std::string& archive, const std::vector<Member>& members, const std::string& target)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    ZipReader zip(archive);
    CreateDirectoryA(target.c_str(), nullptr);
    for (const char* folder : {"bin", "include", "res"})
        CreateDirectoryA((target + "\\" + folder).c_str(), nullptr);
    for (const Member& member : members) {
        if (!zip.ExtractEntry(member.name, target + "\\" + Windows(member.name)))
            return -1;
    }
    QueryPerformanceCounter(&end);
    return Seconds(start, end);
}

double Median(std::vector<double> times)
{
    if (times.empty())
        return -1;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void RemoveBenchKeys()
{
    for (const char* key : {"KvBench\\Bench\\1", "KvBench\\Bench", "KvBench"})
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string("SOFTWARE\\Oltrane\\Instorra\\UserData\\") + key).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::printf("usage: install_bench <inputs folder> [rounds]\n");
        return 2;
    }
    const std::string inputs = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::vector<Member> members = ListData(inputs + "\\data");
    unsigned long long bytes = 0;
    for (const Member& member : members)
        bytes += member.size;

    TestFolder scratch;
    const std::string work = scratch.Path();
    struct Kind {
        const char* name;
        const char* archive;
        const char* nsis;
        std::vector<double> nsisTimes, setupTimes, extractTimes;
    };
    Kind kinds[] = {{"deflated", "deflated.zip", "nsis-zlib.exe", {}, {}, {}},
                    {"stored", "stored.zip", "nsis-stored.exe", {}, {}, {}}};
    for (Kind& kind : kinds)
        PrepareSetup(inputs, work + "\\setup-" + kind.name, kind.archive, members, work + "\\setup-out");
    // The same program with no file to install: its start and end alone.
    PrepareSetup(inputs, work + "\\setup-empty", "stored.zip", {}, work + "\\setup-out");
    std::vector<double> emptyTimes;

    for (int round = 1; round <= rounds; ++round) {
        for (Kind& kind : kinds) {
            const std::string nsisOut = work + "\\nsis-out";
            kind.nsisTimes.push_back(Run("\"" + inputs + "\\" + kind.nsis + "\" /S /D=" + nsisOut, std::string()));
            TestFolder::Remove(nsisOut);

            kind.setupTimes.push_back(
                Run("\"" + work + "\\setup-" + kind.name + "\\setup.exe\"", work + "\\setup-" + kind.name));
            TestFolder::Remove(work + "\\setup-out");
            RemoveBenchKeys();

            kind.extractTimes.push_back(Extract(inputs + "\\" + kind.archive, members, work + "\\extract-out"));
            TestFolder::Remove(work + "\\extract-out");
        }
        emptyTimes.push_back(Run("\"" + work + "\\setup-empty\\setup.exe\"", work + "\\setup-empty"));
        RemoveBenchKeys();
        std::printf("round %d of %d done\n", round, rounds);
    }

    std::printf("\n%zu files, %.1f MiB, %d rounds interleaved; median seconds\n\n", members.size(),
                bytes / 1048576.0, rounds);
    std::printf("%-34s %10s %10s\n", "", kinds[0].name, kinds[1].name);
    double nsis[2], setup[2], extract[2];
    for (int k = 0; k < 2; ++k) {
        nsis[k] = Median(kinds[k].nsisTimes);
        setup[k] = Median(kinds[k].setupTimes);
        extract[k] = Median(kinds[k].extractTimes);
    }
    std::printf("%-34s %10.3f %10.3f\n", "NSIS, silent (zlib / compress off)", nsis[0], nsis[1]);
    std::printf("%-34s %10.3f %10.3f\n", "setup, unattended", setup[0], setup[1]);
    std::printf("%-34s %10.3f %10.3f\n", "setup's extraction alone", extract[0], extract[1]);
    std::printf("%-34s %10.3f\n", "setup with no file (start, end)", Median(emptyTimes));
    std::printf("%-34s %10.2f %10.2f   (goal: 1.00 or less)\n", "setup / NSIS", setup[0] / nsis[0],
                setup[1] / nsis[1]);
    std::printf("%-34s %10.2f %10.2f   (goal: 1.30 or less)\n", "setup / extraction alone", setup[0] / extract[0],
                setup[1] / extract[1]);
    return 0;
}
