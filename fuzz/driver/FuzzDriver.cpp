// The shared fuzz driver: supervisor, worker, findings and the summary line.
#include "FuzzDriver.h"

#include "Sandbox.h"

#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace fuzz {

namespace {

// The exit code and exception code a worker reports for abort() and std::terminate.
const DWORD kAbortCode = 0xE0000003;
// A worker that has not finished its start-up in this time is given up.
const DWORD kBeginTimeoutMs = 120000;

struct Options {
    long count = 1000;
    unsigned long long seed = 1;
    DWORD timeoutMs = 0;
    std::string out, data, replay, sandbox, mapping, temp, save;
    bool worker = false;
    long first = 0, end = 0, input = -1;
};

// What the worker tells the supervisor, in memory both map.
struct Shared {
    volatile LONG current;      // the input being run, -1 between inputs
    volatile DWORD caseStart;   // GetTickCount() when it started
    volatile LONG next;         // the first input not yet finished
    volatile LONG began;        // the worker's Begin has returned
    volatile LONG handled, crashes, hangs, failed;
    volatile DWORD exceptionCode;
    volatile LONG slowest;         // the input that took longest, and its milliseconds
    volatile DWORD slowestMs;
};

Shared* shared = nullptr;

std::string ProgramPath() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, n);
}

std::string ProgramFolder() {
    std::string path = ProgramPath();
    return path.substr(0, path.find_last_of('\\'));
}

// The regression inputs first (replayed as they are), then the seeds, then the mutations.
class Corpus {
public:
    Corpus(const Target& target, const std::string& data) : format_(target.Format()) {
        regressions_ = ReadFolderFiles(data + "\\regressions\\" + target.Name());
        seedNames_ = ListFiles(data + "\\seeds\\" + target.Name());
        for (const std::string& name : seedNames_) seeds_.push_back(ReadFileBytes(name));
    }
    bool HasSeeds() const { return !seeds_.empty(); }
    long Fixed() const { return static_cast<long>(regressions_.size() + seeds_.size()); }
    long Regressions() const { return static_cast<long>(regressions_.size()); }
    std::string Input(long index, unsigned long long seed, std::vector<Mutation>* applied = nullptr) const {
        if (index < Regressions()) return regressions_[index];
        if (index < Fixed()) return seeds_[index - Regressions()];
        return Mutate(seeds_, format_, seed, static_cast<uint64_t>(index - Fixed()), applied);
    }
    // How the input came about, for the finding's line.
    std::string Describe(long index, unsigned long long seed) const {
        if (index < Regressions()) return "regression input";
        if (index < Fixed()) return "seed " + seedNames_[index - Regressions()];
        std::vector<Mutation> applied;
        Input(index, seed, &applied);
        std::string text = "mutated:";
        for (Mutation m : applied) text += std::string(" ") + MutationName(m);
        return text;
    }

private:
    static std::vector<std::string> ReadFolderFiles(const std::string& folder) {
        std::vector<std::string> bytes;
        for (const std::string& name : ListFiles(folder)) bytes.push_back(ReadFileBytes(name));
        return bytes;
    }
    InputFormat format_;
    std::vector<std::string> regressions_, seeds_, seedNames_;
};

std::string ExceptionName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "division by zero";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
    case EXCEPTION_BREAKPOINT: return "breakpoint";
    case 0xC0000409: return "stack buffer overrun";
    case kAbortCode: return "abort";
    default: return "exception";
    }
}

std::string Hex(DWORD code) {
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(code));
    return text;
}

const char* KindName(Finding::Kind kind) {
    return kind == Finding::Crash ? "crash" : kind == Finding::Hang ? "hang" : "check";
}

// Writes the input and prints where it went.
void Report(const Options& options, const Target& target, const Corpus& corpus, Finding::Kind kind, long index,
            const std::string& input, const std::string& what) {
    std::string file = options.out + "\\" + KindName(kind) + "-" + target.Name() + "-s" +
                       std::to_string(options.seed) + "-i" + std::to_string(index) + ".bin";
    bool saved = WriteFileBytes(file, input);
    std::printf("%s at input %ld (%s): %s\n    %s%s\n", KindName(kind), index, corpus.Describe(index, options.seed).c_str(),
                what.c_str(), saved ? "saved as " : "could not save ", file.c_str());
    std::fflush(stdout);
}

