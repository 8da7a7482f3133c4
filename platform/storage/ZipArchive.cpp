/*
 * Reads zip archives through libzip and checks what the archive claims about itself against the
 * data. Open() builds an index of the acceptable entries, which the lookups then use without a
 * lock; calls into libzip on an open archive run under the archive's mutex. Whole and partial
 * reads go through ReadGrowing. OpenEntryStream gives deflated entries a chain of raw stream,
 * inflater and checking stream, and other entries a direct libzip stream. StoredDataOffset parses
 * the central directory itself, once per archive, because libzip does not give data positions.
 */
#include "platform/storage/ZipArchive.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include "platform/io/IOException.h"
#include "platform/io/InflaterInputStream.h"
#include "platform/log/Log.h"

namespace Platform {

namespace {

// True for a name that could lead outside a target folder: empty, absolute, with a drive letter,
// or with a ".." component. Both slashes separate components on every platform. "a/../b" and
// "a\\.." are refused, while "a..b" passes because ".." must be the whole component.
bool IsUnsafeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return true;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return true; // a drive letter
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string ZipErrorText(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "unknown zip error";
}

// Takes the error text from the file handle, so the handle must still be open when this is called.
[[noreturn]] void ThrowZipFileError(zip_file_t* file, const std::string& what, const std::string& entry) {
    throw IOException(what + " '" + entry + "': " + ZipErrorText(zip_file_get_error(file)));
}

// A file handle of one entry, closed on scope exit.
struct ZipFileCloser {
    void operator()(zip_file_t* f) const {
        if (f)
            zip_fclose(f);
    }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Reads exactly up to `size` bytes unless the entry ends; raises on a read error.
std::size_t ReadFully(zip_file_t* file, std::uint8_t* out, std::size_t size, const std::string& entry) {
    std::size_t done = 0;
    // zip_fread may deliver less than asked, so the loop goes on until the buffer is full or a
    // read returns 0, the end of the entry.
    while (done < size) {
        zip_int64_t n = zip_fread(file, out + done, size - done);
        if (n < 0)
            ThrowZipFileError(file, "Read", entry);
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Moves forward in an entry that cannot seek by reading bytes and dropping them, at most 64 KiB at
// a time. An entry that ends early returns quietly here; the caller's length check on the
// following read reports it. A count of 0 makes an empty buffer and the loop does not run.
void Discard(zip_file_t* file, std::uint64_t count, const std::string& entry) {
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(std::min<std::uint64_t>(count, 64 * 1024)));
    while (count > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, scratch.size()));
        std::size_t got = ReadFully(file, scratch.data(), want, entry);
        if (got == 0)
            return;
        count -= got;
    }
}

// Reads up to `want` bytes into a buffer that starts at `firstGuess` bytes and grows as the bytes arrive, so that
// a size claimed by a damaged header costs no more memory than the data really holds.
std::vector<std::uint8_t> ReadGrowing(zip_file_t* file, std::uint64_t want, std::uint64_t firstGuess,
                                      const std::string& entry) {
    constexpr std::uint64_t kLeast = 64 * 1024;
    // The first size is at least 64 KiB but no more than `want`. With a guess of 100 KiB and a
    // want of 1 MiB the buffer grows 100, 200, 400, 800, 1024 KiB; a want of 10 bytes allocates
    // just 10.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(want, std::max(firstGuess, kLeast))));
    std::size_t done = 0;
    for (;;) {
        done += ReadFully(file, bytes.data() + done, bytes.size() - done, entry);
        // A buffer left partly empty means the entry has ended, so growing further would gain
        // nothing.
        if (done < bytes.size() || done == want)
            break;
        bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(want, std::uint64_t(bytes.size()) * 2)));
    }
    // Cut to the bytes that really arrived. A short result is no error here; callers compare its
    // size with what they wanted.
    bytes.resize(done);
    return bytes;
}

// The little-endian readers below build the value byte by byte, so they work at unaligned
// addresses: the bytes 34 12 give 0x1234. They check no bounds; the caller must know the bytes are
// there.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t U64(const std::uint8_t* p) {
    return U32(p) | static_cast<std::uint64_t>(U32(p + 4)) << 32;
}

