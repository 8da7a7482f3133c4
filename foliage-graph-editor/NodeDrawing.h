// foliage-graph-editor/NodeDrawing.h
//
// The node windows of the placement graph's editor, drawn with the layout toolkit.
//  - DrawNode: a window lying wholly outside the visible area (and wider than 0.001) is skipped unless the editor is
//    dragging; otherwise the node's layout is prepared (field = the node's rectangle, 210 wide for output nodes and
//    160 for the rest, height 0; the graph view's zoom and scroll; margins 1; field size 0.4; undo target the node
//    under "FoliageMagic Generators Change"), the "FMagic_Window" element is placed over it (borders 34, outer
//    offset 33), the node's own panel runs, a row of 3 closes it and the node's rectangle takes the field. A panel
//    that throws a std::exception is logged as "Error drawing generator " + the kind + "\n" + the text, and the
//    other windows go on; any other exception passes.
//  - DrawInputIcon / DrawOutputIcon: the connector icons at the field's left and right edges (18 x 18 at
//    field x - 5, or field x + width - 13), which also set the connectors' rectangles for link curves.
//  - The panels of every node kind. The noise panel defers its change report to the release of
//    the mouse or key (a drag does not regenerate the graph on every step).
// Threads: the editor's GUI thread.
#pragma once
#include <functional>
#include <string>

#include "foliage-graph-editor/Layout.h"
#include "foliage-graph/Generator.h"

namespace Foliage {
class FoliageMagic;
}

namespace FoliageGraph {

class BlendGenerator;
class CurveGenerator;
class NoiseGenerator;
class GrassGenerator;
class TextureInput;
class TextureMask;
class TierMask;

inline constexpr const char* kDrawError = "Error drawing generator ";
inline constexpr const char* kUndoName = "FoliageMagic Generators Change";

// False when the window was skipped.
bool DrawNode(Generator& gen, Layout& layout, const Layout& graphLayout, Platform::Rect visibleArea,
              const std::function<void(Layout&)>& panel);
void DrawInputIcon(Layout& layout, InputNode& input, const std::string& label = "", bool mandatory = false,
                   bool setRectOnly = false);
void DrawOutputIcon(Layout& layout, OutputNode& output, const std::string& label = "", bool setRectOnly = false);

void BlendPanel(BlendGenerator& gen, Layout& layout);
void CurvePanel(CurveGenerator& gen, Layout& layout);
void NoisePanel(NoiseGenerator& gen, Layout& layout);
// The source nodes' panels. A changed picture (or "Reload") reads the texture input's channels again; the texture
// mask loads its picture channel in _LocalFile mode, and in _TopView mode captures the component's area again when
// the mode or the view layers change or "UpdateView" is pressed.
void TextureInputPanel(TextureInput& gen, Layout& layout);
// `foliage` (the component whose area a capture covers) may be null: then no capture is taken.
void TextureMaskPanel(TextureMask& gen, const Foliage::FoliageMagic* foliage, Layout& layout);
void TierMaskPanel(TierMask& gen, Layout& layout);
// One tier panel of the grass output node: "Grass Tier<n>", "Layers:", then one row per kind of that tier showing
// the layer's state; a press on a row selects that layer.
void GrassTierPanel(GrassGenerator& gen, std::int32_t tier, std::int32_t tiers, Layout& layout);

} // namespace FoliageGraph
