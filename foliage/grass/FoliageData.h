// foliage/grass/FoliageData.h
//
// FoliageData — the reader of one grass component's baked data file ("foliagedata_" + GUID + ".bytes"): a 20-byte
// header, two index tables of 12-byte entries (basics: heights, lightmap and shadow-mask words per height
// sample; detail: per-cell layer bits, offsets, counts and 16-bit scales), blocks streamed around the viewer.
//  - The file is content: the header, every index entry (counts within the header maxima, payload inside the
//    file) and every cell's range (offsets rising, within V and S, tier words within H) are checked before a
//    block is used. A bad block reads as "no data" (0.0, 0xFFFFFFFF, no grass), is logged once naming the file
//    and the block, and is never read again; the other blocks stay usable. A bad header opens nothing.
//  - m_LoadPath is resolved under the component's data root (VirtualPath::Resolve); a refused or missing path
//    leaves the component without baked data. The file is mapped, not read: a block's arrays are used where they
//    lie in it (copied only when not aligned for their type). A file changed under the mapping never makes a
//    reader go past an array (every count and offset read from it is bounded again by the block's checked V, S
//    and H), and bytes a truncation took away read as zeros.
//  - UpdateBlock streams: blocks within the view distance of the viewer's block become resident, the others are
//    released, and nothing happens while the viewer stays in one block. A height lookup in a block that is not
//    resident loads it at once and adds it to the wanted set. GetScale of a block that is not resident is 0.
//  - Block records come from FoliageDataFactory's pools keyed by the file-wide maxima (a detail record holds arrays
//    of those sizes for a block it must copy), so streaming allocates nothing once the pools are warm.
// Threads: LoadBlock, RemoveBlock and Destory hold filelock; the factory's pools have one lock each. The reader is
// used by one streaming thread (the worker, or the main thread) at a time.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foliage/grass/FoliageDataFormat.h"
#include "platform/io/MappedFile.h"

namespace Foliage {

class FoliageMagic;

struct BolckData {
    virtual ~BolckData() = default;
    virtual void Free() = 0;
    virtual std::pair<std::int32_t, std::int32_t> GetKey() const = 0;
};

// Value i of an array of T starting at `at`, wherever it lies.
template <typename T> T LoadValue(const std::uint8_t* at, std::size_t i) {
    T value;
    std::memcpy(&value, at + i * sizeof(T), sizeof(T));
    return value;
}

struct BlockBasicsData : BolckData {
    BlockBasicsData(std::int32_t offsetSize, std::int32_t heightSize);
    void Free() override;
    std::pair<std::int32_t, std::int32_t> GetKey() const override { return key; }

    // The loaded block's values, read where they lie in the data file's bytes, aligned or not (a mapping that may
    // change under the reader, so every value read is bounded again).
    std::uint32_t TierWord(std::size_t i) const { return LoadValue<std::uint32_t>(m_InTierOffset, i); }
    std::int16_t Height(std::size_t i) const { return LoadValue<std::int16_t>(m_InHeights, i); }
    std::uint32_t Lightmap(std::size_t i) const { return LoadValue<std::uint32_t>(m_InLightmapData, i); }
    std::uint32_t Shadow(std::size_t i) const { return LoadValue<std::uint32_t>(m_InShadowMask, i); }

    const std::uint8_t* m_InTierOffset = nullptr;
    const std::uint8_t* m_InHeights = nullptr;
    const std::uint8_t* m_InLightmapData = nullptr;
    const std::uint8_t* m_InShadowMask = nullptr;
    std::int32_t m_TierLen = 0;   // T of the loaded block
    std::int32_t m_HeightLen = 0; // H of the loaded block
    std::pair<std::int32_t, std::int32_t> key;
};

struct BlockDetailData : BolckData {
    BlockDetailData(std::int32_t dataSize, std::int32_t viewSize);
    void Free() override;
    std::pair<std::int32_t, std::int32_t> GetKey() const override { return key; }
    float GetScaleData(std::int32_t layer, std::int32_t index) const;
    // The end of cell `index`'s entries: the next cell's offset, or V for the last cell; never past V.
    std::uint32_t CellEnd(std::int32_t index) const;
    std::size_t CellCount() const { return m_DataOffset.size(); }
    // Where each array is read: in the data file's bytes (as in BlockBasicsData), or in the copy above when they
    // do not lie aligned for their type (patches read them through typed pointers).
    const std::uint32_t* BitLayer() const { return m_InBitLayer ? m_InBitLayer : m_BitLayer.data(); }
    const std::uint32_t* DataOffset() const { return m_InDataOffset ? m_InDataOffset : m_DataOffset.data(); }
    const std::uint8_t* ViewDatas() const { return m_InViewDatas ? m_InViewDatas : m_ViewDatas.data(); }
    const std::uint16_t* Scale() const { return m_InScale ? m_InScale : m_Scale.data(); }

    std::vector<std::uint32_t> m_BitLayer;
    std::vector<std::uint32_t> m_DataOffset;
    std::vector<std::uint8_t> m_ViewDatas;
    std::vector<std::uint16_t> m_Scale;
    const std::uint32_t* m_InBitLayer = nullptr;
    const std::uint32_t* m_InDataOffset = nullptr;
    const std::uint8_t* m_InViewDatas = nullptr;
    const std::uint16_t* m_InScale = nullptr;
    std::int32_t m_ViewDataRealLen = 0;
    std::int32_t m_ScaleLen = 0; // S of the loaded block
    std::pair<std::int32_t, std::int32_t> key;
};

class FoliageDataFactory {
public:
    static std::unique_ptr<BlockBasicsData> GetBasicsData(std::int32_t offsetSize, std::int32_t heightSize);
    static std::unique_ptr<BlockDetailData> GetDetailData(std::int32_t dataSize, std::int32_t viewSize);
    static void FreeBasicsData(std::unique_ptr<BlockBasicsData> data);
    static void FreeDetialData(std::unique_ptr<BlockDetailData> data);
    static void Destory();
    static void PrintInfo();
    static std::size_t SpareCount();
};

class FoliageData {
public:
    FoliageData();
    ~FoliageData();