// Reads exactly `size` bytes at `offset` or returns false; reaching the end of the file early
// counts as failure. pread leaves the descriptor's own position alone. A call interrupted by a
// signal is repeated.
bool PRead(int fd, std::uint8_t* out, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Deflate turns at most about 1032 bytes out of one compressed byte; the margin covers the smallest streams.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// With the ratio above, an entry of 10 compressed bytes may claim up to 10 * 1032 + 1024 = 11344
// bytes.
constexpr std::uint64_t kDeflateMargin = 1024;

// Why an entry's sizes cannot be right, or null. libzip believes them, and a stored entry whose two sizes
// disagree crashes its zip_fseek.
const char* ImpossibleSizes(const ZipEntryInfo& e, std::uint64_t archiveSize) {
    if (e.compressedSize > archiveSize)
        return "its data would be larger than the archive";
    // Encrypted entries are exempt because encryption adds bytes of its own to the stored data, so
    // their two sizes differ rightly.
    if (e.IsStored() && !e.encrypted && e.size != e.compressedSize)
        return "stored, but its two sizes differ";
    if (e.compressionMethod == ZIP_CM_DEFLATE &&
        e.size > e.compressedSize * kMaxDeflateRatio + kDeflateMargin) // no overflow: compressedSize <= archiveSize
        return "more than deflate can make of its compressed size";
    return nullptr;
}

// Where to start the buffer of a read: all of a stored entry (no larger than the archive, checked at open); for
// any other a few times its compressed size, but no more than a few MiB until the bytes are really there.
std::uint64_t FirstGuess(const ZipEntryInfo& e) {
    // 8 MiB. An entry with 1 MiB of compressed data starts at 4 MiB, one with 3 MiB at 8 MiB
    // instead of 12.
    constexpr std::uint64_t kMostAtFirst = 8 << 20;
    return e.IsStored() ? e.size : std::min(e.compressedSize * 4, kMostAtFirst);
}

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
// The sizes here are those of the fixed parts of the records; names, extra fields and comments
// follow them with lengths of their own.
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kCentralRecordSize = 46;
// Bounds the buffer ReadDirectoryOf allocates for the directory: 2 GiB.
constexpr std::uint64_t kMaxDirectorySize = 1ull << 31;
// A 32-bit field with this value says that the real value is in a zip64 structure.
constexpr std::uint32_t kSaturated32 = 0xffffffff;

// What libzip made of one entry of the directory it read.
struct OpenedEntry {
    // The undecoded name bytes, so that ReadRecord can compare them with the file byte for byte.
    std::string rawName;
    zip_stat_t st;
};

// Reads the central-directory record at `p`, every field within the record: its local header offset (and its
// end in `next`), or none when the record is damaged or describes another entry than libzip's `opened`.
std::optional<std::uint64_t> ReadRecord(const std::vector<std::uint8_t>& cd, std::size_t p, const OpenedEntry& opened,
                                        std::size_t& next) {
    // The fixed part must fit before any field of it is read; the variable parts are checked
    // through `next` below.
    if (p + kCentralRecordSize > cd.size() || U32(&cd[p]) != kCentralSignature)
        return std::nullopt;
    const std::uint32_t crc = U32(&cd[p + 16]);
    std::uint64_t compressedSize = U32(&cd[p + 20]);
    std::uint64_t size = U32(&cd[p + 24]);
    // The record is 46 fixed bytes, then name, extra area and comment. With p = 0, a name of 5, an
    // extra area of 12 and a comment of 0, the extra area covers 51 to 63 and `next` is 63.
    const std::size_t nameLength = U16(&cd[p + 28]);
    const std::size_t extra = p + kCentralRecordSize + nameLength;
    const std::size_t extraEnd = extra + U16(&cd[p + 30]);
    std::uint64_t offset = U32(&cd[p + 42]);
    next = extraEnd + U16(&cd[p + 32]);
    // Name and extra area lie before `next`, so this one test keeps them inside the directory too.
    if (next > cd.size())
        return std::nullopt;
    if (size == kSaturated32 || compressedSize == kSaturated32 || offset == kSaturated32) {
        // The real values sit in the zip64 field, in this order, each only when its own field is saturated.
        bool found = false;
        // The extra area is a chain of fields, each with a 2-byte id, a 2-byte length and its
        // data. The walk stops at the first zip64 field or when no full field header is left.
        for (std::size_t x = extra; !found && x + 4 <= extraEnd;) {
            const std::size_t data = x + 4, dataEnd = data + U16(&cd[x + 2]);
            if (dataEnd > extraEnd)
                return std::nullopt; // a field longer than its record's extra area
            if (U16(&cd[x]) == 0x0001) {
                std::size_t f = data;
                // Values are packed without gaps: when the offset alone is saturated, the first 8
                // data bytes are the offset and not the size.
                for (std::uint64_t* value : {&size, &compressedSize, &offset}) {
                    if (*value != kSaturated32)
                        continue;
                    if (f + 8 > dataEnd)
                        return std::nullopt;
                    *value = U64(&cd[f]);
                    f += 8;
                }
                found = true;
            }
            x = dataEnd;
        }
        // A saturated value without a zip64 field leaves the real one unknown, so the record is
        // refused.
        if (!found)
            return std::nullopt;
    }
    const zip_stat_t& st = opened.st;
    const std::string_view name(reinterpret_cast<const char*>(&cd[p + kCentralRecordSize]), nameLength);
    // Sizes and checksum are compared when libzip marks them valid in st.valid; the name must
    // match in any case.
    if (name != opened.rawName || ((st.valid & ZIP_STAT_SIZE) && st.size != size) ||
        ((st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size != compressedSize) ||
        ((st.valid & ZIP_STAT_CRC) && st.crc != crc))
        return std::nullopt;
    return offset;
}

// The local header offsets of the directory that the end record at `endAt` (its bytes at `end`) gives, or
// none when that is not the directory libzip opened.
std::optional<std::vector<std::uint64_t>> ReadDirectoryOf(int fd, std::uint64_t fileSize, std::uint64_t endAt,
                                                          const std::uint8_t* end,
                                                          const std::vector<OpenedEntry>& opened) {
    // Entry count, directory size and directory offset sit at bytes 10, 12 and 16 of the end
    // record.
    std::uint64_t count = U16(end + 10);
    std::uint64_t cdSize = U32(end + 12);
    std::uint64_t cdOffset = U32(end + 16);
    // The zip64 locator lies directly before the end record: for an end record at 1000 it starts
    // at 980. It points to the zip64 end record, whose 64-bit values replace all three. If either
    // cannot be read or has the wrong signature, the 32-bit values stay and the checks below
    // decide.
    if ((count == 0xffff || cdSize == kSaturated32 || cdOffset == kSaturated32) && endAt >= kZip64LocatorSize) {
        std::uint8_t locator[kZip64LocatorSize];
        std::uint8_t record[kZip64EndSize];
        if (PRead(fd, locator, sizeof locator, endAt - kZip64LocatorSize) && U32(locator) == kZip64LocatorSignature &&
            PRead(fd, record, sizeof record, U64(locator + 8)) && U32(record) == kZip64EndSignature) {
            count = U64(record + 32);
            cdSize = U64(record + 40);
            cdOffset = U64(record + 48);
        }
    }
    // cdOffset is tested first, so fileSize - cdOffset cannot wrap. The count must equal libzip's,
    // since the records are matched with its entries one to one.
    if (count != opened.size() || cdOffset > fileSize || cdSize > fileSize - cdOffset || cdSize > kMaxDirectorySize)
        return std::nullopt;
    std::vector<std::uint8_t> cd(static_cast<std::size_t>(cdSize));
    if (!PRead(fd, cd.data(), cd.size(), cdOffset))
        return std::nullopt;
    std::vector<std::uint64_t> offsets;
    offsets.reserve(opened.size());
    std::size_t p = 0;
    // The records are walked in libzip's index order, so offsets[i] belongs to the entry with
    // index i; StoredDataOffset relies on this. One record that does not match rejects the whole
    // directory.
    for (const OpenedEntry& entry : opened) {
        std::size_t next = 0;
        const std::optional<std::uint64_t> offset = ReadRecord(cd, p, entry, next);
        if (!offset)
            return std::nullopt;
        offsets.push_back(*offset);
        p = next;
    }
    return offsets;
}

} // namespace

// One open entry. Stored entries are seekable (libzip seeks stored data directly); `raw` streams
// deliver the compressed bytes for an InflaterInputStream; others decompress through libzip.
std::string TooLongText(const std::string& entry, const std::string& archive) {
    return "Entry '" + entry + "' holds more data than its recorded size in '" + archive + "'";
}

// Hands out an inflated entry's bytes and holds them to what the directory records: exactly `size` bytes whose
// CRC-32 is `crc`, checked when the last byte is read (as the whole-entry read checks them).
class CheckedEntryStream : public Stream {
public:
    // Takes over the inner stream and copies the entry, so it does not depend on the archive's
    // index afterwards.
    CheckedEntryStream(std::unique_ptr<Stream> inner, const ZipEntryInfo& entry, std::string archive)
        : m_inner(std::move(inner)), m_entry(entry), m_archive(std::move(archive)) {}

    bool CanRead() const override { return m_inner->CanRead(); }
    bool CanSeek() const override { return false; }
    bool CanWrite() const override { return false; }
    std::int64_t Length() const override {
        throw NotSupportedException("Entry stream '" + m_entry.name + "' cannot seek");
    }
    std::int64_t Position() const override { return static_cast<std::int64_t>(m_position); }
    std::int32_t Read(std::span<std::uint8_t> buffer) override {
        // An entry of size 0 has no last byte to trigger the check, so its first Read runs
        // CheckEnd here.
        if (m_position >= m_entry.size || buffer.empty()) {
            if (!m_checked && m_position >= m_entry.size)
                CheckEnd();
            return 0;
        }
        // Asks for no more than the recorded remainder, so surplus data is not handed out;
        // CheckEnd looks for it.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), m_entry.size - m_position));
        const std::int32_t n = m_inner->Read(buffer.first(want));
        // Bytes are still due at this point, so an inner stream with nothing to give means
        // truncated data.
        if (n <= 0)
            throw IOException("Entry '" + m_entry.name + "' ended early in '" + m_archive + "'");
        m_crc = crc32_z(m_crc, buffer.data(), static_cast<std::size_t>(n));
        m_position += static_cast<std::uint64_t>(n);
        // Checked before returning: if the check fails, the caller gets the exception instead of
        // the count for the last block.
        if (m_position == m_entry.size)
            CheckEnd();
        return n;
    }
    void Write(std::span<const std::uint8_t>) override {
        throw NotSupportedException("Entry stream '" + m_entry.name + "' is read-only");
    }
    std::int64_t Seek(std::int64_t, SeekOrigin) override {
        throw NotSupportedException("Entry stream '" + m_entry.name + "' cannot seek");
    }
    void Close() override { m_inner->Close(); }

private:
    // Asks the inner stream for one byte past the recorded size, which must not exist, and then
    // compares the running CRC. m_checked keeps this to one run per stream.
    void CheckEnd() {
        m_checked = true;
        std::uint8_t extra = 0;
        if (m_inner->Read(std::span(&extra, 1)) > 0)
            throw IOException(TooLongText(m_entry.name, m_archive));
        if (m_crc != m_entry.crc)
            throw IOException("Entry '" + m_entry.name + "' fails its CRC check in '" + m_archive + "'");
    }

    std::unique_ptr<Stream> m_inner;
    ZipEntryInfo m_entry;
    std::string m_archive;
    std::uint64_t m_position = 0;
    // With a null buffer zlib returns the starting value for a CRC.
    uLong m_crc = crc32_z(0, nullptr, 0);
    bool m_checked = false;
};

// Reads one entry through a libzip handle. It shares ownership of the archive, so the zip_t
// outlives the handle, and it takes the archive's mutex around libzip calls, so streams of one
// archive can be read from different threads. A single stream's position is not guarded, so one
// stream must not be used by two threads at once.
class ZipEntryStream : public Stream {
public:
    ZipEntryStream(std::shared_ptr<const ZipArchive> archive, const ZipEntryInfo& entry, bool raw)
        : m_archive(std::move(archive)), m_entry(entry), m_raw(raw) {
        std::lock_guard lock(m_archive->m_mutex);
        // ZIP_FL_COMPRESSED makes libzip deliver the bytes as they lie in the archive, without
        // inflating them.
        m_file.reset(zip_fopen_index(m_archive->m_zip, entry.index, raw ? ZIP_FL_COMPRESSED : 0));
        if (!m_file)
            throw IOException("Open entry '" + entry.name + "': " + ZipErrorText(zip_get_error(m_archive->m_zip)));
    }
    ~ZipEntryStream() override {
        // Closing the handle touches the shared zip_t, hence the lock. The guard ends with this
        // body, before m_archive is released, so the mutex is not destroyed while held.
        std::lock_guard lock(m_archive->m_mutex);
        m_file.reset();
    }

    bool CanRead() const override { return m_file != nullptr; }
    bool CanSeek() const override { return m_file != nullptr && Seekable(); }
    bool CanWrite() const override { return false; }
    std::int64_t Length() const override {
        if (!Seekable())
            throw NotSupportedException("Entry stream '" + m_entry.name + "' cannot seek");
        return static_cast<std::int64_t>(m_entry.size);
    }
    std::int64_t Position() const override { return static_cast<std::int64_t>(m_position); }
    std::int32_t Read(std::span<std::uint8_t> buffer) override {
        if (!m_file)
            throw ObjectDisposedException("Entry stream '" + m_entry.name + "' is closed");
        // A raw stream ends after the compressed bytes, any other after the uncompressed ones.
        std::uint64_t total = m_raw ? m_entry.compressedSize : m_entry.size;
        if (m_position >= total || buffer.empty())
            return 0;
        // Capped at 0x7fffffff because the count is returned as a 32-bit signed integer.
        std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>({buffer.size(), total - m_position, 0x7fffffff}));
        std::lock_guard lock(m_archive->m_mutex);
        // Seek() just notes the position; the libzip seek happens here, so several seeks in a row
        // cost one.
        if (m_needSeek) {
            if (zip_fseek(m_file.get(), static_cast<zip_int64_t>(m_position), SEEK_SET) != 0)
                ThrowZipFileError(m_file.get(), "Seek", m_entry.name);
            m_needSeek = false;
        }
        zip_int64_t n = zip_fread(m_file.get(), buffer.data(), want);
        if (n < 0)
            ThrowZipFileError(m_file.get(), "Read", m_entry.name);
        m_position += static_cast<std::uint64_t>(n);
        // A raw stream is left out because the recorded CRC covers the uncompressed bytes;
        // CheckedEntryStream compares it for those.
        if (!m_raw && !m_seeked && m_position == total) {
            // Front to back to the last byte: one more read lets libzip check the CRC, as the whole read does.
            std::uint8_t extra = 0;
            const zip_int64_t more = zip_fread(m_file.get(), &extra, 1);
            if (more < 0)
                ThrowZipFileError(m_file.get(), "Read", m_entry.name);
            if (more > 0)
                throw IOException(TooLongText(m_entry.name, m_archive->m_path));
        }
        return static_cast<std::int32_t>(n);
    }
    void Write(std::span<const std::uint8_t>) override {
        throw NotSupportedException("Entry stream '" + m_entry.name + "' is read-only");
    }
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
        if (!m_file)
            throw ObjectDisposedException("Entry stream '" + m_entry.name + "' is closed");
        if (!Seekable())
            throw NotSupportedException("Entry stream '" + m_entry.name + "' cannot seek");
        // For an entry of 100 bytes, an offset of -10 from the end gives 90, and -10 from the
        // current position 30 gives 20.
        std::int64_t base = origin == SeekOrigin::Begin     ? 0
                            : origin == SeekOrigin::Current ? static_cast<std::int64_t>(m_position)
                                                            : static_cast<std::int64_t>(m_entry.size);
        std::int64_t target = base + offset;
        if (target < 0)
            throw IOException("Seek before the beginning of entry '" + m_entry.name + "'");
        // Past the end reads nothing; libzip refuses such seeks, so it is told only in-range ones.
        m_position = static_cast<std::uint64_t>(target);
        // In an entry of 100 bytes a target of 150 sets no pending seek: Read() returns 0 before
        // it reaches libzip, and a later Seek() back into range sets the flag again.
        m_needSeek = m_position <= m_entry.size;
        m_seeked = true; // libzip checks no CRC after a seek
        return target;
    }
    // Releases the handle early; Read() and Seek() raise afterwards. A second Close() finds no
    // handle and does nothing.
    void Close() override {
        std::lock_guard lock(m_archive->m_mutex);
        m_file.reset();
    }

