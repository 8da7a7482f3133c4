/*
 * Serves baked grass data from one file, block by block, as heights, lightmap words, scales and
 * patch layer counts. OpenDataFile gets the bytes and sizes the block grid; then UpdateBlock keeps
 * the blocks around a position loaded, while Sample loads a missing one on demand. Block records
 * come from two locked pools keyed by buffer sizes and return there when a block leaves. Records
 * and the patches built from them can point straight into the file's bytes, so patches let go
 * first, then records, and the file closes last.
 */
#include "foliage/grass/FoliageData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "foliage/InstancedTick.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/FoliagePatch.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "platform/io/FileSystem.h"
#include "platform/io/IOException.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Foliage {

// Words are read as they lie in the file: the file is little-endian, and so is every target this runs on.
static_assert(std::endian::native == std::endian::little);

namespace {

using Key = std::pair<std::int32_t, std::int32_t>;

// Spare records grouped by the two sizes they were built with, so whatever is taken from a queue
// already has buffers of the requested size. The lock covers the map and its queues, not a record
// that has been handed out.
template <typename T> struct Pool {
    std::mutex lock;
    // Last in, first out: records of one key are alike, and a vector keeps its capacity, so a warm pool's take
    // and give allocate nothing.
    std::map<Key, std::vector<std::unique_ptr<T>>> queues;
};
Pool<BlockBasicsData>& BasicsPool() {
    static Pool<BlockBasicsData> pool;
    return pool;
}
Pool<BlockDetailData>& DetailPool() {
    static Pool<BlockDetailData> pool;
    return pool;
}

// Looking the key up with operator[] creates its queue even when nothing is spare. That empty
// queue is what later lets Give keep the record. A reused record still carries its last block's
// contents, so the caller has to fill it before reading it.
template <typename T, typename... Sizes> std::unique_ptr<T> Take(Pool<T>& pool, Key key) {
    std::lock_guard guard(pool.lock);
    auto& queue = pool.queues[key];
    if (queue.empty())
        return std::make_unique<T>(key.first, key.second);
    auto data = std::move(queue.back());
    queue.pop_back();
    return data;
}

// Takes ownership in every case. A record whose key has no queue, as after Destory cleared the
// map, is not pooled but destroyed when `data` goes out of scope. Null is ignored.
template <typename T> void Give(Pool<T>& pool, std::unique_ptr<T> data) {
    if (!data)
        return;
    std::lock_guard guard(pool.lock);
    auto it = pool.queues.find(data->GetKey());
    if (it != pool.queues.end())
        it->second.push_back(std::move(data));
}

// Turns a signed count into a size, with negatives becoming 0 rather than a huge unsigned value.
std::size_t Size(std::int32_t n) {
    return static_cast<std::size_t>(std::max(n, 0));
}

// Per-chunk inner loops of a fixed length: the compiler turns them into vector code whole, with no scalar
// remainder inside, which the plain loops over a block's cells did not get.
constexpr std::size_t kChunk = 16;

// Whether some offset falls below the one before it.
bool AnyFalls(const std::uint32_t* offsets, std::size_t count) {
    std::uint32_t falls = 0;
    // Starts at 1 because each offset is compared with the one before it; 0, 2, 1 is reported for
    // its last pair. With zero or one offset neither loop runs and the answer is false.
    std::size_t c = 1;
    for (; c + kChunk <= count; c += kChunk) {
        std::uint32_t part = 0;
        for (std::size_t k = 0; k < kChunk; ++k)
            part |= static_cast<std::uint32_t>(offsets[c + k] < offsets[c + k - 1]);
        falls |= part;
    }
    for (; c < count; ++c)
        falls |= static_cast<std::uint32_t>(offsets[c] < offsets[c - 1]);
    return falls != 0;
}

// The OR of `count` layer words.
std::uint32_t OrOfBits(const std::uint32_t* bits, std::size_t count) {
    std::uint32_t all = 0;
    std::size_t i = 0;
    for (; i + kChunk <= count; i += kChunk) {
        std::uint32_t part = 0;
        for (std::size_t k = 0; k < kChunk; ++k)
            part |= bits[i + k];
        all |= part;
    }
    for (; i < count; ++i)
        all |= bits[i];
    return all;
}

// The tick's shutdown drains these pools (a binding of code below this layer, set once, never reset).
[[maybe_unused]] const bool kShutdownInstalled = (InstancedTick::DataShutdown = &FoliageDataFactory::Destory, true);
// The pools are process-wide: a fresh process starts with none spare.
[[maybe_unused]] const bool kResetRegistered = Platform::ProcessReset::Register(
    Platform::ProcessReset::Layer::Engine, "Foliage.FoliageDataFactory", [] { FoliageDataFactory::Destory(); });

} // namespace

BlockBasicsData::BlockBasicsData(std::int32_t offsetSize, std::int32_t heightSize) : key(offsetSize, heightSize) {}

// The values are read where they lie in the file's bytes: the record holds nothing of its own to let go of.
void BlockBasicsData::Free() {}

// dataSize is the side of a square block, so 64 gives 4096 cells. viewSize is the most entries a
// block of the file may have, not what this one holds; ReadDetail sets the real lengths.
BlockDetailData::BlockDetailData(std::int32_t dataSize, std::int32_t viewSize)
    : m_BitLayer(Size(dataSize) * Size(dataSize)), m_DataOffset(Size(dataSize) * Size(dataSize)),
      m_ViewDatas(Size(viewSize)), m_Scale(Size(viewSize)), key(dataSize, viewSize) {}

