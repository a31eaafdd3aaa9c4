// The shared fuzz driver. A fuzz program is one Target and FUZZ_MAIN; the driver brings the
// seeds, the regression inputs, the deterministic mutations, the crash and hang capture and
// the summary line.
//
// How a run goes: the program (supervisor) starts a copy of itself (worker) in a job object.
// The worker runs the inputs in turn and notes in shared memory which input it is on. When
// the worker dies (access violation, stack overflow, abort) or stays on one input longer than
// the time-out, the supervisor makes that input again from (seed, index), writes it to the
// findings folder, ends the job (and so every process the worker started) and starts a new
// worker at the next input. A crash therefore never loses the input, nor the rest of the run.
#pragma once
#include "Mutator.h"

#include <stdexcept>
#include <string>

namespace fuzz {

// What became of one input.
enum class Outcome {
    Accepted,  // the program took the input
    Refused,   // the program refused it with its own clear error ("handled error")
};

// A fault a target found itself: a check that failed, a program it drives that died or stopped
// answering. Thrown by Run; the input is written to the findings folder and the run goes on.
class Finding : public std::runtime_error {
public:
    enum Kind { Crash, Hang, FailedCheck };
    Finding(Kind kind, const std::string& what) : std::runtime_error(what), kind(kind) {}
    Kind kind;
};

[[noreturn]] void CheckFailed(const char* condition, const char* file, int line, const std::string& detail);
// A condition the program must keep whatever its input.
#define FUZZ_CHECK(condition, detail) \
    do { \
        if (!(condition)) ::fuzz::CheckFailed(#condition, __FILE__, __LINE__, (detail)); \
    } while (0)

class Target {
public:
    explicit Target(std::string name) : name_(std::move(name)) {}
    virtual ~Target() = default;
    const std::string& Name() const { return name_; }

    virtual InputFormat Format() const { return {}; }
    // An input running longer is a hang. A target whose input is a series of steps, each with
    // its own time-out, gives the whole series more.
    virtual unsigned long HangTimeoutMs() const { return 5000; }
    // Once per worker, before the first input. sandbox is an empty folder of this run; data
    // is the folder holding the seeds (for fixtures a target shares with another).
    virtual void Begin(const std::string& sandbox, const std::string& data) {}
    // One input. Throws Finding for a fault; any other exception that escapes is a fault too
    // (the program would have ended or shown an error it should not have).
    virtual Outcome Run(const std::string& input) = 0;
    // Once per worker, after the last input, when the worker ends normally.
    virtual void End() {}
    // In the supervisor after every worker, also one that died: undoes what a worker may have
    // left outside its sandbox (registry values, running programs).
    virtual void CleanUp(const std::string& sandbox) {}

private:
    std::string name_;
};

// The whole program: parses the command line, runs, prints the summary; the exit code is 0
// when no input crashed, hung or failed a check, 1 otherwise, 2 when the run could not start.
//
//   --count N        mutated inputs after the regressions and the seeds (default 1000)
//   --seed S         the seed of the mutations (default 1)
//   --timeout-ms T   an input running longer is a hang (default: the target's, 5000)
//   --out DIR        the findings folder (default: a folder below %TEMP%)
//   --data DIR       the folder holding seeds\<name> and regressions\<name> (default: the
//                    program's own folder)
//   --temp DIR       where the run's sandbox folder is made (default: %TEMP%); a folder in
//                    memory makes the inputs that touch files several times faster
//   --replay FILE    runs one file in this process and prints its outcome
//   --input K        the same for the K-th input of the run (with the same --seed);
//                    with --save FILE, writes that input to FILE instead
int Main(Target& target, int argc, char** argv);

}  // namespace fuzz

#define FUZZ_MAIN(TargetClass) \
    int main(int argc, char** argv) { \
        TargetClass target; \
        return ::fuzz::Main(target, argc, argv); \
    }
