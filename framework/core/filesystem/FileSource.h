// framework/core/filesystem/FileSource.h
//
// FileSource — one container that holds files by virtual path: the writable package, the built-in package,
// and later a patch layer or a subpackage's chunk files. VFileSystem reads through an ordered stack of them
// (FileSourceStack); each source only answers for itself.
//
// Every method takes a virtual path such as "Bundles/ui/a.bundle" and treats "\" as "/": "Bundles\ui\a.bundle"
// gets the same answer. Paths reach a source already checked by VFileSystem (no ".." part, no NUL byte); a
// source that maps paths onto real folders refuses an escaping path itself (VirtualPathRefused).
// Misses are answers, never exceptions: false, a null stream or none. A source may log a miss (the built-in
// package does); a failing read of a file it holds (a damaged archive, denied access) raises the platform's
// IOException family.
// Threads: the read methods may be called from any thread at once.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/Stream.h"

namespace Vorex::Core::FileSystem {

class FileSource {
public:
    // Where a file's bytes lie, for a loader that reads them in place: `size` bytes (GetFileSize) from
    // `offset` of `filePath`. A built-in path (InnerPackage::IsInnerPath) names an entry of the built-in
    // package; any other path is a real file.
    struct Location {
        std::string filePath;
        std::uint64_t offset = 0;
        bool operator==(const Location&) const = default;
    };

    virtual ~FileSource() = default;

    // True when the source holds a file at the path. False for a missing path and for a directory.
    virtual bool ExistsFile(std::string_view virtualPath) const = 0;

    // True when the source holds a directory at the path, written with or without a trailing "/". False
    // for a missing path. NOTE: the built-in package also answers true for a file it packs into a combined
    // content file (its index keys count as folders).
    virtual bool ExistsDirectory(std::string_view virtualPath) const = 0;

    // A stream of the file's bytes from its first byte; the caller owns it. Null for a missing path and for a
    // directory. NOTE: a stream that inflates as it reads knows no length and cannot seek; GetFileSize tells
    // the length.
    virtual std::unique_ptr<Platform::Stream> OpenRead(std::string_view virtualPath) const = 0;

    // The file's bytes. None for a missing path and for a directory.
    virtual std::optional<std::vector<std::uint8_t>> ReadAllBytes(std::string_view virtualPath) const = 0;

    // The file's length in bytes (0 for an empty file). None for a missing path and for a directory.
    virtual std::optional<std::int64_t> GetFileSize(std::string_view virtualPath) const = 0;

    // The path by which the platform or the engine names the file (a real path in the writable package, a
    // built-in full path). None for a missing path and for a directory.
    virtual std::optional<std::string> GetRealPath(std::string_view virtualPath) const = 0;

    // Where the file's bytes lie. None for a missing path, for a directory, and for a file the source holds
    // but cannot read (the built-in package logs why).
    virtual std::optional<Location> Locate(std::string_view virtualPath) const = 0;
};

} // namespace Vorex::Core::FileSystem