// Leaves the arrays with no elements while `key` still names the old sizes. A record emptied this
// way must not return to a pool: ReadDetail takes its cell count from m_BitLayer and ArrayAt
// refuses counts above the array's size.
void BlockDetailData::Free() {
    m_BitLayer = {};
    m_DataOffset = {};
    m_ViewDatas = {};
    m_Scale = {};
}

// The qualified name reaches the free function instead of calling this member again. It is given
// the length actually loaded, since the buffer may be longer and hold leftovers of an earlier
// block.
std::uint32_t BlockDetailData::CellEnd(std::int32_t index) const {
    return Foliage::CellEnd(DataOffset(), static_cast<std::size_t>(index), m_DataOffset.size(),
                            static_cast<std::uint32_t>(m_ViewDataRealLen));
}

// A cell stores one entry for each set layer bit, lowest layer first, so a layer's entry is the
// cell's offset plus the number of set bits below it. With bits 0b10110 and offset 10, layer 4 has
// two lower bits set and reads entry 12. A layer that is absent or out of range gives 0.
float BlockDetailData::GetScaleData(std::int32_t layer, std::int32_t index) const {
    if (layer < 0 || layer > 31 || index < 0 || static_cast<std::size_t>(index) >= m_BitLayer.size())
        return 0;
    const std::uint32_t bits = BitLayer()[static_cast<std::size_t>(index)];
    if ((bits & (1u << layer)) == 0)
        return 0;
    const std::uint64_t at = static_cast<std::uint64_t>(DataOffset()[static_cast<std::size_t>(index)]) +
                             static_cast<std::uint64_t>(std::popcount(bits & ((1u << layer) - 1)));
    // The cell's mask may name more layers than it has entries; without the first test such a
    // layer would read the next cell's scale.
    if (at >= CellEnd(index) || at >= static_cast<std::uint64_t>(m_ScaleLen))
        return 0;
    return static_cast<float>(Scale()[at]) / DataFormat::kScaleScale;
}

std::unique_ptr<BlockBasicsData> FoliageDataFactory::GetBasicsData(std::int32_t offsetSize, std::int32_t heightSize) {
    return Take(BasicsPool(), {offsetSize, heightSize});
}
std::unique_ptr<BlockDetailData> FoliageDataFactory::GetDetailData(std::int32_t dataSize, std::int32_t viewSize) {
    return Take(DetailPool(), {dataSize, viewSize});
}
void FoliageDataFactory::FreeBasicsData(std::unique_ptr<BlockBasicsData> data) {
    Give(BasicsPool(), std::move(data));
}
void FoliageDataFactory::FreeDetialData(std::unique_ptr<BlockDetailData> data) {
    Give(DetailPool(), std::move(data));
}

// Empties both pools and forgets their keys. Records in use at that moment are untouched, and when
// given back they are destroyed unless a later Take has made their key again.
void FoliageDataFactory::Destory() {
    auto drain = [](auto& pool) {
        std::lock_guard guard(pool.lock);
        for (auto& [key, queue] : pool.queues)
            for (auto& data : queue)
                data->Free();
        pool.queues.clear();
    };
    // One pool after the other, so the two locks are never held together.
    drain(BasicsPool());
    drain(DetailPool());
}

// Counts records waiting in the pools, not those held by a FoliageData. The pools are locked in
// turn, so the sum is not one instant's picture when other threads take or give in between.
std::size_t FoliageDataFactory::SpareCount() {
    std::size_t count = 0;
    auto add = [&](auto& pool) {
        std::lock_guard guard(pool.lock);
        for (auto& [key, queue] : pool.queues)
            count += queue.size();
    };
    add(BasicsPool());
    add(DetailPool());
    return count;
}

// For each pool, logs the number of distinct keys and then one line per queue with its length. The
// detail pool uses the same label for both, so only the order tells them apart.
void FoliageDataFactory::PrintInfo() {
    auto print = [](auto& pool, const char* keys, const char* each) {
        std::lock_guard guard(pool.lock);
        Platform::Log::Info(keys + std::to_string(pool.queues.size()));
        for (auto& [key, queue] : pool.queues)
            Platform::Log::Info(each + std::to_string(queue.size()));
    };
    print(BasicsPool(), "高度数据 -->", "高度数据XXXX -->");
    print(DetailPool(), "草 -->", "草 -->");
}

FoliageData::FoliageData() = default;
// Gives the records back but has no FoliageMagic to reach the patches with; taking the grass out
// of those is the job of Destory.
FoliageData::~FoliageData() {
    for (auto& data : m_BasicsArray)
        FoliageDataFactory::FreeBasicsData(std::move(data));
    for (auto& data : m_DetialArray)
        FoliageDataFactory::FreeDetialData(std::move(data));
}

// Copies instead of casting the pointer, so `pos` needs no alignment. The zero-byte case skips
// memcpy, as an empty view may have a null data pointer.
bool FoliageData::ReadAt(std::int64_t pos, void* dst, std::size_t bytes) {
    if (!InFile(pos, bytes))
        return false;
    if (bytes != 0)
        std::memcpy(dst, m_File.data() + pos, bytes);
    return true;
}

// The pointer aims into the file's bytes and is good only until CloseFile. A negative length is
// refused before the cast, which would turn it into a huge unsigned one.
const std::uint8_t* FoliageData::BytesAt(std::int64_t pos, std::int64_t bytes) const {
    if (bytes < 0 || !InFile(pos, static_cast<std::uint64_t>(bytes)))
        return nullptr;
    return m_File.data() + pos;
}

