// platform/natives/httpdownloader/DestPaths.h
//
// Where a range's bytes go: the registered destination prefixes, the confinement of catalogue paths below
// them, and the names of the temporary files beside a destination.
// Threads: the prefix registry is guarded; the rest keeps no state.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VorexHttpDl {

inline constexpr const char* kTempExtension = ".temp";
inline constexpr const char* kTempMark = "_temp_";

class PathPrefixes {
public:
    // The handle (> 0, never reused), or -1 for an empty prefix.
    static std::int32_t Add(const std::string& prefix);
    static bool Remove(std::int32_t handle);
    static std::optional<std::string> Find(std::int32_t handle);
};

// The destination of `parts` below the prefix of `prefixHandle` (-1: the one part is the whole path).
// Empty, with `error` set, when the handle is unknown or a part is absolute or holds "..".
std::string ResolveDestination(const std::vector<std::string>& parts, std::int32_t prefixHandle, std::string& error);

// "<dest>.temp": the start of a range, and the file a complete range is combined into.
std::string HeadTempPath(const std::string& dest);
// "<dest>_temp_<offset>.temp": the piece of a range that starts at `offset` (> 0) of the range.
std::string PieceTempPath(const std::string& dest, std::int64_t offset);
// Offsets (> 0) of the piece files present beside `dest`, ascending.
std::vector<std::int64_t> ListPieceOffsets(const std::string& dest);

// Size of a regular file, or -1.
std::int64_t FileSize(const std::string& path);
// Creates the folders of `filePath`'s parent; false with errno set on failure.
bool MakeParentFolders(const std::string& filePath);

std::int64_t CalcRealDownloadSize(const std::string& dest, std::int64_t targetSize);

} // namespace VorexHttpDl
