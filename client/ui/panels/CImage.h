// client/ui/panels/CImage.h
//
// CImage — the UI image with a clipped nine-slice fill: a filled image (horizontal or vertical) whose sprite has
// a border and whose m_SlicedClipMode is on is drawn as nine slices cut short by the fill amount, the end caps
// whole while the middle shrinks; the fill always starts at the left or bottom edge. Every other image is the
// engine image's own mesh. The scratch lines belong to each image.
// Threads: main thread only.
#pragma once
#include <array>

#include "platform/engine/Math.h"
#include "platform/ui/Graphic.h"

namespace Vorex::Client::UI {

class CImage : public Platform::Image {
public:
    bool SlicedClipMode() const { return m_SlicedClipMode; }
    void SetSlicedClipMode(bool value) {
        m_SlicedClipMode = value;
        SetVerticesDirty();
    }

    // Borders (left, bottom, right, top) fitted to `adjustedRect`: scaled by how the adjusted rectangle differs
    // from the own one, then shrunk so that each axis's two borders at most meet.
    Platform::Vector4 GetAdjustedBorders(Platform::Vector4 border, Platform::Rect adjustedRect) const;

protected:
    void OnPopulateMesh(Platform::VertexHelper& vh) override;

private:
    void GenerateSlicedSprite(Platform::VertexHelper& toFill);
    static void AddQuad(Platform::VertexHelper& vertexHelper, Platform::Vector2 posMin, Platform::Vector2 posMax,
                        Platform::Color32 color, Platform::Vector2 uvMin, Platform::Vector2 uvMax);

    bool m_SlicedClipMode = false;
    std::array<Platform::Vector2, 4> s_VertScratch{};
    std::array<Platform::Vector2, 4> s_UVScratch{};
};

} // namespace Vorex::Client::UI
