// platform/render/LineRenderer.h
//
// LineRenderer — a renderer drawing a polyline through its points, in order. Headless it keeps the points, so
// code that shapes lines can be checked by what it set.
// Threads: main thread only.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Renderer.h"

namespace Platform {

class LineRenderer : public Renderer {
public:
    int GetPositionCount() const { return static_cast<int>(m_positions.size()); }
    // Grows with points at the origin or cuts from the end; a negative count is taken as 0.
    void SetPositionCount(int count) { m_positions.resize(count > 0 ? static_cast<std::size_t>(count) : 0); }
    const std::vector<Vector3>& GetPositions() const { return m_positions; }
    // Replaces every point (the count becomes the list's).
    void SetPositions(std::vector<Vector3> positions) { m_positions = std::move(positions); }
    // Point `index`; std::out_of_range outside 0..count-1.
    Vector3 GetPosition(int index) const { return m_positions.at(static_cast<std::size_t>(index)); }
    void SetPosition(int index, Vector3 position) { m_positions.at(static_cast<std::size_t>(index)) = position; }

private:
    std::vector<Vector3> m_positions;
};

} // namespace Platform
