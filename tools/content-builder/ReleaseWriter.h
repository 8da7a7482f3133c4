// tools/content-builder/ReleaseWriter.h
//
// ReleaseWriter — what a release build runs to publish resource versions for the update: from a sequence of
// content trees (version 1 is what the built-in package holds) it writes, under the release folder,
//   <channel>/<version>/<version>.json   the control document of every version; each but the last names the
//                                         next version as its target with the archive that leads there,
//   patches/<from>_<to>.zip or .tar.zst  that archive: the patch maker's output with "diffManifest.json" at its
//                                         root (zip deflated, or a tar through the Zstandard filter),
//   files/<to>/<virtual path>            every file a step writes whole, for clients whose diff fails,
// and the local configuration "HotfixLocalConfig.json" for the built-in package of the first version.
//
//     ReleaseDescription d{.channel = "ch", .serverUrls = {"http://host/release"}, .versions = {v1, v2}};
//     ReleaseWriter::Write(d, "out/release", "out/HotfixLocalConfig.json");
//
// Errors: std::runtime_error (a refused version or path, archive failures) and the platform's IOException family.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Vorex::Tools::ContentBuilder {

// The numbers the control document stores.
enum class ReleaseCompress : std::int32_t { Zip = 0, Zstd = 1 };
enum class ReleaseEntryType : std::int32_t { None = 0, AppStore = 1, Force = 2, Recommend = 3, AppStoreRecommend = 4 };

struct ReleaseVersion {
    std::string version;        // a token: letters, digits, ".", "_", "-"
    std::filesystem::path tree; // the files of this version, by virtual path; empty: see overlay
    // With an empty tree: files laid over the previous version's (by virtual path), and paths it no longer has.
    std::filesystem::path overlay{};
    std::vector<std::string> deletes{};
    // How the step from the previous version to this one is offered (ignored for the first version).
    ReleaseEntryType type = ReleaseEntryType::Force;
    ReleaseCompress compress = ReleaseCompress::Zip;
    std::string openTime{};      // empty: open at once
    std::string appStoreUrl{};   // for store entries
    bool testing = false;        // the entry goes to the document's testing part instead
    bool storeRecommend = false; // a store offer (AppRecommendPatchConfigData) without archive
};

struct ReleaseDescription {
    std::string channel;
    std::vector<std::string> serverUrls; // written into the local configuration
    std::vector<ReleaseVersion> versions;
};

// What one step's archive turned out as, as the documents carry it.
struct ReleaseArchive {
    std::string sourceVersion;
    std::string targetVersion;
    std::string path; // relative to the release folder
    std::string md5;
    std::int64_t size = 0;
    std::int64_t contentSize = 0; // bytes of its files unpacked
};

class ReleaseWriter {
public:
    static constexpr const char* kPatchFolder = "patches";
    static constexpr const char* kFilesFolder = "files";

    // Writes the release (see above); `localConfigPath` empty: no local configuration. Returns the archives.
    static std::vector<ReleaseArchive> Write(const ReleaseDescription& description,
                                             const std::filesystem::path& releaseDir,
                                             const std::filesystem::path& localConfigPath);

    // Reads a description from JSON: {"channel", "serverUrls", "versions": [{"version", "tree" or "overlay" and
    // "delete", "type", "compress", "openTime", "appStoreUrl", "testing", "storeRecommend"}]}; relative folders
    // against `baseDir`.
    static ReleaseDescription ParseDescription(const std::string& json, const std::filesystem::path& baseDir);

    // A tar archive through the Zstandard filter of every file under `folder` (names relative to it).
    static void WriteTarZstd(const std::filesystem::path& folder, const std::filesystem::path& archive);
    // A deflated zip of every file under `folder`.
    static void WriteZip(const std::filesystem::path& folder, const std::filesystem::path& archive);
};

} // namespace Vorex::Tools::ContentBuilder
