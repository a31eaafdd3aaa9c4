// Reading members of the installation archive (setup.zip) onto files.
#include "ZipReader.h"

#include "Handles.h"

#include <windows.h>

#include <unzip.h>

#include <cstdint>

namespace {

const unsigned kBufferSize = 16 * 1024;
const size_t kMaxNameLength = 255;

std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

HANDLE OpenForWriting(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Member time is a local DOS date and time.
bool SetEntryTime(HANDLE file, unsigned long dosDate) {
    FILETIME local, utc;
    if (!DosDateTimeToFileTime(HIWORD(dosDate), LOWORD(dosDate), &local)) return false;
    if (!LocalFileTimeToFileTime(&local, &utc)) return false;
    return SetFileTime(file, &utc, nullptr, &utc) != 0;
}

}  // namespace

ZipReader::ZipReader(const std::string& archivePath)
    : zip_(unzOpen(archivePath.c_str())), buffer_(kBufferSize) {
    if (!zip_) {
        // minizip refuses an archive without members; it is a sound one all the same.
        ScopedHandle file(
            CreateFileA(archivePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        if (file.IsValid()) {
            char head[23];
            DWORD read = 0;
            if (ReadFile(file.Get(), head, sizeof head, &read, nullptr) && read == 22)
                emptyArchive_ = std::string(head, 4) == std::string("PK\x05\x06", 4) &&
                                head[8] == 0 && head[9] == 0 && head[10] == 0 && head[11] == 0;
        }
        return;
    }
    unzFile zip = static_cast<unzFile>(zip_);
    char name[kMaxNameLength + 1];
    for (int result = unzGoToFirstFile(zip); result == UNZ_OK; result = unzGoToNextFile(zip)) {
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) continue;
        // Longer names would be cut here; like every name of 256 characters
        // or more they can never be asked for.
        if (info.size_filename > kMaxNameLength) continue;
        unz_file_pos place;
        if (unzGetFilePos(zip, &place) != UNZ_OK) continue;
        places_.emplace(AsciiLower(std::string(name, info.size_filename)),
                        Place{place.pos_in_zip_directory, place.num_of_file});
    }
}

ZipReader::~ZipReader() {
    if (zip_) unzClose(static_cast<unzFile>(zip_));
}

ExtractResult ZipReader::Extract(const std::string& entry, const std::string& path) {
    if (!zip_) return ExtractResult::NotFound;
    unzFile zip = static_cast<unzFile>(zip_);

    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);

    // Names are matched ignoring ASCII case; 256 characters or more never match.
    if (entry.size() > kMaxNameLength) return ExtractResult::NotFound;
    auto found = places_.find(AsciiLower(entry));
    if (found == places_.end()) return ExtractResult::NotFound;
    unz_file_pos place = {found->second.directoryOffset, found->second.fileNumber};
    if (unzGoToFilePos(zip, &place) != UNZ_OK) return ExtractResult::Damaged;
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ExtractResult::Damaged;

    ScopedHandle handle(OpenForWriting(path));
    if (!handle.IsValid()) handle.Reset(OpenForWriting(path));
    if (!handle.IsValid()) return ExtractResult::CannotWrite;
    HANDLE file = handle.Get();

    if (unzOpenCurrentFile(zip) != UNZ_OK) return ExtractResult::Damaged;
    ExtractResult result = ExtractResult::Done;
    for (;;) {
        int read = unzReadCurrentFile(zip, buffer_.data(), kBufferSize);
        if (read < 0) {
            result = ExtractResult::Damaged;
            break;
        }
        if (read == 0) break;
        DWORD written = 0;
        if (!WriteFile(file, buffer_.data(), static_cast<DWORD>(read), &written, nullptr) ||
            written != static_cast<DWORD>(read)) {
            result = ExtractResult::CannotWrite;
            break;
        }
    }
    // Reports a CRC mismatch once the whole member was read.
    if (unzCloseCurrentFile(zip) != UNZ_OK && result == ExtractResult::Done) result = ExtractResult::Damaged;
    if (result == ExtractResult::Done && !SetEntryTime(file, info.dosDate)) result = ExtractResult::CannotWrite;
    return result;
}

namespace {

uint32_t Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadAt(HANDLE file, uint32_t offset, void* buffer, DWORD size) {
    LONG high = 0;
    if (SetFilePointer(file, static_cast<LONG>(offset), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return false;
    DWORD read = 0;
    return ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

const uint32_t kLocalHeader = 0x04034b50, kDirectoryEntry = 0x02014b50, kEndRecord = 0x06054b50;
const DWORD kEndRecordSize = 22, kDirectoryEntrySize = 46, kLocalHeaderSize = 30;

}  // namespace

ArchiveProblem CheckArchive(const std::string& archivePath, std::string* detail) {
    ScopedHandle file(CreateFileA(archivePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return ArchiveProblem::CannotOpen;
    DWORD sizeHigh = 0;
    const DWORD size = GetFileSize(file.Get(), &sizeHigh);
    if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return ArchiveProblem::CannotOpen;
    if (size == 0 && sizeHigh == 0) return ArchiveProblem::Empty;
    // Setup's archives are far below 4 GiB; a larger one is not one of them.
    if (sizeHigh != 0) return ArchiveProblem::NotZip;

    unsigned char head[4] = {};
    const bool startsLikeZip = size >= 4 && ReadAt(file.Get(), 0, head, 4) &&
                               (Le32(head) == kLocalHeader || Le32(head) == kEndRecord);

    // The end record lies in the last 64 KiB + 22 bytes (its comment is at most 64 KiB).
    const DWORD tail = size < 0xFFFF + kEndRecordSize ? size : 0xFFFF + kEndRecordSize;
    std::vector<unsigned char> bytes(tail);
    if (!ReadAt(file.Get(), size - tail, bytes.data(), tail)) return ArchiveProblem::CannotOpen;
    // The last signature counts, as for the reader, even when too few bytes follow it.
    long end = -1;
    for (long at = static_cast<long>(tail) - 4; at >= 0; --at) {
        if (Le32(&bytes[at]) == kEndRecord) {
            end = at;
            break;
        }
    }
    if (end < 0 || static_cast<DWORD>(end) + kEndRecordSize > tail)
        return startsLikeZip ? ArchiveProblem::Truncated : ArchiveProblem::NotZip;
    const unsigned char* record = &bytes[end];
    const uint32_t endOffset = size - tail + static_cast<uint32_t>(end);
    const uint32_t entries = Le16(record + 10), directorySize = Le32(record + 12), directoryOffset = Le32(record + 16);
    if (Le16(record + 4) != 0 || Le16(record + 6) != 0 || Le16(record + 8) != entries)
        return ArchiveProblem::Damaged;  // archives split over several disks are none of setup's
    if (directoryOffset > endOffset || directorySize > endOffset - directoryOffset)
        return startsLikeZip ? ArchiveProblem::Truncated : ArchiveProblem::Damaged;

    std::vector<unsigned char> directory(directorySize);
    if (directorySize && !ReadAt(file.Get(), directoryOffset, directory.data(), directorySize))
        return ArchiveProblem::CannotOpen;
    size_t at = 0;
    for (uint32_t n = 0; n < entries; ++n) {
        if (directory.size() - at < kDirectoryEntrySize || Le32(&directory[at]) != kDirectoryEntry)
            return ArchiveProblem::Damaged;
        const unsigned char* entry = &directory[at];
        const uint32_t nameLength = Le16(entry + 28), extraLength = Le16(entry + 30), commentLength = Le16(entry + 32);
        const size_t entryLength = kDirectoryEntrySize + nameLength + extraLength + commentLength;
        if (directory.size() - at < entryLength) return ArchiveProblem::Damaged;
        const std::string name(reinterpret_cast<const char*>(entry + kDirectoryEntrySize), nameLength);
        const uint64_t compressed = Le32(entry + 20), local = Le32(entry + 42);
        // The member's local header and data must lie before the directory.
        unsigned char header[kLocalHeaderSize];
        if (local + kLocalHeaderSize > directoryOffset || !ReadAt(file.Get(), static_cast<uint32_t>(local), header,
                                                                  kLocalHeaderSize) ||
            Le32(header) != kLocalHeader) {
            if (detail) *detail = name;
            return ArchiveProblem::Damaged;
        }
        if (local + kLocalHeaderSize + Le16(header + 26) + Le16(header + 28) + compressed > directoryOffset) {
            if (detail) *detail = name;
            return ArchiveProblem::Damaged;
        }
        at += entryLength;
    }
    return ArchiveProblem::None;
}
