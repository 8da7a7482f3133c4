/*
 * Builds and analyses path strings, and walks folder trees for the directory and file listings.
 * Most text functions turn backslashes into "/" through FormatPathSeparator and never touch the
 * disk. The listings go through ListFolder, which sorts names so that results are repeatable, and
 * the recursive walks do not enter symbolic links. The data path, the platform name getter and the
 * bundle path are shared by the whole process in one CachedState behind a mutex. A getter has to
 * be set before GetPlatformName, or the first GetBundleRelativePath, can succeed.
 */
#include "framework/core/utility/PathUtil.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include <sys/stat.h>

#include "framework/core/base/VorexException.h"
#include "framework/core/utility/VorexUtil.h"
#include "platform/engine/Application.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/process/ProcessReset.h"

namespace fs = std::filesystem;

namespace Vorex::Framework {

namespace {

// An empty optional means "not computed yet". The mutex is not recursive, so no function may call
// another that locks it while holding it.
struct CachedState {
    std::mutex mutex;
    std::optional<std::string> dataPath;             // under mutex
    std::function<std::string()> platformNameGetter; // under mutex
    std::optional<std::string> bundleRelativePath;   // under mutex
};

CachedState& State() {
    // Built on first use, so the state is ready even for code that runs during static
    // initialisation.
    static CachedState state;
    return state;
}

// Exists for its side effect: initialising it registers the reset before the constant is ever
// read, hence maybe_unused.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::FrameworkCore, "PathUtil", [] { PathUtil::ResetCachedState(); });

std::string CurrentWorkingFolder() {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (ec)
        Platform::ThrowIOError(ec.value(), "GetCurrentDirectory", ".", true);
    return cwd.string();
}

// Maps only A to Z, whatever the locale; bytes of multi-byte UTF-8 characters pass through
// unchanged.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(prefix[i]))
            return false;
    }
    return true;
}

bool IsExistingFolder(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder. Any failure, a missing path or
    // denied access included, gives false.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string JoinChild(const std::string& folder, const std::string& name) {
    // Avoids a doubled separator: "/" and "b" give "/b", while "a" and "b" give "a/b".
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Names of the entries of `folder`, sorted so enumeration order does not depend on the file system.
struct FolderEntries {
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

FolderEntries ListFolder(const std::string& folder) {
    FolderEntries entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        Platform::ThrowIOError(ec.value(), "GetDirectories", folder, true);
    // A failed increment sets `ec` and turns the iterator into the end iterator, so the loop stops
    // the same way as after the last entry. The check behind the loop tells the two apart; without
    // it a partial list would pass as complete.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeEc;
        // Follows links, so a link to a folder is listed under folders. An entry whose type cannot
        // be read, such as a dangling link, lands among the files.
        const bool isFolder = it->is_directory(typeEc);
        (isFolder ? entries.folders : entries.files).push_back(it->path().filename().string());
    }
    if (ec)
        Platform::ThrowIOError(ec.value(), "GetDirectories", folder, true);
    std::sort(entries.folders.begin(), entries.folders.end());
    std::sort(entries.files.begin(), entries.files.end());
    return entries;
}

bool IsSymlink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Depth first, parent before its children. Links to folders are listed but not entered, so a link cycle
// cannot make the walk endless.
void CollectFolders(const std::string& folder, bool recursive, std::vector<std::string>& out) {
    for (const std::string& name : ListFolder(folder).folders) {
        std::string child = JoinChild(folder, name);
        out.push_back(child);
        if (recursive && !IsSymlink(child))
            CollectFolders(child, true, out);
    }
}

// Lists the matching files of a folder before those of its subfolders. The pattern applies to file
// names only, so a subfolder is entered whatever its name. Linked folders are skipped, which keeps
// a link cycle from recursing without end.
void CollectFiles(const std::string& folder, std::string_view pattern, std::vector<std::string>& out) {
    FolderEntries entries = ListFolder(folder);
    for (const std::string& name : entries.files) {
        if (PathUtil::MatchesWildcard(name, pattern))
            out.push_back(JoinChild(folder, name));
    }
    for (const std::string& name : entries.folders) {
        std::string child = JoinChild(folder, name);
        if (!IsSymlink(child))
            CollectFiles(child, pattern, out);
    }
}

} // namespace

std::string PathUtil::FormatPathSeparator(std::string_view path) {
    std::string result(path);
    std::replace(result.begin(), result.end(), AltDirectorySeparatorChar, DirectorySeparatorChar);
    return result;
}

std::string PathUtil::DataPath() {
    CachedState& state = State();
    std::lock_guard lock(state.mutex);
    // Computed once and then kept until ResetCachedState. With application data at "/d", a mobile
    // platform gives "/d/" + kVorexFolder + "/" and the others give "/d//". The caller gets a copy
    // made under the lock.
    if (!state.dataPath) {
        const std::string& data = Platform::Application::DataPath();
        state.dataPath = Platform::Application::IsMobilePlatform() ? data + "/" + kVorexFolder + "/" : data + "//";
    }
    return *state.dataPath;
}