// Finds an array in the file without copying where its address suits T, and otherwise copies it.
// On success a non-null `in` means it is read in place; a null one means `copy` holds it, or that
// the count was zero. A four-byte type at an address divisible by 4 stays in place, one two bytes
// further is copied, and single bytes are never copied.
template <typename T>
bool FoliageData::ArrayAt(std::int64_t pos, std::size_t count, std::vector<T>& copy, const T*& in) {
    in = nullptr;
    // The copy's size bounds the count first, so the byte count cannot overflow.
    if (count > copy.size() || !InFile(pos, static_cast<std::uint64_t>(count) * sizeof(T)))
        return false;
    const std::uint8_t* at = m_File.data() + pos;
    if (count != 0 && reinterpret_cast<std::uintptr_t>(at) % alignof(T) == 0)
        in = reinterpret_cast<const T*>(at);
    else if (count != 0)
        std::memcpy(copy.data(), at, count * sizeof(T));
    return true;
}

// Does nothing when a file is already open. If there is no data or it cannot be read, m_Open stays
// false, so reads find nothing and a later call tries again.
void FoliageData::OpenDataFile(FoliageMagic& pFoliage) {
    if (m_Open)
        return;
    if (pFoliage.m_FileMode) {
        try {
            const std::string path =
                Vorex::Core::FileSystem::VirtualPath::Resolve(pFoliage.m_DataRoot, pFoliage.m_LoadPath);
            // A failed mapping does not yet mean a missing file, so existence is checked before
            // falling back to reading it whole. Either way m_File ends up covering the bytes, and
            // the readers need not know which source is behind it.
            if (m_Mapped.Open(path)) {
                m_File = m_Mapped.Bytes();
            } else {
                if (!Platform::FileSystem::Exists(path))
                    return; // no baked data
                // Not mappable (no address room, or the handler's table is full): the bytes are held instead.
                m_Bytes = Platform::FileSystem::ReadAllBytes(path);
                m_File = m_Bytes;
            }
            m_FileName = pFoliage.m_LoadPath;
        } catch (const Vorex::Core::FileSystem::VirtualPathRefused& e) {
            Platform::Log::Error(std::string("foliage data file refused: ") + e.what());
            return;
        } catch (const Platform::IOException&) {
            return; // unreadable: no baked data
        }
    } else if (!pFoliage.m_FileBytes.empty()) {
        m_Bytes = pFoliage.m_FileBytes;
        m_File = m_Bytes;
        m_FileName = pFoliage.m_LoadPath.empty() ? "<bytes>" : pFoliage.m_LoadPath;
    } else {
        return;
    }
    m_Open = true;
    m_FileSize = static_cast<std::int64_t>(m_File.size());

    // Blocks along one side of the area. A resolution of 512 with a granularity of 64 gives 8; the
    // inner max avoids a division by zero and the outer one keeps at least one block. Data given
    // as bytes is a single block.
    const std::int32_t B =
        pFoliage.m_FileMode ? std::max(1, pFoliage.m_Resolution / std::max(1, pFoliage.m_DataGranularity)) : 1;
    m_BlockCount = B;
    // Rounds up, so that B blocks cover every height sample: 513 samples over 8 blocks give 512 /
    // 8 + 1 = 65 a side.
    m_HeightGranularity = (pFoliage.m_HeightmapResolution - 1) / B + 1;
    m_DetailGranularity = pFoliage.m_Resolution / B;
    m_BasicsArray.clear();
    m_DetialArray.clear();
    m_BasicsArray.resize(Size(B) * Size(B));
    m_DetialArray.resize(Size(B) * Size(B));
    m_DetialShowList.clear();
    // UpdateBlock swaps this list with m_Wanted, so both get room for every block and refilling
    // them does not allocate.
    m_DetialShowList.reserve(Size(B) * Size(B));
    m_Wanted.reserve(Size(B) * Size(B));
    m_BadBlocks.clear();
    // ReadHeader needs m_Open's file size and the block count set above. On failure the file is
    // closed again and the slot arrays emptied, which leaves nothing for LoadBlock to index.
    if (!ReadHeader()) {
        CloseFile();
        m_BasicsArray.clear();
        m_DetialArray.clear();
    }
}

// The header is five 32-bit integers: where the two index tables begin, then the largest tier,
// height and view counts of any block. The tables have one entry per block, so m_BlockCount must
// be set before this runs.
bool FoliageData::ReadHeader() {
    std::int32_t header[5];
    auto bad = [&](const std::string& why) {
        Platform::Log::Error("foliage data file " + m_FileName + ": " + why + "; no grass is read from it");
        return false;
    };
    if (!ReadAt(0, header, sizeof header))
        return bad("shorter than its header");
    m_HeightBeginPos = header[0];
    m_DetialBeginPos = header[1];
    m_MaxOffsetLen = header[2];
    m_MaxHeightLen = header[3];
    m_MaxViewLen = header[4];
    // Worked out in 64 bits, because a large block count squared would overflow 32 bits and let a
    // bad table position through the check.
    const std::int64_t tableBytes = static_cast<std::int64_t>(DataFormat::kEntrySize) * m_BlockCount * m_BlockCount;
    for (std::int32_t begin : {m_HeightBeginPos, m_DetialBeginPos})
        if (begin < 0 || begin + tableBytes > m_FileSize)
            return bad("index table outside the file");
    // A block's buffers take the maxima; no block can need more than the file holds.
    if (m_MaxOffsetLen < 0 || m_MaxHeightLen < 0 || m_MaxViewLen < 0 ||
        static_cast<std::int64_t>(m_MaxOffsetLen) * 4 > m_FileSize ||
        static_cast<std::int64_t>(m_MaxHeightLen) * 10 > m_FileSize ||
        static_cast<std::int64_t>(m_MaxViewLen) * 3 > m_FileSize)
        return bad("block maxima beyond the file");
    return true;
}

