#include "platform/natives/archive/ArchiveReader.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/natives/archive/ExtractFailures.h"

namespace Platform::Natives::Archive {
namespace {

constexpr std::size_t kReadBlock = 64 * 1024;

archive* NewArchive(const ExtractJob::Config& config, bool raw) {
    archive* a = archive_read_new();
    if (!a)
        throw std::bad_alloc();
    archive_read_support_format_zip(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_gnutar(a);
    if (raw)
        archive_read_support_format_raw(a);
    // Built-in decoders only: no filter that would start an outside program.
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_zstd(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_lz4(a);
    if (!config.password.empty())
        archive_read_add_passphrase(a, config.password.c_str());
    return a;
}

// The name a raw (single compressed file) entry is written under: the archive's file name without its
// compression suffix.
std::string RawEntryName(const std::string& archivePath) {
    std::string base = archivePath.substr(archivePath.rfind('/') + 1);
    for (const char* suffix : {".gz", ".zst", ".zstd", ".bz2", ".xz", ".lzma", ".lz4", ".z", ".Z"}) {
        const std::size_t n = std::strlen(suffix);
        if (base.size() > n && base.compare(base.size() - n, n, suffix) == 0)
            return base.substr(0, base.size() - n);
    }
    return base + ".out";
}

} // namespace

Reader::~Reader() {
    if (a)
        archive_read_free(a);
}

OpenResult OpenReader(const ExtractJob::Config& config, Reader& reader, std::string& why) {
    if (config.archivePath.empty()) {
        why = "no archive path given";
        return OpenResult::NotExist;
    }
    struct stat st {};
    if (::stat(config.archivePath.c_str(), &st) != 0) {
        why = ErrnoText(errno);
        return OpenResult::NotExist;
    }
    if (!S_ISREG(st.st_mode) || ::access(config.archivePath.c_str(), R_OK) != 0) {
        why = "not a readable file";
        return OpenResult::NotExist;
    }
    // First as an archive; failing that, as one compressed file (raw) but only when a decompressor
    // recognised it, so that any other file is not taken for "one file" of its own bytes.
    for (bool raw : {false, true}) {
        archive* a = NewArchive(config, raw);
        if (archive_read_open_filename(a, config.archivePath.c_str(), kReadBlock) == ARCHIVE_OK) {
            if (!raw || archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE) {
                reader.a = a;
                reader.raw = raw;
                return OpenResult::Ok;
            }
            why = "not an archive of a known format";
        } else {
            const char* text = archive_error_string(a);
            why = text ? text : "cannot be opened";
        }
        archive_read_free(a);
    }
    return OpenResult::Wrong;
}

std::string EntryName(const Reader& reader, archive_entry* entry, const std::string& archivePath) {
    if (reader.raw)
        return RawEntryName(archivePath);
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return utf8;
    const char* native = archive_entry_pathname(entry);
    return native ? native : "";
}

bool LooksLikeZip(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char magic[4] = {};
    const bool zip = ::read(fd, magic, sizeof magic) == 4 && magic[0] == 'P' && magic[1] == 'K' &&
                     ((magic[2] == 3 && magic[3] == 4) || (magic[2] == 5 && magic[3] == 6));
    ::close(fd);
    return zip;
}

} // namespace Platform::Natives::Archive
