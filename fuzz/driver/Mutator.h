// Deterministic mutations of seed inputs: the same seed and index always give the same input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

// A small, fast generator (splitmix64) whose state is the whole of its future.
class Rng {
public:
    explicit Rng(uint64_t state) : State(state) {}
    uint64_t Next();
    // Uniform in [0, n); 0 when n is 0.
    size_t Below(size_t n);
    bool OneIn(size_t n) { return Below(n) == 0; }
private:
    uint64_t State;
};

// A length or size field of a binary input: where it is and how wide (1, 2 or 4 bytes, little
// endian), so that a mutation can set it to 0, to its largest value or to a lie.
struct LengthField {
    size_t Offset;
    int Width;
};

// What a target tells the mutator about its inputs. Every part is optional.
struct InputFormat {
    // Texts the format gives meaning to ("%ProductName%", "[GENERAL_INFO]", "..\\"): inserted
    // whole, they reach paths that random bytes seldom find.
    std::vector<std::string> Tokens;
    // Characters that end a field or a line: very long runs are put just before one of them,
    // so that the run lengthens a field rather than replacing the structure.
    std::string Separators;
    // The length fields of a binary input; without it, random positions and widths are used.
    std::function<std::vector<LengthField>(const std::string&)> LengthFields;
    // No input grows beyond this.
    size_t MaxSize = 4u << 20;
};

// The mutations, each named so that a finding can say how its input was made.
enum class Mutation {
    BitFlip, BoundaryByte, LengthValue, Truncate, Duplicate, Splice, LongRun, Token, Erase, RandomBytes, Count
};
const char* MutationName(Mutation m);

// Makes the index-th mutated input from the seeds: a seed picked by the index, then one to
// four mutations. Splicing takes the second input from the seeds as well. Nothing but
// (seed, index) decides the result, so an input is made again from those two numbers alone.
std::string Mutate(const std::vector<std::string>& seeds, const InputFormat& format, uint64_t seed,
                   uint64_t index, std::vector<Mutation>* applied = nullptr);

}  // namespace fuzz