private:
    // Seeking needs the plain bytes to lie in the archive as they are, which compression,
    // encryption and raw mode rule out.
    bool Seekable() const { return !m_raw && m_entry.IsStored() && !m_entry.encrypted; }

    std::shared_ptr<const ZipArchive> m_archive;
    ZipEntryInfo m_entry;
    bool m_raw;
    ZipFilePtr m_file; // used under m_archive->m_mutex
    std::uint64_t m_position = 0;
    bool m_needSeek = false;
    bool m_seeked = false;
};

ZipArchive::ZipArchive(std::string path) : m_path(std::move(path)) {}

ZipArchive::~ZipArchive() {
    // zip_discard closes without writing anything. Open streams share ownership of the archive, so
    // none of their handles is left when this runs.
    if (m_zip)
        zip_discard(m_zip);
}

// Opens the archive read-only and indexes its entries. A failure to open raises; a single bad
// entry is skipped, with an error logged when its name or sizes are refused, and the rest stays
// usable.
std::shared_ptr<ZipArchive> ZipArchive::Open(const std::string& path) {
    // Tested first so that a missing file is reported with the system's own error code.
    if (::access(path.c_str(), F_OK) != 0)
        ThrowIOError(errno, "Open archive", path);
    int errorCode = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &errorCode);
    if (!z) {
        // A failed zip_open leaves just a code, so an error object is built from it to get the
        // text and the system error. Both are taken out before zip_error_fini releases the object.
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        std::string text = ZipErrorText(&error);
        int sys = zip_error_code_system(&error);
        zip_error_fini(&error);
        // Still possible after the access test, if the file disappeared in between.
        if (errorCode == ZIP_ER_NOENT)
            ThrowIOError(ENOENT, "Open archive", path);
        if (errorCode == ZIP_ER_OPEN && sys != 0)
            ThrowIOError(sys, "Open archive", path);
        throw IOException("Open archive '" + path + "': " + text);
    }
    std::shared_ptr<ZipArchive> archive(new ZipArchive(path));
    // From here the archive owns the handle, so an exception in the loop below still closes it.
    archive->m_zip = z;
    struct stat fileStat {};
    const std::uint64_t fileSize = ::stat(path.c_str(), &fileStat) == 0 ? std::uint64_t(fileStat.st_size)
                                                                        : std::numeric_limits<std::uint64_t>::max();
    zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        ZipEntryInfo info;
        info.name = st.name;
        if (IsUnsafeName(info.name)) {
            Log::Error(std::string(kUnsafeEntryMessage) + "'" + info.name + "' in " + path);
            continue;
        }
        // The index is libzip's own number and not the position in m_entries: when entry 1 is
        // skipped, entry 2 keeps index 2 but lands at position 1. zip_fopen_index and the local
        // header offsets need the former.
        info.index = static_cast<std::uint64_t>(i);
        info.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        info.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        info.compressionMethod = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : 0;
        info.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        info.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        if (const char* why = ImpossibleSizes(info, fileSize)) {
            Log::Error(std::string(kBadSizesMessage) + "'" + info.name + "' in " + path + ": " + why + " (size " +
                       std::to_string(info.size) + ", compressed " + std::to_string(info.compressedSize) + ")");
            continue;
        }
        // The map stores the position the entry is about to get, so the push_back must follow each
        // successful emplace. The name is copied into the map before `info` is moved away.
        if (archive->m_byName.emplace(info.name, archive->m_entries.size()).second)
            archive->m_entries.push_back(std::move(info)); // a duplicate name: the first one wins
    }
    return archive;
}

