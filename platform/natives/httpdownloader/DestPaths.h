// platform/natives/httpdownloader/DestPaths.h
//
// Where a range's bytes go: the registered destination prefixes, the confinement of catalogue paths below
// them, and the names of the temporary files beside a destination.
// Threads: the prefix registry is guarded; the rest keeps no state.
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace VorexHttpDl {

inline constexpr const char* kTempExtension = ".temp";
inline constexpr const char* kTempMark = "_temp_";

class PathPrefixes {
public:
    // The handle (> 0, never reused), or -1 for an empty prefix or when every handle was handed out.
    static std::int32_t Add(const std::string& prefix);
    static bool Remove(std::int32_t handle);
    static std::optional<std::string> Find(std::int32_t handle);
};

// The destination of `parts` below the prefix of `prefixHandle` (-1: the one part is the whole path), and in
// `root` (may be null) that prefix ("" for -1). Empty, with `error` set, when the handle is unknown or a part is
// absolute or holds "..".
std::string ResolveDestination(const std::vector<std::string>& parts, std::int32_t prefixHandle, std::string& error,
                               std::string* root = nullptr);
// Whether `folder` (below `root` by its name) stays below `root` once links are followed: the deepest part of
// each that exists is resolved (realpath), the parts still missing are taken as named, since they will be made
// as real folders. The root's own links are the caller's and trusted. Empty when it stays below; otherwise why
// not (a link leads out, or leads nowhere).
std::string LinkEscape(const std::string& root, const std::string& folder);
// Removes a symbolic link standing at `path` (one of a download's own file names: never followed, never ours).
void RemoveLinkAt(const std::string& path);

// "<dest>.temp": every byte of a range, each at its offset in the range, renamed to "<dest>" once verified.
std::string HeadTempPath(const std::string& dest);
// "<dest>_temp_progress.temp": which spans of "<dest>.temp" hold bytes, for a range fetched in several pieces
// at once. Without it the bytes of "<dest>.temp" from its start on are the range's first bytes.
std::string ProgressRecordPath(const std::string& dest);
// "<dest>_temp_<offset>.temp": a piece file of the older layout (one file per piece); only removed now.
std::string PieceTempPath(const std::string& dest, std::int64_t offset);
// Offsets (> 0) of the older piece files present beside `dest`, ascending.
std::vector<std::int64_t> ListPieceOffsets(const std::string& dest);
// The file names in the folder of `dest` that hold "_temp_": one listing serves many destinations of a folder.
std::set<std::string> TempNamesBeside(const std::string& dest);
// One listing of `folder`: the names in it that hold "_temp_" (`temp`), and in `present` those and every other
// name that ends in ".temp" or is in `wanted`. When `complete`, what the listing does not show is not there (a
// folder that does not exist holds nothing) and needs no look of its own: one listing answers for every file of
// a folder. A listing cut short by an error is not complete.
struct FolderNames {
    std::set<std::string> temp;
    std::unordered_set<std::string> present;
    bool complete = false;
};
FolderNames ListFolderNames(const std::string& folder, const std::unordered_set<std::string>& wanted);
// ListPieceOffsets from such a listing.
std::vector<std::int64_t> PieceOffsetsAmong(const std::set<std::string>& names, const std::string& dest);

// Bytes [start, start + held) of a range that are in "<dest>.temp".
struct HeldSpan {
    std::int64_t start = 0;
    std::int64_t held = 0;
};
// Which version of the remote file a range's bytes come from: its validator (a strong ETag, else its
// Last-Modified date; empty when the server sent neither) and its total size (-1: unknown).
struct RemoteVersion {
    std::string validator;
    std::int64_t total = -1;
    bool operator==(const RemoteVersion&) const = default;
};
// What a progress record says besides its spans.
struct ProgressRecordInfo {
    bool exists = false;     // a record is there, readable or not
    bool listsSpans = false; // it lists the spans held (or holds nothing, unreadable); else the head file holds
                             // the range's first bytes, as without a record
    RemoteVersion remote;    // of the bytes held; unknown in a record of the older layout
};
// What "<dest>.temp" holds of a range of `size` bytes: ascending, without overlaps, within the range and the
// file. `hasRecord` (may be null) tells whether a progress record said so; `info` (may be null) what else it
// says.
std::vector<HeldSpan> HeldSpans(const std::string& dest, std::int64_t size, bool* hasRecord,
                                ProgressRecordInfo* info = nullptr);
// Replaces the progress record at once (written beside it, then renamed over it); false with errno set. With
// `spans` null the record says that the head file holds the range's first bytes. A record of the older layout
// (no remote version) is read as one of an unknown version; records are written in the newer one.
// With `overwriteWhenFull`, a disk too full for the new record has the one there written over in place (its
// block is already allocated), so that the bytes written before the disk filled are kept for the next run.
// NOTE: that write is not atomic; only a range with a checksum, which throws away bytes a torn record would
// claim, may ask for it.
bool WriteProgressRecord(const std::string& dest, std::int64_t size, const RemoteVersion& remote,
                         const std::vector<HeldSpan>* spans, bool overwriteWhenFull = false);
// The spans of an unknown remote version.
bool WriteProgressRecord(const std::string& dest, std::int64_t size, const std::vector<HeldSpan>& spans);
// Removes the progress record and its half-written successor.
void RemoveProgressRecord(const std::string& dest);

// Size of a regular file, or -1 (for a link too: it is not followed).
std::int64_t FileSize(const std::string& path);
// Creates the folders of `filePath`'s parent; false with errno set on failure.
bool MakeParentFolders(const std::string& filePath);

std::int64_t CalcRealDownloadSize(const std::string& dest, std::int64_t targetSize);

} // namespace VorexHttpDl
