// tools/content-builder/PatchMaker.h
//
// PatchMaker — what a release build runs to describe one version's change of the game's files: for an old
// and a new tree it writes, per changed file, a binary diff, the new file whole, or a delete record, and
// the patch manifest "diffManifest.json" listing them (virtual path, kind, MD5 and size of the new file).
//
// A diff is one standard compressed frame made with the old file as its reference prefix, carrying the
// new file's size and checksum, which the compressor's own command also applies with its patch-from option;
// when the new file shares runs of 1 MiB or more with the old one it is a segmented patch instead (those
// runs as copies, the gaps as frames against the old bytes facing them: platform/natives/hdiffz/
// SegmentedPatch.h), since a frame pays for a long unchanged run per 128 KiB block. The platform's patcher
// "hdiffz" applies both. The whole file is written instead (REPLACE) when old plus new exceeds the
// configured limit, when the diff is not smaller than the file, and for an empty new file.
//
// Output layout under the output folder: a diff at <virtual path> + ".patch", a new or replacing file at
// <virtual path>, nothing for a delete, and the manifest last, so an interrupted run leaves no manifest.
// Errors: std::runtime_error (a missing tree, a link or special file in a tree, compression failures) and the
// platform's IOException family from reading and writing.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Vorex::Tools::ContentBuilder {

// The kinds of change, numbered as the manifest stores them.
enum class PatchKind : std::int32_t { Diff = 0, Delete = 1, New = 2, Replace = 3 };

struct PatchRecord {
    std::string virtualPath;
    std::string fileMd5; // of the new file; empty for a delete
    PatchKind patchType = PatchKind::Diff;
    std::int64_t fileSize = 0; // of the new file; 0 for a delete
    std::string downloadUrl;
};

struct PatchMakerOptions {
    // Above this many bytes of old plus new, the new file is written whole.
    std::uint64_t wholeFileLimit = 1ULL << 30;
    int level = 19;
    // Each record's downloadUrl is this + "/" + its virtual path; empty: no address.
    std::string downloadUrlBase;
};

class PatchMaker {
public:
    static constexpr const char* kManifestFileName = "diffManifest.json";
    static constexpr const char* kDiffSuffix = ".patch";

    // The diff (a frame or a segmented patch) that turns `oldBytes` into `newBytes`.
    static std::vector<std::uint8_t> MakeDiff(std::span<const std::uint8_t> oldBytes,
                                              std::span<const std::uint8_t> newBytes, int level = 19);

    // The diff as one frame whatever the files hold: what the compressor's own command also applies.
    static std::vector<std::uint8_t> MakeFrame(std::span<const std::uint8_t> oldBytes,
                                               std::span<const std::uint8_t> newBytes, int level = 19);

    // Compares the trees, writes the patch files and the manifest under `outDir`, and returns the records
    // in virtual-path order.
    static std::vector<PatchRecord> Make(const std::filesystem::path& oldTree, const std::filesystem::path& newTree,
                                         const std::filesystem::path& outDir, const PatchMakerOptions& options = {});

    // The manifest's JSON text for `records`.
    static std::string ManifestJson(const std::vector<PatchRecord>& records);
};

} // namespace Vorex::Tools::ContentBuilder