// The insert succeeds only the first time, which keeps the log to one line per block. LoadBlock
// then turns the block away without reading it until OpenDataFile clears the set.
void FoliageData::MarkBad(std::int32_t index, const std::string& kind, const std::string& why) {
    if (m_BadBlocks.insert(index).second)
        Platform::Log::Error("foliage data file " + m_FileName + ": " + kind + " block " + std::to_string(index) + " " +
                             why + "; it reads as no data");
}

// Points the record at its payload, laid out as T tier words of 4 bytes, H heights of 2, H
// lightmap words of 4 and H shadow words of 4. With T = 4 and H = 6 that is 76 bytes, with heights
// at 16, lightmap at 28 and shadow at 52. Nothing is copied, so the record must not outlive the
// open file.
bool FoliageData::ReadBasics(std::int32_t index, BlockBasicsData& data, std::string& why) {
    std::int32_t entry[3];
    if (!ReadAt(m_HeightBeginPos + static_cast<std::int64_t>(DataFormat::kEntrySize) * index, entry, sizeof entry))
        return why = "index entry unreadable", false;
    const auto [pos, T, H] = entry;
    const bool tiers = data.key.first > 0; // records of a multi-tier file
    if (T < 0 || (tiers && T > m_MaxOffsetLen) || H < 0 || H > m_MaxHeightLen)
        return why = "counts above the file's maxima", false;
    // In a single-tier file T takes no space and is ignored apart from the sign check; the heights
    // start right at `pos`.
    const std::int64_t tierBytes = tiers ? static_cast<std::int64_t>(T) * 4 : 0;
    const std::uint8_t* const payload = BytesAt(pos, tierBytes + static_cast<std::int64_t>(H) * 10);
    if (!payload)
        return why = "payload past the end of the file", false;
    data.m_InTierOffset = payload;
    data.m_InHeights = payload + tierBytes;
    data.m_InLightmapData = data.m_InHeights + Size(H) * 2;
    data.m_InShadowMask = data.m_InLightmapData + Size(H) * 4;
    if (tiers) {
        // Above its low six bits a tier word holds the index of its first sample, and each tier
        // bit set takes one sample from there. A word of (10 << 6) | 0b101 uses samples 10 and 11,
        // so H must be at least 12.
        for (std::int32_t i = 0; i < T; ++i) {
            const std::uint32_t word = data.TierWord(Size(i));
            if ((word >> 6) + static_cast<std::uint64_t>(std::popcount(word & DataFormat::kTierMask)) >
                static_cast<std::uint64_t>(H))
                return why = "tier offset past its heights", false;
        }
    }
    data.m_TierLen = tiers ? T : 0;
    data.m_HeightLen = H;
    return true;
}

// The payload is a layer word per cell, an offset per cell, V count bytes and then S scales. Four
// cells put the offsets 16 bytes in, the counts at 32 and the scales at 32 + V. The lengths are
// stored only once all four arrays were found inside the file.
bool FoliageData::ReadDetail(std::int32_t index, BlockDetailData& data, std::string& why) {
    std::int32_t entry[3];
    if (!ReadAt(m_DetialBeginPos + static_cast<std::int64_t>(DataFormat::kEntrySize) * index, entry, sizeof entry))
        return why = "index entry unreadable", false;
    const auto [pos, V, S] = entry;
    if (V < 0 || V > m_MaxViewLen || S < 0 || S > m_MaxViewLen)
        return why = "counts above the file's maxima", false;
    // The cell count comes from the record's own buffers, sized from the detail granularity; the
    // index entry does not carry it.
    const std::size_t cells = data.m_BitLayer.size();
    const std::int64_t at = pos, words = static_cast<std::int64_t>(cells) * 4;
    if (!ArrayAt(at, cells, data.m_BitLayer, data.m_InBitLayer) ||
        !ArrayAt(at + words, cells, data.m_DataOffset, data.m_InDataOffset) ||
        !ArrayAt(at + 2 * words, Size(V), data.m_ViewDatas, data.m_InViewDatas) ||
        !ArrayAt(at + 2 * words + V, Size(S), data.m_Scale, data.m_InScale))
        return why = "payload past the end of the file", false;
    data.m_ViewDataRealLen = V;
    data.m_ScaleLen = S;
    // Offsets rise and stay within V and S: rising offsets stay within them when the last one does. Checked for
    // the whole block without a branch a cell, and only a bad block walked again for the cell to name.
    const std::uint32_t* const offsets = data.DataOffset();
    // The limit itself is allowed as an offset: it is where a cell without entries at the end of
    // the block points. With V = 10 and S = 12, offset 10 passes and 11 does not.
    const auto limit = static_cast<std::uint32_t>(std::min(V, S));
    if (cells > 0 && (offsets[cells - 1] > limit || AnyFalls(offsets, cells)))
        for (std::size_t c = 0; c < cells; ++c)
            if (offsets[c] > limit || (c > 0 && offsets[c] < offsets[c - 1]))
                return why = "cell " + std::to_string(c) + " range outside its counts", false;
    // Counts and scales share one entry index, so each count needs a scale beside it. Extra scales
    // do no harm; V = 10 with S = 8 is refused.
    if (static_cast<std::uint32_t>(V) > static_cast<std::uint32_t>(S) && cells > 0)
        return why = "fewer scales than counts", false;
    return true;
}

