// tools/content-builder/PatchMaker.cpp
#define ZSTD_STATIC_LINKING_ONLY // the window limits
#include "tools/content-builder/PatchMaker.h"

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <zstd.h>

#include "platform/io/FileSystem.h"
#include "tools/content-builder/Md5Hex.h"

namespace Vorex::Tools::ContentBuilder {

namespace fs = std::filesystem;

namespace {

struct CCtxFree {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};

void Check(size_t result, const char* what) {
    if (ZSTD_isError(result))
        throw std::runtime_error(std::string("patch maker: ") + what + ": " + ZSTD_getErrorName(result));
}

// Every regular file below `root` by its relative path with "/" separators; links and special files are
// refused, since a release tree holds neither and following them could reach outside it.
std::map<std::string, fs::path> FilesOf(const fs::path& root) {
    std::map<std::string, fs::path> files;
    if (!fs::is_directory(root))
        throw std::runtime_error("patch maker: not a folder: " + root.string());
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto status = entry.symlink_status();
        if (fs::is_directory(status))
            continue;
        if (!fs::is_regular_file(status))
            throw std::runtime_error("patch maker: not a regular file: " + entry.path().string());
        files.emplace(entry.path().lexically_relative(root).generic_string(), entry.path());
    }
    return files;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    return Platform::FileSystem::ReadAllBytes(path.string());
}

void WriteAll(const fs::path& path, std::span<const std::uint8_t> bytes) {
    Platform::FileSystem::CreateDirectory(path.parent_path().string());
    Platform::FileSystem::WriteAllBytes(path.string(), bytes);
}

PatchRecord RecordOf(const std::string& virtualPath, PatchKind kind, std::span<const std::uint8_t> newBytes,
                     const PatchMakerOptions& options) {
    PatchRecord record;
    record.virtualPath = virtualPath;
    record.patchType = kind;
    if (kind != PatchKind::Delete) {
        record.fileMd5 = Md5Hex(newBytes);
        record.fileSize = static_cast<std::int64_t>(newBytes.size());
        if (!options.downloadUrlBase.empty())
            record.downloadUrl = options.downloadUrlBase + "/" + virtualPath;
    }
    return record;
}

} // namespace

std::vector<std::uint8_t> PatchMaker::MakeDiff(std::span<const std::uint8_t> oldBytes,
                                               std::span<const std::uint8_t> newBytes, int level) {
    std::unique_ptr<ZSTD_CCtx, CCtxFree> cctx(ZSTD_createCCtx());
    if (!cctx)
        throw std::runtime_error("patch maker: out of memory");
    // The window must reach back over the whole old file from the end of the new one.
    const std::uint64_t reach = std::max<std::uint64_t>(oldBytes.size() + newBytes.size(), 1);
    const int windowLog = std::clamp(static_cast<int>(std::bit_width(reach)), ZSTD_WINDOWLOG_MIN, ZSTD_WINDOWLOG_MAX);
    Check(ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_compressionLevel, level), "level");
    Check(ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_checksumFlag, 1), "checksum");
    Check(ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_contentSizeFlag, 1), "content size");
    Check(ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_windowLog, windowLog), "window");
    // Long-distance matching finds the old file's runs far back in a large window.
    if (windowLog > 27)
        Check(ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_enableLongDistanceMatching, 1), "long matching");
    if (!oldBytes.empty())
        Check(ZSTD_CCtx_refPrefix(cctx.get(), oldBytes.data(), oldBytes.size()), "reference");
    std::vector<std::uint8_t> frame(ZSTD_compressBound(newBytes.size()));
    const std::uint8_t none = 0;
    const size_t n = ZSTD_compress2(cctx.get(), frame.data(), frame.size(), newBytes.empty() ? &none : newBytes.data(),
                                    newBytes.size());
    Check(n, "compress");
    frame.resize(n);
    return frame;
}

std::vector<PatchRecord> PatchMaker::Make(const fs::path& oldTree, const fs::path& newTree, const fs::path& outDir,
                                          const PatchMakerOptions& options) {
    const auto oldFiles = FilesOf(oldTree);
    const auto newFiles = FilesOf(newTree);
    std::vector<PatchRecord> records;
    for (const auto& [virtualPath, newPath] : newFiles) {
        const auto newBytes = ReadAll(newPath);
        const auto old = oldFiles.find(virtualPath);
        if (old == oldFiles.end()) {
            WriteAll(outDir / virtualPath, newBytes);
            records.push_back(RecordOf(virtualPath, PatchKind::New, newBytes, options));
            continue;
        }
        const auto oldBytes = ReadAll(old->second);
        if (oldBytes == newBytes)
            continue;
        bool whole = newBytes.empty() || oldBytes.size() + newBytes.size() > options.wholeFileLimit;
        if (!whole) {
            const auto diff = MakeDiff(oldBytes, newBytes, options.level);
            whole = diff.size() >= newBytes.size();
            if (!whole) {
                WriteAll(outDir / (virtualPath + kDiffSuffix), diff);
                records.push_back(RecordOf(virtualPath, PatchKind::Diff, newBytes, options));
                continue;
            }
        }
        WriteAll(outDir / virtualPath, newBytes);
        records.push_back(RecordOf(virtualPath, PatchKind::Replace, newBytes, options));
    }
    for (const auto& [virtualPath, oldPath] : oldFiles)
        if (!newFiles.contains(virtualPath))
            records.push_back(RecordOf(virtualPath, PatchKind::Delete, {}, options));
    std::sort(records.begin(), records.end(),
              [](const PatchRecord& a, const PatchRecord& b) { return a.virtualPath < b.virtualPath; });
    const std::string manifest = ManifestJson(records);
    WriteAll(outDir / kManifestFileName,
             std::span(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size()));
    return records;
}

std::string PatchMaker::ManifestJson(const std::vector<PatchRecord>& records) {
    nlohmann::ordered_json infos = nlohmann::ordered_json::array();
    for (const auto& r : records)
        infos.push_back({{"virtualPath", r.virtualPath},
                         {"fileMd5", r.fileMd5},
                         {"patchType", static_cast<std::int32_t>(r.patchType)},
                         {"fileSize", r.fileSize},
                         {"downloadUrl", r.downloadUrl},
                         {"isInFirst", false},
                         {"isInAll", false}});
    return nlohmann::ordered_json{{"diffInfos", infos}}.dump(1, '\t');
}

} // namespace Vorex::Tools::ContentBuilder
