// Fuzz target: setup's archive reader on damaged archives (sizes, offsets, names, methods,
// CRCs), through the whole-archive check, ZipReader directly and the file record handler
// (each record applied twice, the second over the first's file). Whatever a member is
// called ("..\evil.txt", "C:\abs.txt"), only the record's target may be written, and a
// member that fails leaves nothing beside it.
#include "FuzzDriver.h"
#include "Sandbox.h"

#include "FileHandler.h"
#include "ZipReader.h"

#include <windows.h>

#include <set>

namespace {

uint32_t Read(const std::string& data, size_t at, int width) {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
    return v;
}

// Every place of a signature in the archive, up to limit.
std::vector<size_t> Find(const std::string& data, const char* signature, size_t minimum, size_t limit = 64) {
    std::vector<size_t> at;
    for (size_t p = data.find(signature); p != std::string::npos && at.size() < limit; p = data.find(signature, p + 1))
        if (p + minimum <= data.size()) at.push_back(p);
    return at;
}

// The member names the central directory holds, as a program asking for them would spell them.
std::set<std::string> MemberNames(const std::string& data) {
    std::set<std::string> names;
    for (size_t p : Find(data, "PK\x01\x02", 46, 32)) {
        size_t length = Read(data, p + 28, 2);
        names.insert(data.substr(p + 46, std::min(length, data.size() - p - 46)));
    }
    return names;
}

std::vector<fuzz::LengthField> ZipFields(const std::string& data) {
    std::vector<fuzz::LengthField> fields;
    auto add = [&](size_t base, std::initializer_list<std::pair<size_t, int>> list) {
        for (const auto& f : list) fields.push_back({base + f.first, f.second});
    };
    // Method, CRC, sizes, name and extra lengths of the local headers...
    for (size_t p : Find(data, "PK\x03\x04", 30)) add(p, {{8, 2}, {14, 4}, {18, 4}, {22, 4}, {26, 2}, {28, 2}});
    // ...the same of the central directory, with the comment length and the local header's offset...
    for (size_t p : Find(data, "PK\x01\x02", 46))
        add(p, {{10, 2}, {16, 4}, {20, 4}, {24, 4}, {28, 2}, {30, 2}, {32, 2}, {42, 4}});
    // ...and the counts, size and offset of the directory itself.
    for (size_t p : Find(data, "PK\x05\x06", 22)) add(p, {{8, 2}, {10, 2}, {12, 4}, {16, 4}, {20, 2}});
    return fields;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string FullPath(const std::string& path) {
    char full[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return n && n < sizeof full ? std::string(full, n) : std::string();
}

class ZipFuzz : public fuzz::Target {
public:
    ZipFuzz() : Target("zip") {}

    fuzz::InputFormat Format() const override {
        fuzz::InputFormat format;
        format.Tokens = {"..\\", "../", "C:\\", "\\", "PK\x03\x04", "PK\x01\x02", "PK\x05\x06", std::string(4, '\xFF')};
        format.LengthFields = ZipFields;
        return format;
    }

    void Begin(const std::string& sandbox, const std::string&) override { folder_ = fuzz::InputFolder(sandbox + "\\w"); }

    fuzz::Outcome Run(const std::string& input) override {
        FUZZ_CHECK(folder_.Renew(), folder_.Path());
        const std::string& work = folder_.Path();
        const std::string archive = work + "\\in\\archive.zip", out = work + "\\out", record = work + "\\rec";
        FUZZ_CHECK(fuzz::MakeFolders(work + "\\in") && fuzz::MakeFolders(out), work);
        FUZZ_CHECK(fuzz::WriteFileBytes(archive, input), archive);

        std::set<std::string> names = MemberNames(input);
        for (const char* known : {"readme.txt", "README.TXT", "sub/data.bin", "..\\evil.txt", "ok.txt"}) names.insert(known);
        // Where a member would land if its name were taken as a path below the target's folder.
        std::set<std::string> escapes;
        for (const std::string& name : names) {
            if (name.find('\0') != std::string::npos) continue;
            std::string beside = FullPath(out + "\\" + name), alone = FullPath(name);
            for (const std::string& p : {beside, alone})
                if (!p.empty() && p.compare(0, work.size(), work) != 0 && !Exists(p)) escapes.insert(p);
        }

        // The check setup makes before it shows anything: an archive it lets pass must be
        // one the reader opens, or the installation would find no archive after all.
        std::string member;
        const ArchiveProblem problem = CheckArchive(archive, &member);
        int extracted = 0;
        std::set<std::string> allowed = {"in\\", "in\\archive.zip " + std::to_string(input.size()), "out\\"};
        {
            ZipReader reader(archive);
            FUZZ_CHECK(problem != ArchiveProblem::None || reader.IsOpen(), "the check passed an archive that does not open");
            if (!reader.IsOpen()) return fuzz::Outcome::Refused;
            int n = 0;
            for (const std::string& name : names) {
                const std::string target = out + "\\" + std::to_string(n++) + ".bin";
                if (reader.ExtractEntry(name, target)) ++extracted;
            }
        }
        {
            InstallLog log(work + "\\setup.log", true);
            FileHandler files(log, nullptr, archive);
            // A comma or a zero in the name would move the target to another field of the record.
            for (const std::string& name : {*names.begin(), *names.rbegin()})
                if (name.find_first_of(std::string(",\0", 2)) == std::string::npos) {
                    files.Apply("1," + name + "," + record + "\\target.txt,0,0");
                    files.Apply("1," + name + "," + record + "\\target.txt,0,0");
                }
        }
        for (const std::string& entry : fuzz::TreeListing(work)) {
            bool known = allowed.count(entry) || entry == "rec\\" || entry.compare(0, 15, "rec\\target.txt ") == 0 ||
                         (entry.compare(0, 4, "out\\") == 0 && entry.find(".bin ") != std::string::npos);
            FUZZ_CHECK(known, "written outside the target: " + entry);
        }
        for (const std::string& p : escapes) FUZZ_CHECK(!Exists(p), "a member name was taken as a path: " + p);
        return extracted ? fuzz::Outcome::Accepted : fuzz::Outcome::Refused;
    }

private:
    fuzz::InputFolder folder_;
};

}  // namespace

FUZZ_MAIN(ZipFuzz)
