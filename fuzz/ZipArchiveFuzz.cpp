// Feeds zip files to the platform's zip reader (the built-in package's archive layer). Every entry is read in
// each way the package readers use: whole, from an offset, as a stream (with a seek when it can), and, for a
// stored entry, straight from the archive file at its data offset. Invariants: only I/O errors are raised, and
// every way that succeeds gives the same bytes as the whole read.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "platform/io/IOException.h"
#include "platform/io/Stream.h"
#include "platform/storage/ZipArchive.h"

using Platform::IOException;
using Platform::ZipArchive;
using Platform::ZipEntryInfo;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Entries looked at per input, so that an archive of many tiny entries stays fast.
constexpr std::size_t kMaxEntries = 32;

Bytes ReadStream(Platform::Stream& stream, std::int64_t skip) {
    Bytes out;
    std::uint8_t buffer[4096];
    if (skip > 0)
        stream.Seek(skip, Platform::SeekOrigin::Begin);
    for (;;) {
        const std::int32_t n = stream.Read(buffer);
        if (n <= 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

Bytes Slice(const Bytes& whole, std::uint64_t offset, std::size_t count) {
    if (offset >= whole.size())
        return {};
    const auto end = static_cast<std::size_t>(std::min<std::uint64_t>(whole.size(), offset + count));
    return Bytes(whole.begin() + static_cast<std::ptrdiff_t>(offset), whole.begin() + static_cast<std::ptrdiff_t>(end));
}

void ReadEveryWay(const std::string& path, const ZipArchive& archive, const ZipEntryInfo& entry) {
    Vorex::Fuzz::Check(archive.FindEntry(entry.name) == &entry, "FindEntry misses a listed entry");
    Vorex::Fuzz::Check(archive.EntrySize(entry.name) == entry.size, "EntrySize differs from the entry table");

    std::optional<Bytes> whole;
    try {
        whole = archive.ReadEntry(entry.name);
        Vorex::Fuzz::Check(whole->size() == entry.size, "ReadEntry gave another size than the entry claims");
    } catch (const IOException&) {
    }

    // From the start, from the second byte and from a third in; counts that readers ask for, none sized by the
    // entry's own claim.
    for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{1}, entry.size / 3}) {
        for (std::size_t count : {std::size_t{1}, std::size_t{7}, std::size_t{64 * 1024}}) {
            try {
                const Bytes part = archive.ReadEntry(entry.name, offset, count);
                if (whole)
                    Vorex::Fuzz::Check(part == Slice(*whole, offset, count), "a ranged ReadEntry of " +
                                                                                 Vorex::Fuzz::Printable(entry.name) +
                                                                                 " differs from the whole");
            } catch (const IOException&) {
            }
        }
        try {
            auto stream = archive.OpenEntryStream(entry.name);
            const bool seekable = stream->CanSeek();
            if (!seekable && offset > 0)
                continue;
            if (seekable)
                Vorex::Fuzz::Check(stream->Length() == static_cast<std::int64_t>(entry.size), "stream length differs");
            const Bytes read = ReadStream(*stream, static_cast<std::int64_t>(offset));
            if (whole)
                Vorex::Fuzz::Check(read == Slice(*whole, offset, whole->size()),
                                   "the stream of " + Vorex::Fuzz::Printable(entry.name) + " from " +
                                       std::to_string(offset) + " gave " + std::to_string(read.size()) +
                                       " bytes other than the whole read of " + std::to_string(whole->size()));
        } catch (const IOException&) {
        }
    }

    if (!entry.IsStored() || entry.encrypted)
        return;
    try {
        const std::int64_t at = archive.StoredDataOffset(entry.name);
        if (!whole)
            return;
        Bytes direct(whole->size());
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = fd < 0 ? -1 : ::pread(fd, direct.data(), direct.size(), at);
        if (fd >= 0)
            ::close(fd);
        Vorex::Fuzz::Check(got == static_cast<ssize_t>(direct.size()) && direct == *whole,
                           "the stored data offset of " + Vorex::Fuzz::Printable(entry.name) +
                               " does not hold its bytes");
    } catch (const IOException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = Vorex::Fuzz::ScratchFolder() + "/input.zip";
    Vorex::Fuzz::WriteFile(path, std::span(data, size));
    std::shared_ptr<ZipArchive> archive;
    try {
        archive = ZipArchive::Open(path);
    } catch (const IOException&) {
        return 0;
    }
    const auto& entries = archive->Entries();
    for (std::size_t i = 0; i < entries.size() && i < kMaxEntries; ++i)
        ReadEveryWay(path, *archive, entries[i]);
    return 0;
}