void Count(Finding::Kind kind) {
    InterlockedIncrement(kind == Finding::Crash ? &shared->crashes : kind == Finding::Hang ? &shared->hangs
                                                                                           : &shared->failed);
}

// ---- worker

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
    DWORD code = info->ExceptionRecord->ExceptionCode;
    shared->exceptionCode = code;
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

void OnAbort(int) {
    shared->exceptionCode = kAbortCode;
    TerminateProcess(GetCurrentProcess(), kAbortCode);
}

// Runs one input, turning what escapes into findings. Returns false after a finding.
bool RunOne(Target& target, const std::string& input, Finding::Kind& kind, std::string& what, bool& refused) {
    try {
        refused = target.Run(input) == Outcome::Refused;
        return true;
    } catch (const Finding& f) {
        kind = f.kind;
        what = f.what();
    } catch (const std::exception& e) {
        kind = Finding::FailedCheck;
        what = std::string("unexpected exception: ") + e.what();
    } catch (...) {
        kind = Finding::FailedCheck;
        what = "unexpected exception of an unknown type";
    }
    return false;
}

int RunWorker(Target& target, const Options& options) {
    HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, options.mapping.c_str());
    if (!mapping) return 2;
    shared = static_cast<Shared*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(Shared)));
    if (!shared) return 2;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(OnUnhandledException);
    std::signal(SIGABRT, OnAbort);
    std::set_terminate([] { OnAbort(0); });

    Corpus corpus(target, options.data);
    try {
        target.Begin(options.sandbox, options.data);
    } catch (const std::exception& e) {
        std::printf("the run could not begin: %s\n", e.what());
        return 2;
    }
    shared->began = 1;
    for (long i = options.first; i < options.end; ++i) {
        std::string input = corpus.Input(i, options.seed);
        shared->caseStart = GetTickCount();
        MemoryBarrier();
        shared->current = i;
        Finding::Kind kind;
        std::string what;
        bool refused = false;
        if (RunOne(target, input, kind, what, refused)) {
            if (refused) InterlockedIncrement(&shared->handled);
        } else {
            Count(kind);
            Report(options, target, corpus, kind, i, input, what);
        }
        const DWORD took = GetTickCount() - shared->caseStart;
        if (took > shared->slowestMs) {
            shared->slowestMs = took;
            shared->slowest = i;
        }
        shared->current = -1;
        shared->next = i + 1;
    }
    try {
        target.End();
    } catch (const std::exception& e) {
        std::printf("ending the run failed: %s\n", e.what());
        InterlockedIncrement(&shared->failed);
    }
    return 0;
}

// ---- supervisor

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

class Supervisor {
public:
    Supervisor(Target& target, const Options& options, const Corpus& corpus)
        : target_(target), options_(options), corpus_(corpus) {}

    // Runs inputs [0, total); false when a worker could not start at all.
    bool Run(long total) {
        std::string name = "kvfuzz-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
        HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Shared),
                                            name.c_str());
        if (!mapping) return false;
        shared = static_cast<Shared*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(Shared)));
        if (!shared) return false;
        long first = 0, reported = 0;
        while (first < total) {
            shared->current = -1;
            shared->next = first;
            shared->began = 0;
            shared->exceptionCode = 0;
            long resume = 0;
            if (!RunWorker(name, first, total, reported, resume)) return false;
            first = resume;
        }
        return true;
    }

