/*
 * Stores the visibility bits of a cell and moves cell records between memory and byte streams.
 * WriteClient and ReadClient hold the shared layout and must keep the same field order; the
 * virtual Write and Read call them, the server form after its own id. Reading fills the array that
 * InitVisibilityData or SetVisibilityData made and never allocates or grows it.
 */
#include "world/pvs/PrecomputedVisibilityCellRunTime.h"

#include <algorithm>
#include <string>

#include "world/pvs/PVSLog.h"
#include "world/pvs/PrecomputedVisibilityUtils.h"

namespace PVS {

void PrecomputedVisibilityCellRunTime::InitVisibilityData(std::int32_t objCount) {
    // An existing array is kept as it is, so a second call with another count does not resize it.
    if (!m_VisibilityData)
        m_VisibilityData = PrecomputedVisibilityUtils::AllocBitArray(objCount);
}

bool PrecomputedVisibilityCellRunTime::IsVisible(std::int32_t visibilityId) const {
    // Without an array nothing is culled: every id counts as visible.
    return !m_VisibilityData || PrecomputedVisibilityUtils::TestBitArray(*m_VisibilityData, visibilityId);
}

void PrecomputedVisibilityCellRunTime::SetVisible(std::int32_t /*blockID*/, std::int32_t visibilityId) {
    // Id 130 falls in word 130 / 64 = 2, so the array needs at least 3 words; an id outside it is
    // ignored.
    if (m_VisibilityData && visibilityId >= 0 && static_cast<std::size_t>(visibilityId / 64) < m_VisibilityData->size())
        PrecomputedVisibilityUtils::SetBitArray(*m_VisibilityData, visibilityId);
}

void PrecomputedVisibilityCellRunTime::WriteClient(PVSByteWriter& bw) const {
    bw.F32(m_Bounds.size.y);
    bw.F32(m_Bounds.center.x);
    bw.F32(m_Bounds.center.y);
    bw.F32(m_Bounds.center.z);
    // An absent array is written as W = 0 with no words.
    const std::size_t w = m_VisibilityData ? m_VisibilityData->size() : 0;
    bw.I32(static_cast<std::int32_t>(w));
    if (w)
        bw.Bytes(m_VisibilityData->data(), w * 8);
}

void PrecomputedVisibilityCellRunTime::ReadClient(PVSByteReader& br, float cellSize) {
    const float sizeY = br.F32("cell size y");
    Float3 c;
    c.x = br.F32("cell centre x");
    c.y = br.F32("cell centre y");
    c.z = br.F32("cell centre z");
    // The count is checked against the bytes left before the record touches the cell.
    const std::int32_t w = br.Count("cell word count W", PVSConfig::kMaxObjectPerWorld / 64, 8);
    if (m_VisibilityData && static_cast<std::size_t>(w) > m_VisibilityData->size())
        br.Fail("cell word count W", std::string(kReadError) + "W " + std::to_string(w) + " beyond the bit array of " +
                                         std::to_string(m_VisibilityData->size()) + " words");
    // Width and depth come from the grid, as the record holds only the height.
    m_Bounds = {c, {cellSize, sizeY, cellSize}};
    if (!m_VisibilityData) {
        PVSLog::Error(kNoArrayError);
        br.Skip(std::uint64_t(w) * 8, "cell words");
        return;
    }
    auto& bits = *m_VisibilityData;
    br.Words(bits.data(), static_cast<std::size_t>(w), "cell words");
    std::fill(bits.begin() + w, bits.end(), 0);
}

void PrecomputedVisibilityCellRunTime::Write(PVSByteWriter& bw) const {
    WriteClient(bw);
}
void PrecomputedVisibilityCellRunTime::Read(PVSByteReader& br, float cellSize) {
    ReadClient(br, cellSize);
}

void PrecomputedVisibilityCellRunTimeServer::Write(PVSByteWriter& bw) const {
    bw.I32(m_VisibilityId);
    WriteClient(bw);
}

void PrecomputedVisibilityCellRunTimeServer::Read(PVSByteReader& br, float cellSize) {
    m_VisibilityId = br.I32("server cell visibility id");
    ReadClient(br, cellSize);
}

} // namespace PVS