// Returns true when the block's basics are in place, whether read now or earlier. It takes
// filelock itself, and its callers here do not hold it. Detail is read for prefabs only, and
// before the basics, so a failure of the basics has to undo the detail.
bool FoliageData::LoadBlock(FoliageMagic& pFoliage, std::int32_t index) {
    std::unique_lock guard(filelock);
    if (!m_Open || index < 0 || static_cast<std::size_t>(index) >= m_BasicsArray.size())
        return false;
    if (m_BadBlocks.contains(index))
        return false;
    std::string why;
    auto& detailSlot = m_DetialArray[Size(index)];
    if (pFoliage.m_IsPrefab && !detailSlot) {
        // Both pools are asked with the file's maxima instead of this block's counts. All blocks
        // of a file then share one key, and a record freed by one block fits the next.
        auto data = FoliageDataFactory::GetDetailData(m_DetailGranularity, m_MaxViewLen);
        if (!ReadDetail(index, *data, why)) {
            FoliageDataFactory::FreeDetialData(std::move(data));
            MarkBad(index, "detail", why);
            return false;
        }
        // The record goes into its slot before the patches are filled, because they may keep
        // pointers to its arrays. Moving the unique_ptr leaves the record at the same address.
        detailSlot = std::move(data);
        if (detailSlot->m_ViewDataRealLen > 0)
            pFoliage.SetFoliageBlockData(index, *detailSlot, m_BlockCount, m_DetailGranularity);
    }
    auto& basicsSlot = m_BasicsArray[Size(index)];
    if (!basicsSlot) {
        auto data = FoliageDataFactory::GetBasicsData(m_MaxOffsetLen, m_MaxHeightLen);
        if (!ReadBasics(index, *data, why)) {
            FoliageDataFactory::FreeBasicsData(std::move(data));
            // The grass this block's detail put into the patches goes with it.
            if (detailSlot) {
                // Comes before the record returns to the pool, where another block could take and
                // overwrite arrays these patches still read.
                pFoliage.FreeBlockArea(index, m_BlockCount, m_DetailGranularity);
                FoliageDataFactory::FreeDetialData(std::move(detailSlot));
            }
            MarkBad(index, "basics", why);
            return false;
        }
        basicsSlot = std::move(data);
    }
    return true;
}

// Undoes LoadBlock for one block; one that is not loaded is simply passed over. Moving a record
// out leaves its slot null, which is how the other methods see that the block is gone. The show
// list is left to the caller.
void FoliageData::RemoveBlock(FoliageMagic& pFoliage, std::int32_t index) {
    std::lock_guard guard(filelock);
    if (index < 0 || static_cast<std::size_t>(index) >= m_BasicsArray.size())
        return;
    auto& detailSlot = m_DetialArray[Size(index)];
    if (pFoliage.m_IsPrefab && detailSlot) {
        pFoliage.FreeBlockArea(index, m_BlockCount, m_DetailGranularity);
        FoliageDataFactory::FreeDetialData(std::move(detailSlot));
    }
    if (auto& basicsSlot = m_BasicsArray[Size(index)])
        FoliageDataFactory::FreeBasicsData(std::move(basicsSlot));
}

// Turns a world position into fractions of the foliage area. The offset has two components, so its
// y goes with world z.
void FoliageData::Update(FoliageMagic& pFoliage, float positionX, float positionZ) {
    UpdateBlock(pFoliage, (positionX - pFoliage.m_FoliageOffset.x) / pFoliage.m_FoliageSize.x,
                (positionZ - pFoliage.m_FoliageOffset.y) / pFoliage.m_FoliageSize.z);
}

// Loads the square of blocks around the position and drops the rest, but only when the position
// has entered another block. Blocks that Sample loaded in the meantime stay until then.
void FoliageData::UpdateBlock(FoliageMagic& pFoliage, float xScale, float zScale) {
    const std::int32_t B = m_BlockCount;
    if (B < 1 || !std::isfinite(xScale) || !std::isfinite(zScale))
        return;
    // Floor keeps positions just outside the area apart from block 0: with 8 blocks, -0.1 becomes
    // -1, where truncation would give 0. The clamp keeps the value within what the integer cast
    // can hold.
    const auto cell = [B](float scale) {
        return static_cast<std::int32_t>(std::clamp(std::floor(static_cast<double>(B) * scale), -1e6, 1e6));
    };
    const std::int32_t bx = cell(xScale), bz = cell(zScale);
    if (bx == m_LastPatchX && bz == m_LastPatchZ)
        return;
    m_LastPatchX = bx;
    m_LastPatchZ = bz;
    // Radius in blocks, plus one since the position can lie anywhere in its own block. A distance
    // of 150 over blocks 128 wide gives 1 + 1 = 2, so up to 5 by 5 blocks.
    const std::int32_t r =
        static_cast<std::int32_t>(std::trunc(pFoliage.m_LODDistance.z / (pFoliage.m_FoliageSize.x / B))) + 1;
    m_Wanted.clear();
    for (std::int32_t z = std::max(0, bz - r); z <= std::min(B - 1, bz + r); ++z)
        for (std::int32_t x = std::max(0, bx - r); x <= std::min(B - 1, bx + r); ++x)
            m_Wanted.push_back(x + z * B); // ascending
    // Removing before loading puts the old records into the pools, where the loads below can pick
    // them up. The binary search relies on m_Wanted being ascending.
    for (std::int32_t index : m_DetialShowList)
        if (!std::binary_search(m_Wanted.begin(), m_Wanted.end(), index))
            RemoveBlock(pFoliage, index);
    m_DetialShowList.swap(m_Wanted);
    // Runs over the blocks that stayed as well; LoadBlock finds their slots filled and leaves them
    // alone.
    for (std::int32_t index : m_DetialShowList)
        LoadBlock(pFoliage, index);
}