    void OpenDataFile(FoliageMagic& pFoliage);
    bool LoadBlock(FoliageMagic& pFoliage, std::int32_t index);
    void RemoveBlock(FoliageMagic& pFoliage, std::int32_t index);
    void Update(FoliageMagic& pFoliage, float positionX, float positionZ);
    void UpdateBlock(FoliageMagic& pFoliage, float xScale, float zScale);
    float GetValue(FoliageMagic& pFoliage, std::int32_t nTier, std::int32_t x, std::int32_t z);
    // The heights GetValue gives at (x, z), (x + 1, z) or (x, z + 1) (`alongX`), and (x + 1, z + 1): in a
    // single-tier file the neighbours inside the same block are read without a second lookup. `words`, when
    // given, receives GetLightmapWords of (x, z) from the same lookup.
    void GetValues(FoliageMagic& pFoliage, std::int32_t nTier, std::int32_t x, std::int32_t z, bool alongX,
                   float (&out)[3], std::array<std::uint32_t, 2>* words = nullptr);
    std::uint32_t GetLightmapData(FoliageMagic& pFoliage, std::int32_t nTier, std::int32_t x, std::int32_t z);
    std::uint32_t GetLightmapShadowMask(FoliageMagic& pFoliage, std::int32_t nTier, std::int32_t x, std::int32_t z);
    // {GetLightmapData, GetLightmapShadowMask} of one point, looked up once.
    std::array<std::uint32_t, 2> GetLightmapWords(FoliageMagic& pFoliage, std::int32_t nTier, std::int32_t x,
                                                  std::int32_t z);
    float GetScale(std::int32_t layer, std::int32_t x, std::int32_t z) const;
    bool IsValidData() const { return m_Open; }
    void CloseFile();
    void Destory(FoliageMagic& pFoliage);

    std::int32_t m_BlockCount = 0;
    std::int32_t m_HeightGranularity = 0;
    std::int32_t m_DetailGranularity = 0;
    std::int32_t m_LastPatchX = -1;
    std::int32_t m_LastPatchZ = -1;
    std::int32_t m_HeightBeginPos = 0, m_DetialBeginPos = 0, m_MaxOffsetLen = 0, m_MaxHeightLen = 0, m_MaxViewLen = 0;
    std::set<std::int32_t> m_HeightShowList;
    // The wanted blocks, ascending; capacity for every block is kept from the opening on, so a streaming step
    // allocates nothing.
    std::vector<std::int32_t> m_DetialShowList;
    bool IsShown(std::int32_t index) const {
        return std::binary_search(m_DetialShowList.begin(), m_DetialShowList.end(), index);
    }
    std::vector<std::unique_ptr<BlockBasicsData>> m_BasicsArray;
    std::vector<std::unique_ptr<BlockDetailData>> m_DetialArray;
    std::string m_FileName;

    bool IsBadBlock(std::int32_t index) const { return m_BadBlocks.contains(index); }

private:
    enum class Lookup { Height, Lightmap, ShadowMask };
    // The sample index of (nTier, x, z) in its resident basics block, or nullptr (no data).
    const BlockBasicsData* Sample(FoliageMagic& pFoliage, std::int32_t nTier, std::int32_t x, std::int32_t z,
                                  std::size_t& sample);
    bool ReadHeader();
    bool ReadBasics(std::int32_t index, BlockBasicsData& data, std::string& why);
    bool ReadDetail(std::int32_t index, BlockDetailData& data, std::string& why);
    // Whether the `bytes` bytes at `pos` lie within the file.
    bool InFile(std::int64_t pos, std::uint64_t bytes) const {
        return pos >= 0 && pos <= m_FileSize && bytes <= static_cast<std::uint64_t>(m_FileSize - pos);
    }
    bool ReadAt(std::int64_t pos, void* dst, std::size_t bytes);
    // The `bytes` bytes at `pos` in the file, or nullptr when they lie past its end.
    const std::uint8_t* BytesAt(std::int64_t pos, std::int64_t bytes) const;
    // The `count` values of T at `pos`: `in` points at them in the file's bytes where they lie aligned for T, else
    // they are copied into `copy` and `in` is null. False when they lie past the end of the file.
    template <typename T> bool ArrayAt(std::int64_t pos, std::size_t count, std::vector<T>& copy, const T*& in);
    void MarkBad(std::int32_t index, const std::string& kind, const std::string& why);

    // The file's bytes: the data file mapped, or the component's bytes held here. Blocks and the patches that
    // read them in place point into them, so they stay until Destory.
    Platform::MappedFile m_Mapped;
    std::vector<std::uint8_t> m_Bytes;
    std::span<const std::uint8_t> m_File;
    bool m_Open = false;
    std::int64_t m_FileSize = 0;
    std::set<std::int32_t> m_BadBlocks;
    std::vector<std::int32_t> m_Wanted; // scratch of UpdateBlock
    std::mutex filelock;
};

} // namespace Foliage
