// world/pvs/PrecomputedVisibilityCellRunTime.h
//
// PrecomputedVisibilityCellRunTime — one baked cell: its box and its visibility bit array (possibly absent), and
// the client cell record (20 + 8 x W bytes: size y, centre x, y, z, W, W words). The server form adds an int32
// visibility id in front. Read validates before it takes anything: a W that is negative, does not fit in the
// bytes left, or exceeds the cell's own array refuses the record with PVSFormatError (the reader's position is
// then undefined and the whole file is refused); a cell without an array logs the fixed error and still consumes
// the record's words, so the records behind it stay aligned. Words beyond W are cleared, so a pooled cell never
// reports another cell's bits. Give every cell an array of ceil(N / 64) words before Read.
// Threads: a cell is written on the main thread; IsVisible may be read from another thread under the scene's lock.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "world/pvs/PVSByteStream.h"
#include "world/pvs/PVSConfig.h"

namespace PVS {

class PrecomputedVisibilityCellRunTime {
public:
    static constexpr const char* kNoArrayError = "[PVS] read cell error, m_VisibilityData not intialized !!!";
    static constexpr const char* kReadError = "[PVS] read cell error, ";
    static constexpr std::size_t kRecordHeaderBytes = 20;

    PrecomputedVisibilityCellRunTime() = default;
    virtual ~PrecomputedVisibilityCellRunTime() = default;

    void InitVisibilityData(std::int32_t objCount);
    void SetVisibilityData(std::span<const std::uint64_t> data) { m_VisibilityData.emplace(data.begin(), data.end()); }
    void SetBounds(Float3 center, Float3 size) { m_Bounds = {center, size}; }
    const CellBounds& Bounds() const { return m_Bounds; }
    // Null when the cell has no array.
    const std::vector<std::uint64_t>* VisibilityData() const { return m_VisibilityData ? &*m_VisibilityData : nullptr; }
    bool IsVisible(std::int32_t visibilityId) const;
    void SetVisible(std::int32_t blockID, std::int32_t visibilityId);

    virtual void Write(PVSByteWriter& bw) const;
    virtual void Read(PVSByteReader& br, float cellSize);

protected:
    void WriteClient(PVSByteWriter& bw) const;
    void ReadClient(PVSByteReader& br, float cellSize);

    CellBounds m_Bounds;
    std::optional<std::vector<std::uint64_t>> m_VisibilityData;
};

class PrecomputedVisibilityCellRunTimeServer : public PrecomputedVisibilityCellRunTime {
public:
    static constexpr std::size_t kRecordHeaderBytes = 24;
    std::int32_t m_VisibilityId = -1;

    void Write(PVSByteWriter& bw) const override;
    void Read(PVSByteReader& br, float cellSize) override;
};

} // namespace PVS