// Finds the record and sample index for a height position, loading the block if needed. Positions
// beyond the edge take the nearest edge sample. With 65 samples a side and 8 blocks, (130, 3) lies
// in block 2 at local index 0 + 65 * 3 = 195. Null means no data; a pointer is good until its
// block is removed.
const BlockBasicsData* FoliageData::Sample(FoliageMagic& pFoliage, std::int32_t nTier, std::int32_t x, std::int32_t z,
                                           std::size_t& sample) {
    if (!m_Open || m_HeightGranularity < 1 || pFoliage.m_HeightmapResolution < 1)
        return nullptr;
    x = std::clamp(x, 0, pFoliage.m_HeightmapResolution - 1);
    z = std::clamp(z, 0, pFoliage.m_HeightmapResolution - 1);
    const std::int32_t HG = m_HeightGranularity;
    const std::int32_t index = x / HG + (z / HG) * m_BlockCount;
    const auto local = static_cast<std::size_t>(x % HG + HG * (z % HG));
    if (index < 0 || static_cast<std::size_t>(index) >= m_BasicsArray.size())
        return nullptr;
    if (!m_BasicsArray[Size(index)]) {
        // A block loaded on demand joins the show list, or UpdateBlock would never release it. It
        // is inserted in order to keep the list ascending, and the check avoids a second entry
        // when an earlier load failed.
        if (!IsShown(index))
            m_DetialShowList.insert(std::lower_bound(m_DetialShowList.begin(), m_DetialShowList.end(), index), index);
        if (!LoadBlock(pFoliage, index))
            return nullptr;
    }
    const BlockBasicsData* data = m_BasicsArray[Size(index)].get();
    // A file without tier words stores one sample per position, so the local index is used
    // directly and nTier has no effect.
    if (m_MaxOffsetLen == 0) {
        if (local >= Size(data->m_HeightLen))
            return nullptr;
        sample = local;
        return data;
    }
    if (nTier < 0 || nTier > 5 || local >= Size(data->m_TierLen))
        return nullptr;
    const std::uint32_t word = data->TierWord(local);
    if ((word & (1u << nTier)) == 0)
        return nullptr;
    // The sample follows those of the lower tiers present here. For the word (10 << 6) | 0b101,
    // tier 2 has one lower tier set and reads sample 11, while tier 1 was already turned away as
    // absent.
    sample = (word >> 6) + static_cast<std::size_t>(std::popcount(word & DataFormat::kTierMask & ((1u << nTier) - 1)));
    return sample < Size(data->m_HeightLen) ? data : nullptr;
}

// Scales the stored integer by the area's height. No data reads as 0, which a caller cannot tell
// from a real height of 0.
float FoliageData::GetValue(FoliageMagic& pFoliage, std::int32_t nTier, std::int32_t x, std::int32_t z) {
    std::size_t sample = 0;
    const BlockBasicsData* data = Sample(pFoliage, nTier, x, z, sample);
    return data ? static_cast<float>(data->Height(sample)) * pFoliage.m_FoliageSize.y / DataFormat::kHeightScale : 0.0f;
}

// Gives the heights of three corners of one cell: (x, z), then its neighbour along x or z, then
// the opposite corner (x + 1, z + 1). If `words` is given, it receives the lightmap words of (x,
// z). Both paths give the same values; the fast one does a single block lookup.
void FoliageData::GetValues(FoliageMagic& pFoliage, std::int32_t nTier, std::int32_t x, std::int32_t z, bool alongX,
                            float (&out)[3], std::array<std::uint32_t, 2>* words) {
    const std::int32_t HG = m_HeightGranularity, last = pFoliage.m_HeightmapResolution - 1;
    std::size_t sample = 0;
    const BlockBasicsData* data = nullptr;
    // The fast path: one tier, every point inside the area and inside the block of (x, z).
    if (m_MaxOffsetLen == 0 && HG > 1 && x >= 0 && z >= 0 && x < last && z < last && (x + 1) % HG != 0 &&
        (z + 1) % HG != 0)
        data = Sample(pFoliage, nTier, x, z, sample);
    const std::size_t row = static_cast<std::size_t>(HG);
    // The opposite corner has the highest index of the three, so this one test covers them all.
    // With 65 samples a side, x = 64 never gets a record above, since x + 1 belongs to the next
    // block.
    if (!data || sample + row + 1 >= Size(data->m_HeightLen)) {
        out[0] = GetValue(pFoliage, nTier, x, z);
        out[1] = alongX ? GetValue(pFoliage, nTier, x + 1, z) : GetValue(pFoliage, nTier, x, z + 1);
        out[2] = GetValue(pFoliage, nTier, x + 1, z + 1);
        if (words)
            *words = GetLightmapWords(pFoliage, nTier, x, z);
        return;
    }
    if (words)
        *words = {data->Lightmap(sample), data->Shadow(sample)};
    const std::uint8_t* const heights = data->m_InHeights;
    const auto height = [&](std::size_t at) {
        return static_cast<float>(LoadValue<std::int16_t>(heights, at)) * pFoliage.m_FoliageSize.y /
               DataFormat::kHeightScale;
    };
    out[0] = height(sample);
    out[1] = height(alongX ? sample + 1 : sample + row);
    out[2] = height(sample + row + 1);
}

std::uint32_t FoliageData::GetLightmapData(FoliageMagic& pFoliage, std::int32_t nTier, std::int32_t x, std::int32_t z) {
    std::size_t sample = 0;
    const BlockBasicsData* data = Sample(pFoliage, nTier, x, z, sample);
    return data ? data->Lightmap(sample) : DataFormat::kNoWord;
}

std::uint32_t FoliageData::GetLightmapShadowMask(FoliageMagic& pFoliage, std::int32_t nTier, std::int32_t x,
                                                 std::int32_t z) {
    std::size_t sample = 0;
    const BlockBasicsData* data = Sample(pFoliage, nTier, x, z, sample);
    return data ? data->Shadow(sample) : DataFormat::kNoWord;
}

