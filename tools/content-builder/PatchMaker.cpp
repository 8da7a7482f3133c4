// tools/content-builder/PatchMaker.cpp
#define ZSTD_STATIC_LINKING_ONLY // the window limits
#include "tools/content-builder/PatchMaker.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>
#include <zlib.h>
#include <zstd.h>

#include "platform/io/FileSystem.h"
#include "platform/natives/hdiffz/SegmentedPatch.h"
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

using Bytes = std::span<const std::uint8_t>;
namespace Seg = Vorex::Hdiffz::Segmented;

// A run of the new file that is also in the old one, byte for byte.
struct Run {
    std::uint64_t newAt, oldAt, length;
};

// The old file is indexed by blocks at this alignment; any common run twice as long contains one.
constexpr std::size_t kBlock = 64 * 1024;
// Runs shorter than this stay inside a frame, where they cost little; longer ones become copies.
constexpr std::uint64_t kMinRun = 1 << 20;
// A gap's frame is made against the old bytes facing it, this much wider on each side, so that edited and
// slightly moved bytes still find their old versions.
constexpr std::uint64_t kWindowMargin = 4 << 20;

constexpr std::uint64_t kHashFactor = 0x100000001b3ULL;

std::uint64_t BlockHash(const std::uint8_t* bytes) {
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
        h = h * kHashFactor + bytes[i];
    return h;
}

// How many bytes from a and b on are equal, at most `limit`.
std::uint64_t CommonLength(const std::uint8_t* a, const std::uint8_t* b, std::uint64_t limit) {
    constexpr std::uint64_t kChunk = 4096;
    std::uint64_t n = 0;
    while (n + kChunk <= limit && std::memcmp(a + n, b + n, kChunk) == 0)
        n += kChunk;
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

// The long common runs in new-file order, none overlapping: a rolling hash of every block-long window of
// the new file is looked up among the old file's aligned blocks, and a confirmed hit is widened both ways.
std::vector<Run> LongRuns(Bytes oldBytes, Bytes newBytes) {
    std::vector<Run> runs;
    if (oldBytes.size() < kBlock || newBytes.size() < kBlock)
        return runs;
    std::unordered_map<std::uint64_t, std::uint64_t> blocks; // hash -> first old offset
    for (std::uint64_t at = 0; at + kBlock <= oldBytes.size(); at += kBlock)
        blocks.emplace(BlockHash(oldBytes.data() + at), at);
    // A bit per hash prefix keeps the map lookups to the likely hits.
    const int filterBits = std::clamp(static_cast<int>(std::bit_width(blocks.size() * 16)), 10, 26);
    std::vector<bool> filter(std::size_t{1} << filterBits);
    const auto slot = [filterBits](std::uint64_t h) { return static_cast<std::size_t>(h >> (64 - filterBits)); };
    for (const auto& [h, at] : blocks)
        filter[slot(h)] = true;
    std::uint64_t outFactor = 1; // kHashFactor^(kBlock - 1): the weight of the byte leaving the window
    for (std::size_t i = 1; i < kBlock; ++i)
        outFactor *= kHashFactor;

    const std::uint64_t n = newBytes.size();
    std::uint64_t covered = 0; // the end of the last run
    std::uint64_t p = 0;
    std::uint64_t h = BlockHash(newBytes.data());
    while (true) {
        std::uint64_t next = p + 1;
        if (filter[slot(h)]) {
            const auto hit = blocks.find(h);
            if (hit != blocks.end() && std::memcmp(newBytes.data() + p, oldBytes.data() + hit->second, kBlock) == 0) {
                std::uint64_t newAt = p, oldAt = hit->second;
                while (newAt > covered && oldAt > 0 && newBytes[newAt - 1] == oldBytes[oldAt - 1])
                    --newAt, --oldAt;
                const std::uint64_t length = CommonLength(newBytes.data() + newAt, oldBytes.data() + oldAt,
                                                          std::min(n - newAt, oldBytes.size() - oldAt));
                if (length >= kMinRun) {
                    runs.push_back({newAt, oldAt, length});
                    covered = newAt + length;
                }
                // A confirmed run, long or short, is not searched again.
                next = std::max(next, newAt + length);
            }
        }
        if (next + kBlock > n)
            break;
        if (next == p + 1)
            h = (h - newBytes[p] * outFactor) * kHashFactor + newBytes[p + kBlock];
        else
            h = BlockHash(newBytes.data() + next);
        p = next;
    }
    return runs;
}

// The one frame that turns `oldBytes` into `newBytes`, with the old bytes as its reference prefix.
std::vector<std::uint8_t> FrameOf(Bytes oldBytes, Bytes newBytes, int level) {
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
    // Long-distance matching finds the old file's runs far back in a large window. With the strong parsers
    // it reaches into the reference prefix only when one worker thread compresses (the worker mode keeps the
    // output the same from run to run); without worker support the single-thread form is used.
    if (windowLog > 27) {
        Check(ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_enableLongDistanceMatching, 1), "long matching");
        (void)ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_nbWorkers, 1);
    }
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

