// platform/ui/ContentSizeFitter.h
//
// TextMeshText — the engine's advanced-text label as the layout reads it: a text whose preferred width is the
// width of its string laid out on one line (the text generator with the label's font and size).
// ContentSizeFitter — sizes its rectangle to the preferred size of the layout element on the same object, per
// axis, when that axis's fit mode asks for it (LayoutUtility, platform/ui/LayoutGroup.h); SetLayoutHorizontal and
// SetLayoutVertical apply one axis's fit at once.
// Threads: main thread only.
#pragma once
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"

namespace Platform {

class TextMeshText : public Text {
public:
    // 0 without a font or text.
    float PreferredWidth();
};

class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode HorizontalFit() const { return m_horizontalFit; }
    void SetHorizontalFit(FitMode mode) { m_horizontalFit = mode; }
    FitMode VerticalFit() const { return m_verticalFit; }
    void SetVerticalFit(FitMode mode) { m_verticalFit = mode; }
    // Sets the rectangle's width (height) to its preferred width (height) when that axis's fit is PreferredSize.
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    FitMode m_horizontalFit = FitMode::Unconstrained;
    FitMode m_verticalFit = FitMode::Unconstrained;
};

} // namespace Platform
