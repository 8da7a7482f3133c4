// framework/subpackage/record/SubPackageResFileInfo.h
//
// SubPackageResFileInfo — one resource inside one chunk file: its name, the chunk, the inclusive byte range in
// the chunk (32-bit arithmetic: ChunkTo = ChunkFrom + size - 1, so size 0 gives ChunkTo one below ChunkFrom), its
// CRC-32 as stored and the tags that list it. It is the download parameter the HTTP service is handed: the
// range is fetched from the chunk file (GetRelativeUrlPath) and saved under the record's relative path parts.
// Two kinds differ only in where the file is saved: SubPackageBundleInfo (bundle paths through
// AssetsBridge::AssetBundleUtils) and SubPackageOtherInfo (the outer package root followed by ResName).
// Records are shared (std::shared_ptr) by the catalogue containers and the download service and never copied;
// a holder sees the tags and path-prefix handle that others set.
// Threads: tags are added while a container is built, before it is handed out; afterwards records are read
// from any thread and only the path-prefix handle is written (by the download service).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/service/http/IHttpDownloadParam.h"
#include "framework/subpackage/record/TagList.h"

namespace Vorex::Framework::Asset::Subpackage {

// How a bundle is compressed; nothing of the subpackage side reads or writes it.
enum class BundleCompressMethod { None = 0, Zip = 1 };

class SubPackageResFileInfo : public Vorex::Core::Service::Http::IHttpDownloadParam {
public:
    using Strings = std::vector<std::string>;

    static constexpr const char* kUnknownTag = "Unknown";
    static constexpr const char* kUnknownTagError = "get subpackage res tag error, unknown tag.";

    std::string ResName;

private:
    std::unique_ptr<const std::string> m_ownChunkFile; // the chunk name of a record that keeps its own

public:
    // The record's own copy of the chunk name, or a catalogue's shared one (SharedChunkName).
    const std::string& ChunkFile;
    // Absent until the first AddTag.
    TagList Tags;
    std::uint32_t ChunkFrom = 0;
    std::uint32_t ChunkTo = 0;
    std::int32_t Crc32 = 0;

    SubPackageResFileInfo(std::string resName, std::int32_t crc32, std::uint32_t size, std::string chunk,
                          std::uint32_t from);
    // A record of a catalogue whose records share its chunk names: `chunk` is not copied, and whoever makes the
    // record keeps it for as long as the record lives (a container's RecordBlock holds both).
    struct SharedChunkName {};
    SubPackageResFileInfo(SharedChunkName, std::string resName, std::int32_t crc32, std::uint32_t size,
                          const std::string& chunk, std::uint32_t from);
    SubPackageResFileInfo(const SubPackageResFileInfo&) = delete;
    SubPackageResFileInfo& operator=(const SubPackageResFileInfo&) = delete;

    // ChunkTo - ChunkFrom + 1 in 32-bit arithmetic.
    std::uint32_t FileSize() const { return ChunkTo - ChunkFrom + 1u; }

    // IHttpDownloadParam, implemented once here.
    std::string GetResName() override { return ResName; }
    std::string GetRelativeUrlPath() override { return ChunkFile; }
    void SetPathPrefixHandle(std::int32_t handle) override { m_pathPrefixHandle.store(handle); }
    std::int32_t GetPathPrefixHandle() override { return m_pathPrefixHandle.load(); }
    // The relative save path parts (RelativeSavePathParts), empty where the kind has none.
    Strings GetSavePath() override;
    std::int64_t GetFrom() override { return ChunkFrom; }
    std::int64_t GetTo() override { return ChunkTo; }
    std::int32_t GetCRC32() override { return Crc32; }
    // Always empty: these downloads are checked by CRC-32 alone.
    std::string GetMD5() override { return {}; }

    virtual bool IsBundle() const { return false; }
    virtual std::string SavePath() { return {}; }
    virtual std::optional<Strings> SavePathParts() { return std::nullopt; }
    virtual void SavePathParts(Strings& /*parts*/) {}
    virtual std::optional<Strings> RelativeSavePathParts() { return std::nullopt; }

    // Appends `tag`; a tag may stand twice.
    void AddTag(const std::string& tag);
    // As AddTag, sharing the tag's text with the other records that list it.
    void AddTag(const TagList::Text& tag) { Tags.Add(tag); }
    // The tags joined by ","; "Unknown" with the error line when there are none.
    std::string TagToString() const;

    virtual std::string ToString() const;

private:
    std::atomic<std::int32_t> m_pathPrefixHandle{0};
};

class SubPackageBundleInfo : public SubPackageResFileInfo {
public:
    // "BundleName: {0} BundleCrc32: {1} BundleSize: {2} Tag:{3} ChunkFile: {4} ChunkFrom: {5}"
    static constexpr const char* kToStringFormat =
        "BundleName: {0} BundleCrc32: {1} BundleSize: {2} Tag:{3} ChunkFile: {4} ChunkFrom: {5}";

    SubPackageBundleInfo(std::string name, std::int32_t crc32, std::uint32_t size, std::string chunk,
                         std::uint32_t from)
        : SubPackageResFileInfo(std::move(name), crc32, size, std::move(chunk), from) {}
    SubPackageBundleInfo(SharedChunkName shared, std::string name, std::int32_t crc32, std::uint32_t size,
                         const std::string& chunk, std::uint32_t from)
        : SubPackageResFileInfo(shared, std::move(name), crc32, size, chunk, from) {}

    bool IsBundle() const override { return true; }
    std::string SavePath() override;
    std::optional<Strings> SavePathParts() override;
    void SavePathParts(Strings& parts) override;
    std::optional<Strings> RelativeSavePathParts() override;
    std::string ToString() const override;
};

class SubPackageOtherInfo : public SubPackageResFileInfo {
public:
    SubPackageOtherInfo(std::string relativePath, std::int32_t crc32, std::uint32_t size, std::string chunk,
                        std::uint32_t chunkFrom)
        : SubPackageResFileInfo(std::move(relativePath), crc32, size, std::move(chunk), chunkFrom) {}
    SubPackageOtherInfo(SharedChunkName shared, std::string relativePath, std::int32_t crc32, std::uint32_t size,
                        const std::string& chunk, std::uint32_t chunkFrom)
        : SubPackageResFileInfo(shared, std::move(relativePath), crc32, size, chunk, chunkFrom) {}

    std::string SavePath() override;
    std::optional<Strings> SavePathParts() override;
    // Reuses `parts` when it holds exactly two elements.
    void SavePathParts(Strings& parts) override;
    std::optional<Strings> RelativeSavePathParts() override;
};

using SubPackageResFileInfoPtr = std::shared_ptr<SubPackageResFileInfo>;

} // namespace Vorex::Framework::Asset::Subpackage