private:
    // One worker from input first on; sets resume to the input the next worker starts at.
    bool RunWorker(const std::string& mapping, long first, long total, long& reported, long& resume) {
        std::string command = Quote(ProgramPath()) + " --worker " + mapping + " " + std::to_string(first) + " " +
                              std::to_string(total) + " --seed " + std::to_string(options_.seed) + " --out " +
                              Quote(options_.out) + " --data " + Quote(options_.data) + " --sandbox " +
                              Quote(options_.sandbox);
        HANDLE job = CreateJobObjectA(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                            &startup, &process)) {
            std::printf("cannot start a worker (error %lu)\n", GetLastError());
            CloseHandle(job);
            return false;
        }
        AssignProcessToJobObject(job, process.hProcess);
        ResumeThread(process.hThread);
        CloseHandle(process.hThread);

        const DWORD launched = GetTickCount();
        long hungAt = -1;
        while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
            ShowProgress(total, reported);
            long current = shared->current;
            DWORD started = shared->caseStart;
            if (current >= 0 && GetTickCount() - started > options_.timeoutMs) {
                hungAt = current;
                break;
            }
            if (!shared->began && GetTickCount() - launched > kBeginTimeoutMs) break;
        }
        TerminateJobObject(job, 1);  // the worker when it hangs, and whatever it started
        WaitForSingleObject(process.hProcess, 10000);
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(job);
        target_.CleanUp(options_.sandbox);
        RemoveTree(options_.sandbox);
        CreateDirectoryA(options_.sandbox.c_str(), nullptr);

        if (!shared->began) {
            std::printf("the worker ended before its first input (exit code %s)\n", Hex(exitCode).c_str());
            return false;
        }
        if (hungAt >= 0) {
            char what[64];
            std::snprintf(what, sizeof what, "still running after %.1f s", options_.timeoutMs / 1000.0);
            Found(Finding::Hang, hungAt, what);
            resume = hungAt + 1;
            return true;
        }
        long current = shared->current;
        if (current >= 0) {
            DWORD code = shared->exceptionCode ? shared->exceptionCode : exitCode;
            Found(Finding::Crash, current, ExceptionName(code) + ", code " + Hex(code));
            resume = current + 1;
            return true;
        }
        resume = shared->next;
        if (exitCode != 0 || resume < total)
            std::printf("the worker ended between inputs (exit code %s)\n", Hex(exitCode).c_str());
        // A worker that dies between inputs without getting any further would be started for ever.
        return resume >= total || resume > first;
    }

    void Found(Finding::Kind kind, long index, const std::string& what) {
        Count(kind);
        Report(options_, target_, corpus_, kind, index, corpus_.Input(index, options_.seed), what);
    }

    // Long runs say how far they are, every tenth.
    void ShowProgress(long total, long& reported) {
        if (total < 100000) return;
        long tenth = shared->next / (total / 10);
        if (tenth <= reported) return;
        reported = tenth;
        std::printf("%s: %ld of %ld inputs\n", target_.Name().c_str(), static_cast<long>(shared->next), total);
        std::fflush(stdout);
    }

    Target& target_;
    const Options& options_;
    const Corpus& corpus_;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--count" && value(v)) o.count = std::strtol(v.c_str(), nullptr, 10);
        else if (a == "--seed" && value(v)) o.seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (a == "--timeout-ms" && value(v)) o.timeoutMs = std::strtoul(v.c_str(), nullptr, 10);
        else if (a == "--out" && value(o.out)) {}
        else if (a == "--data" && value(o.data)) {}
        else if (a == "--replay" && value(o.replay)) {}
        else if (a == "--sandbox" && value(o.sandbox)) {}
        else if (a == "--temp" && value(o.temp)) {}
        else if (a == "--input" && value(v)) o.input = std::strtol(v.c_str(), nullptr, 10);
        else if (a == "--save" && value(o.save)) {}
        else if (a == "--worker" && i + 3 < argc) {
            o.worker = true;
            o.mapping = argv[++i];
            o.first = std::strtol(argv[++i], nullptr, 10);
            o.end = std::strtol(argv[++i], nullptr, 10);
        } else {
            std::printf("unknown or incomplete option %s\n", a.c_str());
            return false;
        }
    }
    // A folder given with a trailing backslash would escape the quote around it in the worker's
    // command line.
    for (std::string* folder : {&o.out, &o.data, &o.temp})
        while (folder->size() > 3 && folder->back() == '\\') folder->pop_back();
    return o.count >= 0;
}