// Names in archive order, without the entries Open() skipped.
std::vector<std::string> ZipArchive::EntryNames() const {
    std::vector<std::string> names;
    names.reserve(m_entries.size());
    for (const auto& e : m_entries)
        names.push_back(e.name);
    return names;
}

bool ZipArchive::Exists(const std::string& name) const {
    return m_byName.count(name) != 0;
}

// The pointer leads into m_entries, which is not changed after Open(), so it stays valid as long
// as the archive lives.
const ZipEntryInfo* ZipArchive::FindEntry(const std::string& name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : &m_entries[it->second];
}

// Turns a missing name into FileNotFoundException, so callers can use the entry without a null
// test.
const ZipEntryInfo& ZipArchive::Require(const std::string& name) const {
    const ZipEntryInfo* e = FindEntry(name);
    if (!e)
        throw FileNotFoundException("No entry '" + name + "' in archive '" + m_path + "'");
    return *e;
}

std::uint64_t ZipArchive::EntrySize(const std::string& name) const {
    return Require(name).size;
}

bool ZipArchive::IsStored(const std::string& name) const {
    return Require(name).IsStored();
}

std::vector<std::uint8_t> ZipArchive::ReadEntry(const std::string& name) const {
    const ZipEntryInfo& e = Require(name);
    // Held for the whole read, decompression included, so other libzip calls on this archive wait
    // until it ends.
    std::lock_guard lock(m_mutex);
    ZipFilePtr file(zip_fopen_index(m_zip, e.index, 0));
    if (!file)
        throw IOException("Open entry '" + name + "': " + ZipErrorText(zip_get_error(m_zip)));
    std::vector<std::uint8_t> bytes = ReadGrowing(file.get(), e.size, FirstGuess(e), name);
    // Catches an entry whose data stops before its recorded size.
    if (bytes.size() != e.size)
        throw IOException("Entry '" + name + "' ended early in '" + m_path + "'");
    // Reading to the end makes libzip check the CRC; data past the recorded size is as wrong as a bad CRC.
    std::uint8_t extra = 0;
    const zip_int64_t more = zip_fread(file.get(), &extra, 1);
    if (more < 0)
        ThrowZipFileError(file.get(), "Read", name);
    if (more > 0)
        throw IOException(TooLongText(name, m_path));
    return bytes;
}

