// platform/storage/ZipArchive.h
//
// ZipArchive — a read-only zip archive (the installed package, its split parts, expansion files),
// read through libzip.
// - Entry names are looked up exactly as stored ("assets/a/b.bin"). Entries whose name is absolute or
//   has a ".." part are refused: logged once at error level when the archive opens, then absent from
//   every lookup. So are entries whose sizes cannot be right: compressed data larger than the archive, a
//   stored entry whose two sizes differ, more than deflate can make of the compressed size.
// - Stored entries can be read at any offset directly; deflated ones by inflating and discarding up
//   to the offset. A read's buffer grows with the bytes that arrive, never to a size only claimed.
//   StoredDataOffset() gives where a stored entry's bytes lie in the archive file (from the central
//   directory libzip read), so a reader may use plain file I/O on them.
// - Missing entries raise FileNotFoundException; unreadable data raises IOException.
// Threads: every method may be called from any thread. The libzip handle is used under one lock
// (it must never be used by two threads at once); the entry table is fixed at Open and read lock-free.
// Streams from OpenEntryStream keep the archive alive and take the same lock per read; one stream
// is used by one thread at a time.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/io/Stream.h"

struct zip;

namespace Platform {

struct ZipEntryInfo {
    std::string name;
    std::uint64_t index = 0; // libzip's index
    std::uint64_t size = 0;  // uncompressed
    std::uint64_t compressedSize = 0;
    std::uint16_t compressionMethod = 0; // 0 stored, 8 deflated
    std::uint32_t crc = 0;
    bool encrypted = false;
    bool IsStored() const { return compressionMethod == 0; }
    bool IsDirectory() const { return !name.empty() && name.back() == '/'; }
};

class ZipArchive : public std::enable_shared_from_this<ZipArchive> {
public:
    // Logged (error level) with the entry name and archive path for each refused entry (and, for sizes, why).
    static constexpr const char* kUnsafeEntryMessage = "ZipArchive: refused entry with an unsafe name: ";
    static constexpr const char* kBadSizesMessage = "ZipArchive: refused entry whose sizes cannot be right: ";

    // Raises FileNotFoundException when the file is missing, IOException when it is no readable zip.
    static std::shared_ptr<ZipArchive> Open(const std::string& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::string& Path() const { return m_path; }
    // The accepted entries, in archive order (folder entries included, named with a trailing "/").
    const std::vector<ZipEntryInfo>& Entries() const { return m_entries; }
    std::vector<std::string> EntryNames() const;
    bool Exists(const std::string& name) const;
    // nullptr when absent. The pointer lives as long as the archive.
    const ZipEntryInfo* FindEntry(const std::string& name) const;
    // Uncompressed size; raises FileNotFoundException when absent.
    std::uint64_t EntrySize(const std::string& name) const;
    bool IsStored(const std::string& name) const;

    // The whole entry (CRC checked by libzip).
    std::vector<std::uint8_t> ReadEntry(const std::string& name) const;
    // Up to `count` bytes from `offset`; fewer at the end of the entry, none past it.
    std::vector<std::uint8_t> ReadEntry(const std::string& name, std::uint64_t offset, std::size_t count) const;
    // Stored entries: a seekable stream with a Length. Deflated entries: raw deflate inflated over the entry's
    // compressed bytes, forward-only, with no Length. Other methods: forward-only. Read front to back to the
    // end, every form checks what the whole read checks: exactly the recorded size and the recorded CRC
    // (IOException otherwise); a stored stream that was seeked checks only the size.
    std::unique_ptr<Stream> OpenEntryStream(const std::string& name) const;
    // Offset in the archive file of a stored entry's first byte. Raises FileNotFoundException when
    // absent and IOException when the entry is compressed or its local header is damaged.
    std::int64_t StoredDataOffset(const std::string& name) const;

private:
    explicit ZipArchive(std::string path);
    const ZipEntryInfo& Require(const std::string& name) const;
    void LoadCentralDirectoryOffsets() const;

    friend class ZipEntryStream;

    std::string m_path;
    zip* m_zip = nullptr; // used only under m_mutex
    mutable std::mutex m_mutex;
    std::vector<ZipEntryInfo> m_entries;                   // fixed after Open
    std::unordered_map<std::string, std::size_t> m_byName; // fixed after Open
    mutable std::once_flag m_offsetsOnce;
    mutable std::vector<std::uint64_t> m_localHeaderOffsets; // by libzip's index; set once
    mutable std::string m_offsetsError;                      // set once
};

} // namespace Platform
