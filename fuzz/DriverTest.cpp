// The fuzz driver's own tests: the mutations are deterministic, paths are confined, and a
// target with planted faults has every fault written down with the input that caused it.
#include "FuzzDriver.h"
#include "Sandbox.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Mutate, SameSeedAndIndexGiveTheSameInput) {
    const std::vector<std::string> seeds = {"[A]\r\nKey=Value\r\n", std::string("\x05hello\0\0world", 13), ""};
    fuzz::InputFormat format;
    format.Tokens = {"%X%"};
    format.Separators = "\r\n=";
    format.MaxSize = 100000;
    std::set<std::string> distinct;
    for (uint64_t i = 0; i < 500; ++i) {
        std::string a = fuzz::Mutate(seeds, format, 7, i), b = fuzz::Mutate(seeds, format, 7, i);
        ASSERT_EQ(a, b) << i;
        EXPECT_LE(a.size(), format.MaxSize);
        distinct.insert(a);
    }
    EXPECT_GT(distinct.size(), 300u);
    int sameAcrossSeeds = 0;
    for (uint64_t i = 0; i < 100; ++i) sameAcrossSeeds += fuzz::Mutate(seeds, format, 7, i) == fuzz::Mutate(seeds, format, 8, i);
    EXPECT_LT(sameAcrossSeeds, 20);
}

TEST(Mutate, LengthFieldsGetZeroLargestAndWrongValues) {
    const std::vector<std::string> seeds = {std::string("\x10\x00rest of the record", 20)};
    fuzz::InputFormat format;
    format.LengthFields = [](const std::string&) { return std::vector<fuzz::LengthField>{{0, 2}}; };
    std::set<unsigned> values;
    for (uint64_t i = 0; i < 3000; ++i) {
        std::vector<fuzz::Mutation> applied;
        std::string s = fuzz::Mutate(seeds, format, 1, i, &applied);
        if (applied.size() == 1 && applied[0] == fuzz::Mutation::LengthValue)
            values.insert(static_cast<unsigned char>(s[0]) | static_cast<unsigned char>(s[1]) << 8);
    }
    EXPECT_TRUE(values.count(0));
    EXPECT_TRUE(values.count(0xFFFF));
    EXPECT_TRUE(values.count(20));  // the input's own size
    EXPECT_GT(values.size(), 6u);
}

TEST(Sandbox, ConfinedPathsStayInsideTheFolder) {
    const std::string folder = "C:\\sand";
    const struct {
        const char* path;
        bool confined;
    } cases[] = {
        {"C:\\sand\\a", true},          {"C:\\sand\\a\\b.txt", true},   {"C:\\sand\\a\\\\b", true},
        {"C:\\sand\\a\\", true},        {"C:\\sand", false},            {"C:\\sand\\", false},
        {"C:\\sandbox\\a", false},      {"c:\\sand\\a", false},         {"C:\\sand\\..\\x", false},
        {"C:\\sand\\a\\..\\..\\x", false}, {"C:\\sand\\...\\x", false},  {"C:\\sand\\. .\\x", false},
        {"C:\\sand\\.\\x", false},      {"C:\\sand\\a/../../x", false}, {"C:\\sand\\a:stream", false},
        {"C:\\sand\\D:\\x", false},     {"C:\\sand\\CON", false},       {"C:\\sand\\nul.txt", false},
        {"C:\\sand\\com1", false},      {"C:\\sand\\console", true},    {"\\\\?\\C:\\sand\\a", false},
        {"..\\sand\\a", false},         {"a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.confined, fuzz::IsConfined(c.path, folder)) << c.path;
    // Under Wine a path of 64 KiB wraps around to its first characters: "C:\sand" here.
    EXPECT_FALSE(fuzz::IsConfined(folder + "\\" + std::string(65536 - folder.size() - 1, 'x'), folder));
}

std::string Folder(const std::string& name) {
    std::string path = fuzz::TempFolderPath() + name + std::to_string(GetCurrentProcessId());
    fuzz::RemoveTree(path);
    EXPECT_TRUE(fuzz::MakeFolders(path));
    return path;
}

std::string ProgramBeside(const std::string& name) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path = self;
    return path.substr(0, path.find_last_of('\\') + 1) + name;
}

// Runs the program with its output in a file; the exit code, or -1 when it did not end in time.
int RunProgram(const std::string& commandLine, const std::string& outputFile, DWORD timeoutMs) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = output;
    PROCESS_INFORMATION process{};
    std::string command = commandLine;
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(output);
        return -2;
    }
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(output);
    return static_cast<int>(code);
}

TEST(Driver, EveryPlantedFaultIsWrittenDownWithItsInputAndTheRunGoesOn) {
    const std::string data = Folder("kvfuzz_driver_data"), out = data + "\\findings";
    ASSERT_TRUE(fuzz::MakeFolders(data + "\\seeds\\planted"));
    ASSERT_TRUE(fuzz::MakeFolders(data + "\\regressions\\planted"));
    // Seeds run in name order after the regression inputs: the indexes below follow from that.
    for (const char* word : {"abort", "access", "check", "hang", "ok", "overflow", "refuse", "throw"})
        ASSERT_TRUE(fuzz::WriteFileBytes(data + "\\seeds\\planted\\" + word, word + std::string(" input")));
    ASSERT_TRUE(fuzz::WriteFileBytes(data + "\\regressions\\planted\\kept", "ok, once a crash"));

    const std::string log = data + "\\output.txt";
    int code = RunProgram("\"" + ProgramBeside("fuzz_planted.exe") + "\" --count 0 --timeout-ms 1500 --data \"" + data +
                              "\" --out \"" + out + "\"",
                          log, 120000);
    std::string output = fuzz::ReadFileBytes(log);
    EXPECT_EQ(1, code) << output;
    EXPECT_NE(std::string::npos,
              output.find("summary planted: inputs 9, crashes 3, hangs 1, failed checks 2, handled errors 1"))
        << output;
    const struct {
        const char* file;
        const char* input;
        const char* said;
    } findings[] = {
        {"crash-planted-s1-i1.bin", "abort input", "abort"},
        {"crash-planted-s1-i2.bin", "access input", "access violation"},
        {"check-planted-s1-i3.bin", "check input", "planted"},
        {"hang-planted-s1-i4.bin", "hang input", "still running after 1.5 s"},
        {"crash-planted-s1-i6.bin", "overflow input", "stack overflow"},
        {"check-planted-s1-i8.bin", "throw input", "unexpected exception: planted"},
    };
    for (const auto& f : findings) {
        EXPECT_EQ(f.input, fuzz::ReadFileBytes(out + "\\" + f.file)) << f.file;
        EXPECT_NE(std::string::npos, output.find(f.said)) << f.said;
    }
    EXPECT_EQ(6u, fuzz::ListFiles(out).size());
    fuzz::RemoveTree(data);
}

}  // namespace
