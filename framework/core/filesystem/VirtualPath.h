// framework/core/filesystem/VirtualPath.h
//
// VirtualPath — the confinement rule of the file system. Paths that arrive from files (settings records, copy
// lists, checksum records, the deferred-move record) are data, not code: before anything opens, writes,
// deletes or moves what they name, they pass through Resolve, which
//   - turns "\" into "/",
//   - refuses an empty path, an empty part ("a//b", a trailing "/"), a "." or ".." part, an absolute path
//     (leading "/" or a drive letter) and any NUL byte,
//   - joins the rest to the given root and confirms that the result still lies under that root, also after
//     symbolic links inside the root are followed.
// A refusal is a VirtualPathRefused error naming the path and the reason; callers that read records log it
// and skip the entry.
//
// Paths that code passes to VFileSystem are trusted in shape (a leading "/" or a doubled "/" is allowed, as
// callers have always written them) but may never climb out: RefuseEscape refuses ".." parts and NUL bytes,
// and Confine refuses a real path joined under a root that a symbolic link inside the root leads elsewhere.
// Threads: stateless; any thread.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Vorex::Core::FileSystem {

class VirtualPathRefused : public std::invalid_argument {
public:
    VirtualPathRefused(const std::string& path, const std::string& reason)
        : std::invalid_argument("Refused path \"" + path + "\": " + reason), m_path(path) {}
    const std::string& Path() const noexcept { return m_path; }

private:
    std::string m_path;
};

class VirtualPath {
public:
    // The normalised relative form of an untrusted virtual path ("\" to "/"); raises VirtualPathRefused.
    static std::string Check(std::string_view untrusted);

    // root + "/" + Check(untrusted), confirmed to stay under `root` (lexically and through symbolic links of
    // existing folders). `root` is a real folder path without a trailing "/". Raises VirtualPathRefused.
    static std::string Resolve(std::string_view root, std::string_view untrusted);

    // For a real path that a record holds: the same confinement, with the path taken relative to `root`
    // first. Raises VirtualPathRefused when it does not start with root + "/" or its rest is refused.
    static std::string ResolveReal(std::string_view root, std::string_view untrustedRealPath);

    // For code-supplied virtual paths: raises VirtualPathRefused for a ".." part or a NUL byte.
    static void RefuseEscape(std::string_view path);

    // For a real path that code joined under `root` (root + "/" + a virtual path that passed RefuseEscape, or
    // an entry of a redirect table): `realPath` itself when it is `root` or lies under it, also after the
    // symbolic links of its existing parts (the last one included) are followed. Raises VirtualPathRefused
    // otherwise, and for an empty root.
    static std::string Confine(std::string_view root, std::string_view realPath);

    // What the confinement's own look at the path found, so a caller need not stat it again: Missing (it, or a
    // folder on the way, does not exist), Directory or NotDirectory (it exists and is no link), or Unknown (a link
    // or "." lies on the way, or the path is the root: look for yourself). What a stat of the path would say at
    // the same moment.
    enum class Seen { Unknown, Missing, Directory, NotDirectory };
    static std::string Confine(std::string_view root, std::string_view realPath, Seen& seen);
};

} // namespace Vorex::Core::FileSystem