void PutLe(std::vector<std::uint8_t>& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutSegment(std::vector<std::uint8_t>& out, Seg::SegmentKind kind, std::uint64_t oldAt, std::uint64_t oldLength,
                Bytes frame) {
    out.push_back(static_cast<std::uint8_t>(kind));
    PutLe(out, oldAt, 8);
    PutLe(out, oldLength, 8);
    PutLe(out, frame.size(), 8);
    out.insert(out.end(), frame.begin(), frame.end());
}

// The segmented patch (SegmentedPatch.h): the runs as copies, each gap between them as a frame made against
// the old bytes that face it.
std::vector<std::uint8_t> MakeSegmented(Bytes oldBytes, Bytes newBytes, const std::vector<Run>& runs, int level) {
    std::vector<std::uint8_t> out(Seg::kMagic, Seg::kMagic + sizeof(Seg::kMagic));
    const std::size_t countAt = out.size();
    PutLe(out, 0, 4); // the segment count, set below
    PutLe(out, newBytes.size(), 8);
    PutLe(out, oldBytes.size(), 8);
    PutLe(out, crc32_z(0, newBytes.data(), newBytes.size()), 4);
    PutLe(out, 0, 4);
    std::uint32_t count = 0;
    const auto diagonal = [](const Run& r) { return static_cast<std::int64_t>(r.oldAt - r.newAt); };
    const auto gap = [&](std::uint64_t from, std::uint64_t to, const Run* before, const Run* after) {
        if (from == to)
            return;
        // Where the gap's ends fall in the old file along the runs on either side of it.
        std::int64_t lo = INT64_MAX, hi = INT64_MIN;
        for (const Run* r : {before, after})
            if (r != nullptr) {
                lo = std::min(lo, static_cast<std::int64_t>(from) + diagonal(*r));
                hi = std::max(hi, static_cast<std::int64_t>(to) + diagonal(*r));
            }
        const auto margin = static_cast<std::int64_t>(kWindowMargin);
        const auto size = static_cast<std::int64_t>(oldBytes.size());
        const std::int64_t windowAt = std::clamp<std::int64_t>(lo - margin, 0, size);
        const std::int64_t windowEnd = std::clamp<std::int64_t>(hi + margin, windowAt, size);
        const Bytes window = oldBytes.subspan(windowAt, windowEnd - windowAt);
        const auto frame = FrameOf(window, newBytes.subspan(from, to - from), level);
        PutSegment(out, Seg::SegmentKind::Frame, windowAt, window.size(), frame);
        ++count;
    };
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        gap(at, runs[i].newAt, i > 0 ? &runs[i - 1] : nullptr, &runs[i]);
        PutSegment(out, Seg::SegmentKind::Copy, runs[i].oldAt, runs[i].length, {});
        ++count;
        at = runs[i].newAt + runs[i].length;
    }
    gap(at, newBytes.size(), &runs.back(), nullptr);
    for (int i = 0; i < 4; ++i)
        out[countAt + i] = static_cast<std::uint8_t>(count >> (8 * i));
    return out;
}

} // namespace

std::vector<std::uint8_t> PatchMaker::MakeDiff(std::span<const std::uint8_t> oldBytes,
                                               std::span<const std::uint8_t> newBytes, int level) {
    const std::vector<Run> runs = LongRuns(oldBytes, newBytes);
    if (runs.empty())
        return FrameOf(oldBytes, newBytes, level);
    return MakeSegmented(oldBytes, newBytes, runs, level);
}

std::vector<std::uint8_t> PatchMaker::MakeFrame(std::span<const std::uint8_t> oldBytes,
                                                std::span<const std::uint8_t> newBytes, int level) {
    return FrameOf(oldBytes, newBytes, level);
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