// Gets both words from one lookup, where calling the two getters above would search for the sample
// twice. Without data both are kNoWord.
std::array<std::uint32_t, 2> FoliageData::GetLightmapWords(FoliageMagic& pFoliage, std::int32_t nTier, std::int32_t x,
                                                           std::int32_t z) {
    std::size_t sample = 0;
    const BlockBasicsData* data = Sample(pFoliage, nTier, x, z, sample);
    return data ? std::array<std::uint32_t, 2>{data->Lightmap(sample), data->Shadow(sample)}
                : std::array<std::uint32_t, 2>{DataFormat::kNoWord, DataFormat::kNoWord};
}

// Unlike Sample, this neither clamps the position nor loads a block: outside the area, or where no
// detail is loaded, the scale is 0.
float FoliageData::GetScale(std::int32_t layer, std::int32_t x, std::int32_t z) const {
    const std::int32_t D = m_DetailGranularity;
    if (D < 1 || x < 0 || z < 0)
        return 0;
    const std::int32_t index = x / D + (z / D) * m_BlockCount;
    // x and z are tested separately because the combined index could still look valid. With 8
    // blocks of 64 cells, x = 512 and z = 0 would give index 8, the first block of the next row.
    if (x / D >= m_BlockCount || z / D >= m_BlockCount || static_cast<std::size_t>(index) >= m_DetialArray.size())
        return 0;
    const BlockDetailData* data = m_DetialArray[Size(index)].get();
    return data ? data->GetScaleData(layer, x % D + D * (z % D)) : 0;
}

// Drops the view before the mapping and the bytes behind it. It does not touch block records, so
// the caller must already have released those that point into the file.
void FoliageData::CloseFile() {
    m_Open = false;
    m_File = {};
    m_FileSize = 0;
    m_Mapped.Close();
    m_Bytes = {};
}

// Returns every block and closes the file, after which OpenDataFile can open one again. For each
// block the patches are cleared before the record they may read goes to the pool.
void FoliageData::Destory(FoliageMagic& pFoliage) {
    std::lock_guard guard(filelock);
    for (std::size_t i = 0; i < m_DetialArray.size(); ++i)
        if (m_DetialArray[i]) {
            if (pFoliage.m_IsPrefab)
                pFoliage.FreeBlockArea(static_cast<std::int32_t>(i), m_BlockCount, m_DetailGranularity);
            FoliageDataFactory::FreeDetialData(std::move(m_DetialArray[i]));
        }
    for (auto& data : m_BasicsArray)
        FoliageDataFactory::FreeBasicsData(std::move(data));
    m_HeightShowList.clear();
    m_DetialShowList.clear();
    // No block coordinate can equal this value, as UpdateBlock clamps to a million either way, so
    // the next update always runs in full.
    m_LastPatchX = m_LastPatchZ = std::numeric_limits<std::int32_t>::min();
    CloseFile(); // after the blocks and the patches that read its bytes in place
}

} // namespace Foliage