// Reads a part of an entry, clipped to its end: with a size of 100, offset 90 and count 50 give 10
// bytes. An offset at or past the end gives an empty result. Unlike the whole read it does not go
// on to the entry's end for the CRC check.
std::vector<std::uint8_t> ZipArchive::ReadEntry(const std::string& name, std::uint64_t offset,
                                                std::size_t count) const {
    const ZipEntryInfo& e = Require(name);
    if (offset >= e.size || count == 0)
        return {};
    const std::uint64_t want = std::min<std::uint64_t>(count, e.size - offset);
    std::lock_guard lock(m_mutex);
    ZipFilePtr file(zip_fopen_index(m_zip, e.index, 0));
    if (!file)
        throw IOException("Open entry '" + name + "': " + ZipErrorText(zip_get_error(m_zip)));
    // A stored entry is reached with a seek. In any other, the bytes before the offset must be
    // decompressed and dropped, so the cost grows with the offset.
    if (e.IsStored() && !e.encrypted) {
        if (zip_fseek(file.get(), static_cast<zip_int64_t>(offset), SEEK_SET) != 0)
            ThrowZipFileError(file.get(), "Seek", name);
    } else {
        Discard(file.get(), offset, name);
    }
    // The guess is made for the whole entry; ReadGrowing limits it to `want`.
    std::vector<std::uint8_t> bytes = ReadGrowing(file.get(), want, FirstGuess(e), name);
    if (bytes.size() != want)
        throw IOException("Entry '" + name + "' ended early in '" + m_path + "'");
    return bytes;
}

