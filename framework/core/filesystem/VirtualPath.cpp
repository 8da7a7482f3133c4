#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/utility/PathUtil.h"

#include <cctype>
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
    // Parts are checked above, so only a symbolic link inside the root can lead elsewhere.
    std::error_code ec;
    const std::string canonicalRoot = std::filesystem::weakly_canonical(std::string(root), ec).string();
    if (ec)
        throw VirtualPathRefused(relative, "root cannot be resolved");
    const std::string canonicalFull = std::filesystem::weakly_canonical(full, ec).string();
    if (ec || !StartsUnder(canonicalFull, canonicalRoot))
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

} // namespace Vorex::Core::FileSystem