namespace Foliage {

// Hands a freshly loaded block's grass to the patches it overlaps. A patch that lies wholly inside
// the block and does not exist yet only gets a view of the block's arrays; any other has its
// counts copied in. With 64 cells a block and 16 samples a patch, each block covers 4 by 4 whole
// patches and new ones need no copy.
void FoliageMagic::SetFoliageBlockData(std::int32_t blockIndex, const BlockDetailData& detailData,
                                       std::int32_t blockCount, std::int32_t D) {
    const std::int32_t S = m_PatchSamples;
    if (blockCount < 1 || D < 1 || S < 1 || m_PatchCount < 1)
        return;
    // The block's first cell in the whole grid. Index 10 with 8 blocks a row and D = 64 is column
    // 2, row 1, so (128, 64).
    const std::int32_t x0 = blockIndex % blockCount * D, z0 = blockIndex / blockCount * D;
    const std::int32_t area = m_PatchCount * S; // cells past the patches hold nothing
    const std::int32_t x1 = std::min(x0 + D, area), z1 = std::min(z0 + D, area);
    // Patch by patch, each in its own row order: its local layers number by first appearance exactly as a walk
    // over the block's rows would number them, and the patch and its layer table are looked up once, not per cell.
    // The arrays are read through local pointers: each count stored is a byte, which may alias anything, so
    // members read through `detailData` or `patch` would be read again after every store.
    const std::uint32_t* const bitLayer = detailData.BitLayer();
    const std::uint32_t* const dataOffset = detailData.DataOffset();
    const std::uint8_t* const viewDatas = detailData.ViewDatas();
    const std::size_t cellCount = detailData.CellCount();
    const auto viewEnd = static_cast<std::uint32_t>(detailData.m_ViewDataRealLen);
    const std::size_t plane = Size(S) * Size(S);
    for (std::int32_t pz = z0 / S; pz * S < z1; ++pz)
        for (std::int32_t px = x0 / S; px * S < x1; ++px) {
            const std::size_t slot = Size(px) + Size(pz) * Size(m_PatchCount);
            // A patch wholly inside the block and empty so far reads the block in place; only its layer order
            // (by first appearance in its rows) and whether it holds any object are worked out here.
            if (px * S >= x0 && (px + 1) * S <= x1 && pz * S >= z0 && (pz + 1) * S <= z1 && slot < m_Patches.size() &&
                !m_Patches[slot]) {
                // `seen` has a bit for each layer already in `order`, so a layer is added once and
                // 32 places are enough. `any` records grass bits, `objects` a count above zero.
                // Until `objects` is set every cell's counts must be looked at, even when its
                // layers are known.
                std::uint32_t seen = 0;
                std::uint8_t order[32];
                std::size_t layers = 0;
                bool any = false, objects = false;
                for (std::int32_t gz = pz * S; gz < (pz + 1) * S; ++gz) {
                    const std::uint32_t* const row = bitLayer + Size(px * S - x0 + D * (gz - z0));
                    if (objects) { // only a new layer can add anything: a row without one is skipped whole
                        const std::uint32_t rowBits = OrOfBits(row, Size(S));
                        any |= rowBits != 0;
                        if ((rowBits & ~seen) == 0)
                            continue;
                    }
                    for (std::int32_t gx = px * S; gx < (px + 1) * S; ++gx) {
                        const auto c = Size(gx - x0 + D * (gz - z0));
                        const std::uint32_t bits = bitLayer[c];
                        if (bits == 0)
                            continue;
                        any = true;
                        if (objects && (bits & ~seen) == 0)
                            continue; // nothing this cell can add
                        std::uint32_t o = 0;
                        const std::uint32_t n = CellEntries(dataOffset, c, cellCount, viewEnd, o);
                        // Only the bits that have an entry count, as in the copy below.
                        std::uint32_t usable = 0;
                        if ((bits & (bits - 1)) == 0 && n != 0) { // one layer, the common cell
                            usable = bits;
                            objects |= viewDatas[o] != 0;
                        } else {
                            // Walks the bits from the lowest, in step with the entries. With bits
                            // 0b10010 and only one entry, layer 1 is usable and layer 4 is
                            // dropped.
                            for (std::uint32_t b = bits, k = 0; b != 0 && k < n; b &= b - 1, ++k) {
                                usable |= b & (~b + 1);
                                objects |= viewDatas[o + k] != 0;
                            }
                        }
                        // Appends the layers not met before, lowest first: usable 0b1010 with seen
                        // 0b0010 adds layer 3.
                        for (std::uint32_t fresh = usable & ~seen; fresh != 0; fresh &= fresh - 1)
                            order[layers++] = static_cast<std::uint8_t>(std::countr_zero(fresh));
                        seen |= usable;
                    }
                }
                if (!any)
                    continue;
                FoliagePatch* patch = GetPatch(px, pz);
                if (!patch)
                    continue;
                patch->layerIndices.assign(order, order + layers);
                // The view holds pointers, not data, which is why the block's area must be freed
                // before its record. The last two values are the patch's first cell in the block
                // and the step from row to row: patch (1, 1) of block 0, with S = 16 and D = 64,
                // starts at 16 + 64 * 16 = 1040.
                patch->view = {bitLayer,  dataOffset, viewDatas,
                               cellCount, viewEnd,    Size(px * S - x0) + Size(D) * Size(pz * S - z0),
                               Size(D)};
                patch->samples = S;
                // A patch whose counts are all zero is not marked.
                if (objects)
                    patch->dirty = true;
                continue;
            }
            FoliagePatch* patch = nullptr; // taken at its first cell with grass, as before
            std::uint8_t* counts = nullptr;
            bool dirty = false;
            // Maps a block layer to its position in this patch's own layer table, with -1 for one
            // not there yet. It is filled when the patch is taken.
            std::int32_t local[32];
            // The part of the patch that this block covers; a patch across a block border gets the
            // rest from the neighbouring blocks.
            const std::int32_t cz0 = std::max(z0, pz * S), cz1 = std::min(z1, (pz + 1) * S);
            const std::int32_t cx0 = std::max(x0, px * S), cx1 = std::min(x1, (px + 1) * S);
            for (std::int32_t gz = cz0; gz < cz1; ++gz)
                for (std::int32_t gx = cx0; gx < cx1; ++gx) {
                    const auto c = Size(gx - x0 + D * (gz - z0));
                    std::uint32_t bits = bitLayer[c];
                    if (bits == 0)
                        continue;
                    if (!patch) {
                        if (!(patch = WritablePatch(px, pz)))
                            break;
                        // Starts from the layers the patch already has, so grass from another
                        // block keeps its place in the table. If a layer is listed twice, the
                        // first position wins.
                        std::fill(std::begin(local), std::end(local), -1);
                        for (std::size_t l = 0; l < patch->layerIndices.size(); ++l)
                            if (patch->layerIndices[l] < 32 && local[patch->layerIndices[l]] < 0)
                                local[patch->layerIndices[l]] = static_cast<std::int32_t>(l);
                        counts = patch->numberOfObjects.data();
                    }
                    std::uint32_t o = 0;
                    const std::uint32_t n = CellEntries(dataOffset, c, cellCount, viewEnd, o);
                    // Position inside the patch, unlike `c`, which counts within the block: the
                    // two have different origins and row lengths.
                    const std::size_t cell = Size(gx - px * S) + Size(S) * Size(gz - pz * S);
                    for (std::uint32_t k = 0; bits != 0 && k < n; bits &= bits - 1, ++k) {
                        const int m = std::countr_zero(bits);
                        if (local[m] < 0) {
                            local[m] = AddLayerIndex(m, *patch);
                            counts = patch->numberOfObjects.data(); // the counts grew by a layer
                        }
                        const std::uint8_t value = viewDatas[o + k];
                        // Counts lie layer after layer, S * S bytes each. With S = 16, cell (3, 2)
                        // is 35, and in local layer 1 it is byte 256 + 35 = 291.
                        std::uint8_t& stored = counts[cell + plane * Size(local[m])];
                        // Compared before it is overwritten, so writing the same counts again does
                        // not mark the patch dirty.
                        dirty |= stored != value;
                        stored = value;
                    }
                }
            if (dirty)
                patch->dirty = true;
        }
}

} // namespace Foliage