std::string PathUtil::ContentPath() {
    const std::string& data = Platform::Application::DataPath();
    // Not cached. With application data at "/d", IPhonePlayer gives "/d/Raw/" and the default
    // gives "/d//"; Android addresses the assets inside the package file.
    switch (Platform::Application::GetPlatform()) {
    case Platform::RuntimePlatform::Android:
        return "jar:file://" + data + "!/assets/";
    case Platform::RuntimePlatform::IPhonePlayer:
        return data + "/Raw/";
    default:
        return data + "//";
    }
}

std::string PathUtil::GetRelativePath() {
    if (Platform::Application::IsEditor()) {
        std::string cwd = CurrentWorkingFolder();
        std::replace(cwd.begin(), cwd.end(), '\\', '/');
        return "file://" + cwd + "/Assets//";
    }
    if (Platform::Application::IsMobilePlatform() || Platform::Application::IsConsolePlatform())
        return "file:///" + DataPath();
    return "file://" + Platform::Application::StreamingAssetsPath() + "/";
}

std::string PathUtil::GetRelativePath(std::string_view path) {
    return GetRelativePath(CurrentWorkingFolder(), path);
}

std::string PathUtil::GetRelativePath(std::string_view workDirectory, std::string_view path) {
    const std::string work = FormatPathSeparator(workDirectory);
    std::string normalised = FormatPathSeparator(path);
    if (work.empty())
        return normalised;
    // Compared without regard to ASCII case, but the part returned keeps the spelling of `path`. A
    // path outside the work directory comes back whole, with only its separators changed.
    if (!StartsWithIgnoreCase(normalised, work))
        return normalised;
    const bool endsWithSeparator = work.back() == '/' || work.back() == '\\';
    // Skips the separator after the work directory as well. For "/w" and "/w/a.txt" the cut is 2 +
    // 1 = 3, leaving "a.txt"; "/w/" already includes the separator and also cuts at 3. For the
    // path "/w" the cut lies past the end, where substr would throw, so the length is tested
    // first.
    const std::size_t cut = endsWithSeparator ? work.size() : work.size() + 1;
    // A path equal to the work directory itself is relative "nothing".
    return cut >= normalised.size() ? std::string() : normalised.substr(cut);
}

std::string PathUtil::GetPathExt(std::string_view path) {
    const auto dot = path.rfind('.');
    // "a/b.txt" gives "txt", without the dot. A path with no dot is returned whole, not as an
    // empty text.
    return dot == std::string_view::npos ? std::string(path) : std::string(path.substr(dot + 1));
}

bool PathUtil::IsChildPath(std::string_view childPath, std::string_view parentPath) {
    if (childPath.empty() || parentPath.empty() || childPath == parentPath)
        return false;
    // The "/" test keeps "ab" from counting as a child of "a". The parent must come without a
    // trailing separator: "a/b" is a child of "a" but not of "a/". The size test has to precede
    // the index.
    return childPath.size() > parentPath.size() && childPath.starts_with(parentPath) &&
           childPath[parentPath.size()] == '/';
}

std::vector<std::string> PathUtil::GetChildPaths(const std::vector<std::string>& targetPaths) {
    std::vector<std::string> result;
    for (const std::string& child : targetPaths) {
        if (child.empty())
            continue;
        for (const std::string& parent : targetPaths) {
            // A child is added once for each listed parent: {"a", "a/b", "a/b/c"} gives "a/b" once
            // and "a/b/c" twice.
            if (IsChildPath(child, parent))
                result.push_back(child);
        }
    }
    return result;
}

std::optional<std::string> PathUtil::GetPathParentDirectory(std::string_view path) {
    const auto slash = path.rfind('/');
    // "a/b" gives "a" and "/a" gives an empty text. Without a separator, or with one at the very
    // end, there is no result.
    if (slash == std::string_view::npos || slash + 1 == path.size())
        return std::nullopt;
    return std::string(path.substr(0, slash));
}

void PathUtil::CreateDirectoryRecu(std::string_view fullPath) {
    const std::string path(fullPath);
    struct stat st {};
    // When the file itself exists, its folders do too.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return;
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        throw std::invalid_argument("CreateDirectoryRecu needs a path with a folder part: " + path);
    const std::string folder = path.substr(0, slash);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto next = folder.find('/', start);
        parts.push_back(folder.substr(start, next == std::string::npos ? std::string::npos : next - start));
        if (next == std::string::npos)
            break;
        start = next + 1;
    }
    if (parts.size() < 2)
        return;
    // The first part is the starting point and is not created. A rooted path such as "/a/b/c.txt"
    // splits into "", "a" and "b", so the loop handles "/a" and then "/a/b".
    std::string current = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) {
        current += DirectorySeparatorChar;
        current += parts[i];
        if (IsExistingFolder(current))
            continue;
        // Another thread or process may create the folder between the test above and this call, so
        // EEXIST is no failure. The process's umask narrows the mode.
        if (::mkdir(current.c_str(), 0777) != 0 && errno != EEXIST)
            Platform::ThrowIOError(errno, "CreateDirectory", current, true);
    }
}

