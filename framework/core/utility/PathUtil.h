// framework/core/utility/PathUtil.h
//
// PathUtil — path normalisation ("\" to "/"), the package's data and content locations, relative paths,
// parent/child tests between paths, folder and file enumeration over several roots, and the platform name
// with the bundle folder derived from it. Paths are UTF-8 with "/" as the directory separator.
// Threads: the data path and bundle path are cached on first use (under a lock); the platform-name getter is
// installed at start-up before first use. The other operations keep no state and may run on any thread.
#pragma once
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorex::Framework {

enum class SearchOption { TopDirectoryOnly, AllDirectories };

class PathUtil {
public:
    static constexpr char DirectorySeparatorChar = '/';
    static constexpr char AltDirectorySeparatorChar = '\\';
    static constexpr const char* kPlatformNameNotInitialised = "Init PathUtil.GetPlatformName First.";
    // The data folder's own sub-folder on mobile platforms, and the bundle folder above the platform name.
    static constexpr const char* kVorexFolder = "Vorex";
    static constexpr const char* kBundlesFolder = "Bundles/";

    // Every "\" becomes "/".
    static std::string FormatPathSeparator(std::string_view path);

    // Cached on first read: on a mobile platform Application::DataPath() + "/Vorex/", elsewhere
    // Application::DataPath() + "//".
    static std::string DataPath();
    // On Android "jar:file://" + data folder + "!/assets/", on iOS data folder + "/Raw/", elsewhere
    // data folder + "//". Not cached.
    static std::string ContentPath();
    // The URL prefix of the content: in the editor "file://" + working folder + "/Assets//"; on a mobile or
    // console platform "file:///" + DataPath(); elsewhere "file://" + streaming-assets folder + "/".
    static std::string GetRelativePath();
    // GetRelativePath(current working folder, path).
    static std::string GetRelativePath(std::string_view path);
    // `path` relative to `workDirectory` when it starts with it, compared without regard to ASCII case (the
    // result keeps the path's case); otherwise the normalised path unchanged.
    static std::string GetRelativePath(std::string_view workDirectory, std::string_view path);

    // The text after the last "."; the whole path when there is none.
    static std::string GetPathExt(std::string_view path);
    // True when the two differ, neither is empty, childPath starts with parentPath and the next character
    // is "/".
    static bool IsChildPath(std::string_view childPath, std::string_view parentPath);
    // Each non-empty path once for every path of the list it lies under, in list order.
    static std::vector<std::string> GetChildPaths(const std::vector<std::string>& targetPaths);
    // Text before the last "/"; none when there is no "/" or the path ends with "/".
    static std::optional<std::string> GetPathParentDirectory(std::string_view path);
    // Treats fullPath as a file path and creates the folders above it (the first part alone never). Raises
    // std::invalid_argument for a path without "/", the platform's I/O errors for failed creations.
    static void CreateDirectoryRecu(std::string_view fullPath);

    // Sub-folders of each existing folder of `paths` (direct children or all descendants), repeats removed.
    static std::vector<std::string> GetChildDirectories(const std::vector<std::string>& paths,
                                                        SearchOption searchOption);
    // The given existing folders that do not lie inside another given folder, repeats removed.
    static std::vector<std::string> GetDirectories(const std::vector<std::string>& paths);
    // Files at any depth under GetDirectories(paths) whose name matches the wildcard (* and ?), folder by
    // folder.
    static std::vector<std::string> GetAllFiles(const std::vector<std::string>& paths, std::string_view searchPattern);

    // Joins the parts with "/" (a later part starting with a separator starts the path anew; empty parts are
    // skipped), then FormatPathSeparator.
    static std::string CombinePath(std::initializer_list<std::string_view> parts);
    template <class... Parts> static std::string CombinePath(const Parts&... parts) {
        return CombinePath({std::string_view(parts)...});
    }

    // Installs or replaces the platform-name getter.
    static void SetGetPlatformName(std::function<std::string()> getter);
    // The getter's answer. Raises VorexException "Init PathUtil.GetPlatformName First." without a getter.
    static std::string GetPlatformName();
    // "Bundles/" + GetPlatformName() + "/", computed on the first successful call and then fixed.
    static std::string GetBundleRelativePath();

    // True when every byte is below 0x80 (so any text holding a non-ASCII character is not ASCII).
    static bool IsASCII(std::string_view input);
    static bool IsASCII(const std::vector<std::string>& inputs);

    // Matches `name` against a wildcard pattern of * (any run) and ? (any one byte), whole name.
    static bool MatchesWildcard(std::string_view name, std::string_view pattern);

    // Forgets the cached data path and bundle path and the getter. For tests that reconfigure the application.
    static void ResetCachedState();
};

} // namespace Vorex::Framework
