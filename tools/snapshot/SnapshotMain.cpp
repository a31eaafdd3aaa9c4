// snapshot.exe: pictures of the prefix and their difference.
//   snapshot take FILE          writes a picture of C:\, HKLM, HKCU and HKCR
//   snapshot diff BEFORE AFTER  prints what differs, leaving out the prefix's own
//                               churn; exit code 0 when nothing does, 1 otherwise
#include "Snapshot.h"

#include <cstdio>
#include <string>

namespace {

std::string ReadAll(const char* path)
{
    std::string text;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return text;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "take" && argc == 3) {
        const std::string text = snapshot::Save(snapshot::Take(snapshot::PrefixScope()));
        FILE* file = std::fopen(argv[2], "wb");
        if (!file)
            return 2;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        return 0;
    }
    if (command == "diff" && argc == 4) {
        const auto lines = snapshot::Difference(snapshot::Load(ReadAll(argv[2])), snapshot::Load(ReadAll(argv[3])));
        for (const std::string& line : lines)
            std::printf("%s\n", line.c_str());
        return lines.empty() ? 0 : 1;
    }
    std::fprintf(stderr, "usage: snapshot take FILE | snapshot diff BEFORE AFTER\n");
    return 2;
}
