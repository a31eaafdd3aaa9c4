// A fuzz target with faults planted on purpose, for the driver's own test: the first word of
// the input says what the input does.
#include "FuzzDriver.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Deeper until the stack runs out; the depth limit only keeps the compiler from seeing that.
int Recurse(volatile int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return depth < 0x7FFFFFFF ? Recurse(depth + 1) + frame[0] : 0;
}

class PlantedFaults : public fuzz::Target {
public:
    PlantedFaults() : Target("planted") {}
    fuzz::Outcome Run(const std::string& input) override {
        auto is = [&](const char* word) { return input.compare(0, std::strlen(word), word) == 0; };
        if (is("access")) *static_cast<volatile int*>(nullptr) = 1;
        if (is("overflow")) Recurse(0);
        if (is("abort")) std::abort();
        if (is("hang")) Sleep(INFINITE);
        if (is("throw")) throw std::out_of_range("planted");
        FUZZ_CHECK(!is("check"), "planted");
        return is("refuse") ? fuzz::Outcome::Refused : fuzz::Outcome::Accepted;
    }
};

}  // namespace

FUZZ_MAIN(PlantedFaults)
