// platform/natives/archive/ArchiveReader.h
//
// ArchiveReader — opening an archive for reading with the formats and built-in decoders the extractor accepts
// (zip, tar, and one compressed file taken as a single entry), and the names its entries are written under.
// Threads: a Reader is used by one thread at a time; the functions keep no state.
#pragma once
#include <cstddef>
#include <string>

#include "platform/natives/archive/ExtractJob.h"

struct archive;
struct archive_entry;

namespace Platform::Natives::Archive {

// Bytes of an entry copied at once.
inline constexpr std::size_t kCopyBuffer = 256 * 1024;

// An open libarchive reader, freed with it.
struct Reader {
    archive* a = nullptr;
    bool raw = false; // a single compressed file, not an archive
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader();
};

enum class OpenResult { Ok, NotExist, Wrong };

// Opens the archive of `config` (with its password) into `reader`; for NotExist and Wrong, `why` says why.
OpenResult OpenReader(const ExtractJob::Config& config, Reader& reader, std::string& why);
// The name of the entry the reader stands at: a raw (single compressed file) entry's is the archive's file
// name without its compression suffix.
std::string EntryName(const Reader& reader, archive_entry* entry, const std::string& archivePath);
// True when the file starts as a zip does: its entries can then be reached independently.
bool LooksLikeZip(const std::string& path);

} // namespace Platform::Natives::Archive
