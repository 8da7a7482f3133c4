#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/utility/PathUtil.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Vorex::Core::FileSystem {

namespace {

std::string Printable(std::string_view path) {
    std::string out;
    for (char c : path)
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return out;
}

bool StartsUnder(std::string_view path, std::string_view root) {
    return path.size() > root.size() && path.substr(0, root.size()) == root && path[root.size()] == '/';
}

// `path` with the symbolic links of its existing parts followed (the rest joined as written); none when the
// file system cannot tell.
std::optional<std::string> Resolved(const std::string& path) {
    std::error_code ec;
    std::string resolved = std::filesystem::weakly_canonical(path, ec).string();
    if (ec)
        return std::nullopt;
    return resolved;
}

// Whether some existing part of `path` after `root` is a symbolic link, or a part is "..": only then can the
// resolved path differ from the lexical one. Stops at the first part that does not exist (nothing below it
// exists either). One lstat per part, so the common case costs no full resolution. `seen` (when given) gets what
// the walk learnt of the whole path: when its last look was at the whole path and found no link there, or found
// a part missing, a later stat of the path would say the same.
bool MayLeadElsewhere(std::string_view root, const std::string& path, VirtualPath::Seen* seen = nullptr) {
    if (seen)
        *seen = VirtualPath::Seen::Unknown;
    std::size_t end = root.size();
    while (end < path.size()) {
        const std::size_t start = end + 1;
        end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view part = std::string_view(path).substr(start, end - start);
        if (part.empty() || part == ".") {
            if (seen)
                *seen = VirtualPath::Seen::Unknown;
            continue;
        }
        if (part == "..")
            return true;
        struct stat st {};
        if (::lstat(path.substr(0, end).c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                return true; // cannot tell: resolve in full
            if (seen)
                *seen = VirtualPath::Seen::Missing;
            return false;
        }
        if (S_ISLNK(st.st_mode))
            return true;
        if (seen)
            *seen = S_ISDIR(st.st_mode) ? VirtualPath::Seen::Directory : VirtualPath::Seen::NotDirectory;
    }
    return false;
}

} // namespace

std::string VirtualPath::Check(std::string_view untrusted) {
    if (untrusted.empty())
        throw VirtualPathRefused("", "empty path");
    if (untrusted.find('\0') != std::string_view::npos)
        throw VirtualPathRefused(Printable(untrusted), "NUL byte");
    std::string path = Framework::PathUtil::FormatPathSeparator(untrusted);
    if (path.front() == '/')
        throw VirtualPathRefused(path, "absolute path");
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        throw VirtualPathRefused(path, "absolute path");
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find('/', start);
        const std::string_view part =
            std::string_view(path).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty())
            throw VirtualPathRefused(path, "empty part");
        if (part == "." || part == "..")
            throw VirtualPathRefused(path, "\"" + std::string(part) + "\" part");
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return path;
}

std::string VirtualPath::Resolve(std::string_view root, std::string_view untrusted) {
    const std::string relative = Check(untrusted);
    if (root.empty())
        throw VirtualPathRefused(relative, "no root to resolve against");
    std::string full = std::string(root) + "/" + relative;
    // Parts are checked above, so only a symbolic link inside the root can lead elsewhere: one lstat per part
    // below the root finds none in the common case, and only a link (or a part that cannot be looked at) costs
    // the full resolution of both ends.
    if (!MayLeadElsewhere(root, full))
        return full;
    const auto resolvedRoot = Resolved(std::string(root));
    if (!resolvedRoot)
        throw VirtualPathRefused(relative, "root cannot be resolved");
    const auto resolvedFull = Resolved(full);
    if (!resolvedFull || !StartsUnder(*resolvedFull, *resolvedRoot))
        throw VirtualPathRefused(relative, "leaves its root");
    return full;
}

std::string VirtualPath::ResolveReal(std::string_view root, std::string_view untrustedRealPath) {
    const std::string path = Framework::PathUtil::FormatPathSeparator(untrustedRealPath);
    if (path.find('\0') != std::string::npos)
        throw VirtualPathRefused(Printable(path), "NUL byte");
    if (root.empty() || !StartsUnder(path, root))
        throw VirtualPathRefused(path, "not under " + std::string(root));
    return Resolve(root, std::string_view(path).substr(root.size() + 1));
}

void VirtualPath::RefuseEscape(std::string_view path) {
    if (path.find('\0') != std::string_view::npos)
        throw VirtualPathRefused(Printable(path), "NUL byte");
    const std::string normalised = Framework::PathUtil::FormatPathSeparator(path);
    std::size_t start = 0;
    while (start <= normalised.size()) {
        std::size_t end = normalised.find('/', start);
        if (end == std::string::npos)
            end = normalised.size();
        if (std::string_view(normalised).substr(start, end - start) == "..")
            throw VirtualPathRefused(normalised, "\"..\" part");
        start = end + 1;
    }
}

std::string VirtualPath::Confine(std::string_view root, std::string_view realPath) {
    Seen seen;
    return Confine(root, realPath, seen);
}

std::string VirtualPath::Confine(std::string_view root, std::string_view realPath, Seen& seen) {
    if (realPath.find('\0') != std::string_view::npos)
        throw VirtualPathRefused(Printable(realPath), "NUL byte");
    if (root.empty())
        throw VirtualPathRefused(std::string(realPath), "no root to resolve against");
    std::string path(realPath);
    if (path != root && !StartsUnder(path, root))
        throw VirtualPathRefused(path, "not under " + std::string(root));
    if (!MayLeadElsewhere(root, path, &seen))
        return path;
    const auto resolvedRoot = Resolved(std::string(root));
    if (!resolvedRoot)
        throw VirtualPathRefused(path, "root cannot be resolved");
    const auto resolvedPath = Resolved(path);
    if (!resolvedPath || (*resolvedPath != *resolvedRoot && !StartsUnder(*resolvedPath, *resolvedRoot)))
        throw VirtualPathRefused(path, "leaves its root");
    seen = Seen::Unknown; // the walk stopped at a link or "..": what it saw before says nothing of the path
    return path;
}

} // namespace Vorex::Core::FileSystem