int Replay(Target& target, const Options& options) {
    const std::string input = options.input >= 0 ? Corpus(target, options.data).Input(options.input, options.seed)
                                                 : ReadFileBytes(options.replay);
    target.Begin(options.sandbox, options.data);
    Finding::Kind kind;
    std::string what;
    bool refused = false;
    bool ok = RunOne(target, input, kind, what, refused);
    target.End();
    target.CleanUp(options.sandbox);
    const std::string name = options.input >= 0 ? "input " + std::to_string(options.input) : options.replay;
    if (ok) std::printf("%s: %s\n", name.c_str(), refused ? "refused (handled error)" : "accepted");
    else std::printf("%s: %s: %s\n", name.c_str(), KindName(kind), what.c_str());
    return ok ? 0 : 1;
}

}  // namespace

void CheckFailed(const char* condition, const char* file, int line, const std::string& detail) {
    std::string where = file;
    where = where.substr(where.find_last_of("/\\") + 1);
    throw Finding(Finding::FailedCheck, std::string(condition) + " (" + where + ":" + std::to_string(line) + ")" +
                                            (detail.empty() ? "" : ": " + detail));
}

int Main(Target& target, int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    if (options.data.empty()) options.data = ProgramFolder();
    if (options.timeoutMs == 0) options.timeoutMs = target.HangTimeoutMs();
    if (options.out.empty() || !MakeFolders(options.out)) {
        options.out = TempFolderPath() + "kvfuzz-findings\\" + target.Name();
        MakeFolders(options.out);
    }
    if (options.worker) return RunWorker(target, options);

    const std::string name = "kvfuzz-" + target.Name() + "-" + std::to_string(GetCurrentProcessId());
    std::string sandbox;
    auto makeSandbox = [&](const std::string& parent) {
        sandbox = parent + name;
        RemoveTree(sandbox);
        return CreateDirectoryA(sandbox.c_str(), nullptr) != 0;
    };
    if (options.temp.empty() || !makeSandbox(options.temp + "\\")) makeSandbox(TempFolderPath());
    options.sandbox = sandbox;
    if (options.input >= 0 && !options.save.empty()) {
        RemoveTree(sandbox);
        return WriteFileBytes(options.save, Corpus(target, options.data).Input(options.input, options.seed)) ? 0 : 2;
    }
    if (!options.replay.empty() || options.input >= 0) {
        int status = Replay(target, options);
        RemoveTree(sandbox);
        return status;
    }

    Corpus corpus(target, options.data);
    if (!corpus.HasSeeds()) {
        std::printf("%s: no seeds in %s\\seeds\\%s\n", target.Name().c_str(), options.data.c_str(),
                    target.Name().c_str());
        return 2;
    }
    Shared counts{};
    const DWORD start = GetTickCount();
    const long total = corpus.Fixed() + options.count;
    Supervisor supervisor(target, options, corpus);
    bool ran = supervisor.Run(total);
    if (shared) counts = *shared;
    RemoveTree(sandbox);
    const double seconds = (GetTickCount() - start) / 1000.0;
    std::printf("summary %s: inputs %ld, crashes %ld, hangs %ld, failed checks %ld, handled errors %ld "
                "(%.1f s, seed %llu, %ld regression inputs, %ld seeds)\n",
                target.Name().c_str(), ran ? total : static_cast<long>(counts.next), static_cast<long>(counts.crashes),
                static_cast<long>(counts.hangs), static_cast<long>(counts.failed), static_cast<long>(counts.handled),
                seconds, options.seed, corpus.Regressions(), corpus.Fixed() - corpus.Regressions());
    std::printf("slowest: input %ld, %lu ms\n", static_cast<long>(counts.slowest), static_cast<unsigned long>(counts.slowestMs));
    if (counts.crashes || counts.hangs || counts.failed) std::printf("findings are in %s\n", options.out.c_str());
    if (!ran) return 2;
    return counts.crashes || counts.hangs || counts.failed ? 1 : 0;
}

}  // namespace fuzz