std::unique_ptr<Stream> ZipArchive::OpenEntryStream(const std::string& name) const {
    const ZipEntryInfo& e = Require(name);
    // Handed to the streams so that the archive stays open while they are in use, even if the
    // caller lets go of it.
    auto self = shared_from_this();
    // Here libzip delivers just the compressed bytes under the lock; inflating happens outside it,
    // so readers of different entries hold each other up less. CheckedEntryStream makes up for the
    // size and CRC checks libzip does not do on raw data.
    if (e.compressionMethod == ZIP_CM_DEFLATE && !e.encrypted) {
        auto raw = std::make_shared<ZipEntryStream>(self, e, true);
        return std::make_unique<CheckedEntryStream>(std::make_unique<InflaterInputStream>(raw, DeflateFormat::Raw), e,
                                                    m_path);
    }
    return std::make_unique<ZipEntryStream>(self, e, false);
}

// libzip does not tell where an entry's data lies. So the end record libzip took is found again (its comment,
// which libzip gives, is matched), and of its directory only a copy of what libzip read is believed: every
// record must name the entry libzip has under that index with the same sizes and checksum. Every field is read
// within its record, and a directory that two end records give differently is refused.
void ZipArchive::LoadCentralDirectoryOffsets() const {
    // Failures below are not raised: they leave m_localHeaderOffsets empty and the reason in
    // m_offsetsError, which StoredDataOffset puts into its exception.
    std::string comment;
    std::vector<OpenedEntry> opened;
    {
        // The lock covers the libzip calls alone; the file reads further down use a descriptor of
        // their own.
        std::lock_guard lock(m_mutex);
        int length = 0;
        if (const char* text = zip_get_archive_comment(m_zip, &length, ZIP_FL_ENC_RAW); text && length > 0)
            comment.assign(text, static_cast<std::size_t>(length));
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            OpenedEntry entry;
            zip_stat_init(&entry.st);
            const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
            if (name)
                entry.rawName = name;
            // Entries that Open() skipped are needed here as well, since the directory lists them
            // too. One that libzip cannot describe could not be matched, so the search ends.
            if (!name || zip_stat_index(m_zip, static_cast<zip_uint64_t>(i), 0, &entry.st) != 0) {
                m_offsetsError = "libzip does not describe entry " + std::to_string(i);
                return;
            }
            opened.push_back(std::move(entry));
        }
    }
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_offsetsError = std::string("cannot open: ") + std::strerror(errno);
        return;
    }
    // Closes the descriptor on every return path below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const off_t end = ::lseek(fd, 0, SEEK_END);
    // A failed lseek returns -1 and is caught here too.
    if (end < off_t(kEndRecordSize)) {
        m_offsetsError = "too short for a zip archive";
        return;
    }
    const std::uint64_t fileSize = static_cast<std::uint64_t>(end);
    // The end record has 22 bytes and is followed by a comment of at most 65535, so it starts
    // within the last 65557 bytes of the file.
    const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kEndRecordSize + 0xffff));
    const std::uint64_t tailStart = fileSize - tailSize;
    std::vector<std::uint8_t> tail(tailSize);
    if (!PRead(fd, tail.data(), tailSize, tailStart)) {
        m_offsetsError = "cannot read the end of the archive";
        return;
    }
    std::optional<std::vector<std::uint64_t>> found;
    // The whole tail is scanned without stopping at the first match, because the signature can
    // also occur by chance or inside a comment. A candidate must carry libzip's comment, length
    // first, and the bound is tested before memcmp reads the comment bytes.
    for (std::size_t at = 0; at + kEndRecordSize <= tailSize; ++at) {
        if (U32(&tail[at]) != kEndSignature || U16(&tail[at + 20]) != comment.size() ||
            at + kEndRecordSize + comment.size() > tailSize ||
            std::memcmp(comment.data(), &tail[at + kEndRecordSize], comment.size()) != 0)
            continue;
        // `at` counts within the tail; adding tailStart gives the position in the file, which the
        // zip64 lookup needs.
        std::optional<std::vector<std::uint64_t>> offsets =
            ReadDirectoryOf(fd, fileSize, tailStart + at, &tail[at], opened);
        if (!offsets)
            continue;
        // Several end records are accepted as long as they lead to the same offsets.
        if (found && *found != *offsets) {
            m_offsetsError = "two end records give different directories";
            return;
        }
        found = std::move(offsets);
    }
    if (!found) {
        m_offsetsError = "no central directory agrees with the archive as opened";
        return;
    }
    m_localHeaderOffsets = std::move(*found);
}

