// framework/core/filesystem/FileSourceStack.h
//
// FileSourceStack — file sources in order of precedence, read as one source. A lookup asks the sources from the
// highest precedence down and takes the first answer: the first source that holds a file gives its stream,
// bytes, size, real path and location; a path exists when any source holds it. The stack is itself a
// FileSource, so a group of sources (a patch layer of several archives) can be mounted as one.
//
//     auto& sources = VFileSystem::Sources();   // the writable package above the built-in package
//     sources.Mount(patchLayer, 50);            // between the two: one more source, one call
//
// - Precedence: higher priority first; among equal priorities the later mount comes first.
// - A source whose open or read misses is passed over, so a source may hold a file it cannot read (the
//   built-in package's refused packed files) and a lower source still answers.
// - Nothing is written through the stack: writes go to the writable package (VFileSystem).
// Threads: any thread. Mount, Unmount and Clear may run while other threads read; a lookup already under way
// finishes with the sources it started with, and a source stays alive until the last such lookup ends.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/core/filesystem/FileSource.h"

namespace Vorex::Core::FileSystem {

class FileSourceStack final : public FileSource {
public:
    // Where VFileSystem mounts the two packages: the writable copy comes before the built-in file.
    static constexpr std::int32_t kWritablePackagePriority = 100;
    static constexpr std::int32_t kBuiltinPackagePriority = 0;

    FileSourceStack();
    ~FileSourceStack() override;
    FileSourceStack(const FileSourceStack&) = delete;
    FileSourceStack& operator=(const FileSourceStack&) = delete;

    // Asks `source` before every source of lower priority and before those of equal priority mounted earlier.
    // False, nothing changed, for a null source, the stack itself, or a source already mounted.
    bool Mount(std::shared_ptr<const FileSource> source, std::int32_t priority);
    // False when `source` is not mounted.
    bool Unmount(const FileSource& source);
    void Clear();
    // The mounted sources, highest precedence first.
    std::vector<std::shared_ptr<const FileSource>> Sources() const;

    // True when any source holds a file (a directory) at the path.
    bool ExistsFile(std::string_view virtualPath) const override;
    bool ExistsDirectory(std::string_view virtualPath) const override;
    // The first answer, in order of precedence; null or none when no source answers.
    std::unique_ptr<Platform::Stream> OpenRead(std::string_view virtualPath) const override;
    std::optional<std::vector<std::uint8_t>> ReadAllBytes(std::string_view virtualPath) const override;
    std::optional<std::int64_t> GetFileSize(std::string_view virtualPath) const override;
    std::optional<std::string> GetRealPath(std::string_view virtualPath) const override;
    std::optional<Location> Locate(std::string_view virtualPath) const override;

private:
    struct Entry {
        std::shared_ptr<const FileSource> source;
        std::int32_t priority;
    };
    using Entries = std::vector<Entry>;

    std::shared_ptr<const Entries> Snapshot() const;

    mutable std::mutex m_mutex;
    // Replaced whole under m_mutex; a reader walks the snapshot it copied, without the lock.
    std::shared_ptr<const Entries> m_entries;
};

} // namespace Vorex::Core::FileSystem
