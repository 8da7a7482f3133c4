#include "platform/natives/httpdownloader/DestPaths.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include <sys/stat.h>

namespace VorexHttpDl {
namespace {

struct PrefixRegistry {
    std::mutex mutex;
    std::map<std::int32_t, std::string> prefixes; // under mutex
    std::int32_t next = 1;                        // under mutex
};

PrefixRegistry& Registry() {
    static auto* registry = new PrefixRegistry(); // never destroyed: download threads may outlive static exit
    return *registry;
}

// Splits on both separators; empty and "." parts vanish.
bool AppendComponents(const std::string& part, std::vector<std::string>& out) {
    std::size_t start = 0;
    while (start <= part.size()) {
        auto end = part.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = part.size();
        std::string component = part.substr(start, end - start);
        if (component == "..")
            return false;
        if (!component.empty() && component != ".")
            out.push_back(std::move(component));
        start = end + 1;
    }
    return true;
}

bool IsAbsolute(const std::string& part) {
    return !part.empty() &&
           (part[0] == '/' || part[0] == '\\' || (part.size() > 1 && part[1] == ':' && std::isalpha(part[0])));
}

} // namespace

std::int32_t PathPrefixes::Add(const std::string& prefix) {
    if (prefix.empty())
        return -1;
    std::error_code ec;
    auto absolute = std::filesystem::absolute(prefix, ec);
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    auto handle = r.next++;
    r.prefixes[handle] = (ec ? std::filesystem::path(prefix) : absolute).lexically_normal().string();
    return handle;
}

bool PathPrefixes::Remove(std::int32_t handle) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    return r.prefixes.erase(handle) > 0;
}

std::optional<std::string> PathPrefixes::Find(std::int32_t handle) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    auto it = r.prefixes.find(handle);
    if (it == r.prefixes.end())
        return std::nullopt;
    return it->second;
}

std::string ResolveDestination(const std::vector<std::string>& parts, std::int32_t prefixHandle, std::string& error) {
    std::vector<std::string> components;
    std::string root;
    if (prefixHandle == -1) {
        if (parts.size() != 1 || parts[0].empty()) {
            error = "prefix handle -1 needs exactly one part holding the whole path";
            return {};
        }
        if (IsAbsolute(parts[0]))
            root = "/";
        if (!AppendComponents(parts[0], components)) {
            error = "destination holds a \"..\" part";
            return {};
        }
    } else {
        auto prefix = PathPrefixes::Find(prefixHandle);
        if (!prefix) {
            error = "unknown path prefix handle " + std::to_string(prefixHandle);
            return {};
        }
        root = *prefix;
        for (const auto& part : parts) {
            if (IsAbsolute(part) || !AppendComponents(part, components)) {
                error = "destination part \"" + part + "\" is absolute or holds \"..\"";
                return {};
            }
        }
    }
    if (components.empty()) {
        error = "empty destination path";
        return {};
    }
    std::string path = root;
    for (const auto& c : components) {
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += c;
    }
    return path;
}

std::string HeadTempPath(const std::string& dest) {
    return dest + kTempExtension;
}

std::string PieceTempPath(const std::string& dest, std::int64_t offset) {
    return dest + kTempMark + std::to_string(offset) + kTempExtension;
}

std::vector<std::int64_t> ListPieceOffsets(const std::string& dest) {
    std::vector<std::int64_t> offsets;
    std::filesystem::path destPath(dest);
    std::string stem = destPath.filename().string() + kTempMark;
    std::error_code ec;
    std::filesystem::directory_iterator it(destPath.parent_path().empty() ? "." : destPath.parent_path(), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::string ext = kTempExtension;
        if (name.size() <= stem.size() + ext.size() || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
            continue;
        std::string digits = name.substr(stem.size(), name.size() - stem.size() - ext.size());
        if (digits.empty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
            continue;
        auto offset = std::stoll(digits);
        if (offset > 0)
            offsets.push_back(offset);
    }
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

std::int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

bool MakeParentFolders(const std::string& filePath) {
    auto parent = std::filesystem::path(filePath).parent_path();
    if (parent.empty())
        return true;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
        errno = ec.value();
        return false;
    }
    return true;
}

std::int64_t CalcRealDownloadSize(const std::string& dest, std::int64_t targetSize) {
    if (targetSize <= 0)
        return 0;
    if (FileSize(dest) == targetSize)
        return 0;
    std::int64_t held = std::max<std::int64_t>(0, FileSize(HeadTempPath(dest)));
    for (auto offset : ListPieceOffsets(dest))
        held += std::max<std::int64_t>(0, FileSize(PieceTempPath(dest, offset)));
    return std::max<std::int64_t>(0, targetSize - std::min(held, targetSize));
}

} // namespace VorexHttpDl
