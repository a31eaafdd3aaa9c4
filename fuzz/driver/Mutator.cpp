// Deterministic mutations of seed inputs.
#include "Mutator.h"

#include <algorithm>

namespace fuzz {

namespace {

// Bytes at the edges of signed and unsigned ranges, and the characters that end texts.
const unsigned char kBoundaryBytes[] = {0x00, 0x01, 0x7F, 0x80, 0x81, 0xFE, 0xFF, 0x20, 0x09, 0x0D, 0x0A, 0x25, 0x5C};

// Lengths of the very long runs: both sides of the 255-character fields, a page, the
// 16-bit edge, and now and then a megabyte.
const size_t kRunLengths[] = {255, 256, 257, 300, 1024, 4096, 32767, 65536};

// Scrambles seed and index together into the generator's start state, so each index gets its own
// stream, and the same pair always gives the same stream.
uint64_t Mix(uint64_t seed, uint64_t index) {
    Rng r(seed * 0x9E3779B97F4A7C15ull ^ (index + 0x632BE59BD9B4E019ull));
    return r.Next() ^ index;
}

// Picks a spot in [0, size]. Half the time it moves forward to the next separator at or after that
// spot, if there is one. For "ab,cd" with separator ',' and a pick of 1, the result is 2, just
// before the comma.
size_t Position(Rng& rng, const std::string& data, const InputFormat& format) {
    size_t at = rng.Below(data.size() + 1);
    if (!format.Separators.empty() && rng.OneIn(2)) {
        size_t sep = data.find_first_of(format.Separators, at);
        if (sep != std::string::npos) at = sep;
    }
    return at;
}

// Reads the highest byte first and shifts it up, so the bytes 0x34 0x12 at width 2 give 0x1234.
// The caller keeps at + width within the data.
uint32_t ReadLE(const std::string& data, size_t at, int width) {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
    return v;
}

// Writes the lowest byte first; bits above the width are dropped.
void WriteLE(std::string& data, size_t at, int width, uint32_t v) {
    for (int i = 0; i < width; ++i, v >>= 8) data[at + i] = static_cast<char>(v & 0xFF);
}

// Uses the target's own length fields when it reports any. Otherwise it picks a random width and
// an offset where that width still fits, and gives up when the data is shorter than the width.
void SetLengthValue(Rng& rng, std::string& data, const InputFormat& format) {
    std::vector<LengthField> fields;
    if (format.LengthFields) fields = format.LengthFields(data);
    LengthField f{};
    if (!fields.empty()) {
        f = fields[rng.Below(fields.size())];
    } else {
        static const int widths[] = {1, 2, 4};
        f.Width = widths[rng.Below(3)];
        if (data.size() < static_cast<size_t>(f.Width)) return;
        f.Offset = rng.Below(data.size() - f.Width + 1);
    }
    // Fields reported by the target are checked here too, since they may lie past the end of the
    // mutated data.
    if (f.Offset + f.Width > data.size()) return;
    // Width 4 is special-cased because shifting 1u by 32 is undefined. Width 2 gives 0xFFFF.
    const uint32_t max = f.Width == 4 ? 0xFFFFFFFFu : (1u << (8 * f.Width)) - 1;
    const uint32_t now = ReadLE(data, f.Offset, f.Width);
    uint32_t v;
    switch (rng.Below(6)) {
    case 0: v = 0; break;
    case 1: v = max; break;
    case 2: v = now + 1 + static_cast<uint32_t>(rng.Below(16)); break;   // a little too long
    // This may wrap below zero. For width 1, now 0 and a draw of 0, the result is 0xFFFFFFFF,
    // which the mask turns into 0xFF.
    case 3: v = now - 1 - static_cast<uint32_t>(rng.Below(16)); break;   // a little too short
    case 4: v = static_cast<uint32_t>(data.size()); break;                // plausible, still wrong
    default: v = static_cast<uint32_t>(rng.Next()); break;
    }
    WriteLE(data, f.Offset, f.Width, v & max);
}

}  // namespace

// The state only ever moves forward by a fixed step. The multiply-and-shift mixing spreads that
// step over all 64 bits.
uint64_t Rng::Next() {
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// When n is 0 it returns without calling Next, so the state does not advance.
size_t Rng::Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }

// The names follow the order of the enum, and any value outside it gives "?".
const char* MutationName(Mutation m) {
    static const char* const names[] = {"bit flip", "boundary byte", "length value", "truncation", "duplication",
                                        "splice", "long run", "token", "erase", "random bytes"};
    return m < Mutation::Count ? names[static_cast<int>(m)] : "?";
}

std::string Mutate(const std::vector<std::string>& seeds, const InputFormat& format, uint64_t seed,
                   uint64_t index, std::vector<Mutation>* applied) {
    // With no seeds there is nothing to mutate, so the result is an empty input.
    if (seeds.empty()) return std::string();
    Rng rng(Mix(seed, index));
    std::string data = seeds[rng.Below(seeds.size())];
    // One to four rounds, each applying one mutation.
    const int rounds = 1 + static_cast<int>(rng.Below(4));
    for (int round = 0; round < rounds; ++round) {
        Mutation m = static_cast<Mutation>(rng.Below(static_cast<size_t>(Mutation::Count)));
        // Without tokens, Token becomes BoundaryByte, and applied records BoundaryByte.
        if (m == Mutation::Token && format.Tokens.empty()) m = Mutation::BoundaryByte;
        if (applied) applied->push_back(m);
        switch (m) {
        case Mutation::BitFlip:
            if (!data.empty()) data[rng.Below(data.size())] ^= static_cast<char>(1u << rng.Below(8));
            break;
        case Mutation::BoundaryByte:
            if (!data.empty())
                data[rng.Below(data.size())] = static_cast<char>(kBoundaryBytes[rng.Below(sizeof kBoundaryBytes)]);
            break;
        case Mutation::LengthValue:
            SetLengthValue(rng, data, format);
            break;
        case Mutation::Truncate:
            data.resize(rng.Below(data.size() + 1));
            break;
        case Mutation::Duplicate: {
            if (data.empty()) break;
            size_t from = rng.Below(data.size());
            // The copy is at most 600 bytes, except in one case out of four, and never runs past
            // the end of the data.
            size_t length = 1 + rng.Below(std::min<size_t>(data.size() - from, rng.OneIn(4) ? data.size() : 600));
            std::string copy = data.substr(from, length);
            int times = rng.OneIn(8) ? 2 + static_cast<int>(rng.Below(100)) : 1;
            size_t at = rng.Below(data.size() + 1);
            // Insertions stop before one would push the data beyond MaxSize.
            for (int i = 0; i < times && data.size() + copy.size() <= format.MaxSize; ++i) data.insert(at, copy);
            break;
        }
        case Mutation::Splice: {
            const std::string& other = seeds[rng.Below(seeds.size())];
            // Joins a prefix of the current data to a suffix of some seed, possibly the same one.
            data = data.substr(0, rng.Below(data.size() + 1)) + other.substr(rng.Below(other.size() + 1));
            break;
        }
        case Mutation::LongRun: {
            // In one case out of forty the run is 1 MiB.
            size_t length = rng.OneIn(40) ? (1u << 20) : kRunLengths[rng.Below(std::size(kRunLengths))];
            static const char fill[] = {'A', 'A', 'A', 'x', ' ', '%', '\\', '.', '\x80', '\0'};
            char c = rng.OneIn(4) ? static_cast<char>(rng.Next()) : fill[rng.Below(sizeof fill)];
            data.insert(Position(rng, data, format), length, c);
            break;
        }
        case Mutation::Token:
            data.insert(Position(rng, data, format), format.Tokens[rng.Below(format.Tokens.size())]);
            break;
        case Mutation::Erase: {
            if (data.empty()) break;
            size_t from = rng.Below(data.size());
            data.erase(from, 1 + rng.Below(std::min<size_t>(data.size() - from, 64)));
            break;
        }
        case Mutation::RandomBytes: {
            size_t at = rng.Below(data.size() + 1);
            size_t n = 1 + rng.Below(8);
            std::string bytes;
            for (size_t i = 0; i < n; ++i) bytes += static_cast<char>(rng.Next());
            // Bytes overwrite existing ones only when all n fit; otherwise they are inserted.
            if (rng.OneIn(2) && at + n <= data.size()) data.replace(at, n, bytes);
            else data.insert(at, bytes);
            break;
        }
        case Mutation::Count:
            break;
        }
        // LongRun, Token and Splice can grow the data past MaxSize, so every round ends by cutting
        // it back.
        if (data.size() > format.MaxSize) data.resize(format.MaxSize);
    }
    return data;
}

}  // namespace fuzz