std::vector<std::string> PathUtil::GetChildDirectories(const std::vector<std::string>& paths,
                                                       SearchOption searchOption) {
    std::vector<std::string> result;
    for (const std::string& path : paths) {
        if (!IsExistingFolder(path))
            continue;
        CollectFolders(FormatPathSeparator(path), searchOption == SearchOption::AllDirectories, result);
    }
    // Overlapping input paths can reach the same folder twice, so the combined list is stripped of
    // repeats.
    VorexUtil::StripRepeat(result);
    return result;
}

// Reduces the input to its topmost folders: {"a", "a/b", "c"} gives "a" and "c", because the walk
// of "a" finds "a/b". GetAllFiles depends on this, since it walks each returned folder in full and
// would otherwise list files twice. Missing folders are dropped silently. Paths are matched as
// text, so two spellings of one folder stay separate.
std::vector<std::string> PathUtil::GetDirectories(const std::vector<std::string>& paths) {
    std::vector<std::string> list;
    for (const std::string& path : paths) {
        if (IsExistingFolder(path))
            list.push_back(FormatPathSeparator(path));
    }
    if (list.size() > 1) {
        // The loop erases from `list`, so it has to iterate over a copy.
        const std::vector<std::string> snapshot = list;
        for (const std::string& folder : snapshot) {
            // With a single folder left there is nothing more to remove, which saves walking the
            // remaining trees.
            if (list.size() < 2)
                break;
            std::vector<std::string> descendants;
            CollectFolders(folder, true, descendants);
            for (const std::string& descendant : descendants) {
                list.erase(std::remove(list.begin(), list.end(), descendant), list.end());
                if (list.size() < 2)
                    break;
            }
        }
        VorexUtil::StripRepeat(list);
    }
    return list;
}

std::vector<std::string> PathUtil::GetAllFiles(const std::vector<std::string>& paths, std::string_view searchPattern) {
    std::vector<std::string> result;
    for (const std::string& folder : GetDirectories(paths))
        CollectFiles(folder, searchPattern, result);
    return result;
}

std::string PathUtil::CombinePath(std::initializer_list<std::string_view> parts) {
    std::string result;
    for (std::string_view part : parts) {
        if (part.empty())
            continue;
        // A rooted part discards everything gathered so far: {"a", "b"} gives "a/b", but {"a",
        // "/b"} gives "/b". Empty parts are skipped above and add no separator.
        if (part.front() == '/' || part.front() == '\\') {
            result.assign(part);
            continue;
        }
        if (!result.empty() && result.back() != '/' && result.back() != '\\')
            result += DirectorySeparatorChar;
        result.append(part);
    }
    return FormatPathSeparator(result);
}

void PathUtil::SetGetPlatformName(std::function<std::string()> getter) {
    CachedState& state = State();
    std::lock_guard lock(state.mutex);
    // Set this before the first GetBundleRelativePath: a path already cached there keeps the
    // earlier name until ResetCachedState.
    state.platformNameGetter = std::move(getter);
}

std::string PathUtil::GetPlatformName() {
    std::function<std::string()> getter;
    {
        CachedState& state = State();
        std::lock_guard lock(state.mutex);
        // Copied under the lock and called after it is released, so a getter that calls back into
        // PathUtil does not deadlock.
        getter = state.platformNameGetter;
    }
    if (!getter)
        throw VorexException(kPlatformNameNotInitialised);
    return getter();
}

std::string PathUtil::GetBundleRelativePath() {
    CachedState& state = State();
    {
        std::lock_guard lock(state.mutex);
        if (state.bundleRelativePath)
            return *state.bundleRelativePath;
    }
    // Built without holding the lock, because GetPlatformName takes the same mutex. Two threads
    // may both get here; the second test below keeps the first stored path, so both return the
    // same text.
    std::string path = kBundlesFolder + GetPlatformName() + "/";
    std::lock_guard lock(state.mutex);
    if (!state.bundleRelativePath)
        state.bundleRelativePath = std::move(path);
    return *state.bundleRelativePath;
}

bool PathUtil::IsASCII(std::string_view input) {
    // The cast matters where char is signed: byte 0xC3 would be negative there and pass as below
    // 0x80. An empty text counts as ASCII.
    return std::all_of(input.begin(), input.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool PathUtil::IsASCII(const std::vector<std::string>& inputs) {
    return std::all_of(inputs.begin(), inputs.end(), [](const std::string& s) { return IsASCII(s); });
}

bool PathUtil::MatchesWildcard(std::string_view name, std::string_view pattern) {
    return Platform::FileSystem::MatchesPattern(std::string(name), std::string(pattern));
}

// Clears all three values under one lock. Afterwards GetPlatformName raises until a getter is set
// again, and both cached paths are rebuilt on their next use.
void PathUtil::ResetCachedState() {
    CachedState& state = State();
    std::lock_guard lock(state.mutex);
    state.dataPath.reset();
    state.platformNameGetter = nullptr;
    state.bundleRelativePath.reset();
}

} // namespace Vorex::Framework