// Gives the position in the archive file where a stored entry's bytes begin, so the entry can be
// read from there without libzip. Compressed or encrypted entries raise, as their bytes in the
// file are not the content.
std::int64_t ZipArchive::StoredDataOffset(const std::string& name) const {
    const ZipEntryInfo& e = Require(name);
    if (!e.IsStored() || e.encrypted)
        throw IOException("Entry '" + name + "' is not stored uncompressed in '" + m_path + "'");
    // Runs once per archive, whichever thread comes first. A failure noted in m_offsetsError is
    // final too: later calls find no offsets and raise with the same reason.
    std::call_once(m_offsetsOnce, [this] { LoadCentralDirectoryOffsets(); });
    if (e.index >= m_localHeaderOffsets.size())
        throw IOException("No data offset for entry '" + name + "' in '" + m_path + "': " + m_offsetsError);
    const std::uint64_t headerOffset = m_localHeaderOffsets[e.index];
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowIOError(errno, "Open archive", m_path);
    // A local header has 30 fixed bytes, with the name length at byte 26 and the extra length at
    // 28.
    std::uint8_t header[30];
    bool ok = PRead(fd, header, sizeof header, headerOffset);
    // Empty when the header could not be read, so the uninitialized bytes are not used as a
    // length.
    std::vector<std::uint8_t> storedName(ok ? U16(header + 26) : 0);
    ok = ok && U32(header) == 0x04034b50 && PRead(fd, storedName.data(), storedName.size(), headerOffset + 30);
    ::close(fd);
    // The name in the local header must be the one asked for; otherwise the offset points at
    // something else.
    if (!ok || std::string(storedName.begin(), storedName.end()) != name)
        throw IOException("Damaged local header of entry '" + name + "' in '" + m_path + "'");
    // The lengths come from the local header, because its extra area may differ from the
    // directory's. A header at 1000 with a name of 5 and an extra area of 3 puts the data at 1038.
    return static_cast<std::int64_t>(headerOffset + 30 + U16(header + 26) + U16(header + 28));
}

} // namespace Platform
