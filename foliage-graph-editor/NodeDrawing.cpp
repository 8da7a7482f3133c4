/*
 * Draws the node windows in immediate mode: on each pass a panel places its controls and writes
 * the values they return straight back into the generator. DrawNode frames one window and runs a
 * panel in it, and the height that the panel's rows reach is kept as the window's size for the
 * next pass. The panels make sure their connectors exist before handing them to the icon
 * functions, which take references. Edits are reported through `layout.change`, which DrawNode
 * clears before the panel runs.
 */
#include "foliage-graph-editor/NodeDrawing.h"

#include <exception>

#include "foliage-graph/BlendGenerator.h"
#include "foliage-graph/CurveGenerator.h"
#include "foliage-graph/GrassGenerator.h"
#include "foliage-graph/NoiseGenerator.h"
#include "foliage-graph/TextureNodes.h"
#include "foliage/grass/FoliageMagic.h"
#include "platform/log/Log.h"

namespace FoliageGraph {

// `gen.m_GuiRect` is both input and result: its position and last height place the window, then it
// is overwritten with the size just measured. After a skip it stays as it was.
bool DrawNode(Generator& gen, Layout& layout, const Layout& graphLayout, Platform::Rect visibleArea,
              const std::function<void(Layout&)>& panel) {
    const Platform::Rect r = gen.m_GuiRect;
    // The comparisons are strict, so a window that just touches the edge of the visible area still
    // counts as visible.
    const bool outside = r.x + r.width < visibleArea.x || r.x > visibleArea.x + visibleArea.width ||
                         r.y + r.height < visibleArea.y || r.y > visibleArea.y + visibleArea.height;
    // A node without a width has not been measured yet, so it is drawn wherever it lies; skipping
    // it would leave it without a size.
    if (outside && r.width > 0.001f &&
        !(Layout::dragId != Layout::kNoDrag && graphLayout.dragState == Layout::DragState::Drag))
        return false;
    const float width = dynamic_cast<OutputGenerator*>(&gen) ? 210.0f : 160.0f;
    layout.field = {r.x, r.y, width, r.height};
    layout.undoObject = &gen;
    layout.undoName = kUndoName;
    layout.scroll = graphLayout.scroll;
    layout.zoom = graphLayout.zoom;
    // The background goes first so that the content lies over it. It therefore uses the height of
    // the previous pass, as the new one is known only after the panel has run.
    layout.Element("FMagic_Window", layout.field, {33, 33, 33, 33});
    layout.elementStyles["FMagic_Window"] = {34, 34, 34, 34};
    // Each row adds to the height, so it has to start from 0 or the window would grow on every
    // pass.
    layout.field.height = 0;
    layout.field.width = width;
    layout.cursor = {};
    layout.margin = layout.rightMargin = 1;
    layout.fieldSize = 0.4f;
    layout.dragChange = true;
    layout.disabled = false;
    // Cleared here so that after the call `change` tells about this node alone.
    layout.change = false;
    try {
        if (panel)
            panel(layout);
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(kDrawError) + std::string(gen.TypeName()) + "\n" + e.what());
    }
    // This also runs after a panel has thrown, so the window then closes at the height reached up
    // to that point.
    layout.Par(3);
    gen.m_GuiRect = layout.field;
    return true;
}

// The icon takes its height from the layout's cursor, so the caller must open the row with Par
// first. The cursor is not moved, which lets an input and an output share one row. With
// `setRectOnly` the link curves still get their end point, but nothing is placed.
void DrawInputIcon(Layout& layout, InputNode& input, const std::string& label, bool mandatory, bool setRectOnly) {
    const Platform::Rect icon{layout.field.x - 5, layout.cursor.y + layout.field.y, 18, 18};
    input.m_GuiRect = icon;
    if (setRectOnly)
        return;
    layout.Icon("FMagicMatrix", icon);
    if (!label.empty())
        layout.Label(label, {icon.x + icon.width + 2, icon.y, 100, icon.height});
    if (mandatory && !input.IsLink())
        layout.Icon("FMagic_Mandatory", {icon.x + 12, icon.y - 2, 8, 8});
}

void DrawOutputIcon(Layout& layout, OutputNode& output, const std::string& label, bool setRectOnly) {
    const Platform::Rect icon{layout.field.x + layout.field.width - 18 + 5, layout.cursor.y + layout.field.y, 18, 18};
    output.m_GuiRect = icon;
    if (setRectOnly)
        return;
    layout.Icon("FMagicMatrix", icon);
    // The label is 100 wide and ends 3 before the icon: with the icon at x 247 it runs from 144 to
    // 244.
    if (!label.empty())
        layout.Label(label, {icon.x - 103, icon.y, 100, icon.height});
}

void BlendPanel(BlendGenerator& gen, Layout& layout) {
    gen.Outputs();
    layout.DrawHead("Blend");
    layout.Par(20);
    DrawOutputIcon(layout, *gen.m_Output, "Output");
    layout.Par(5);
    // Generate only marks the data dirty; the copy into the texture happens here, at the next
    // draw. Until Generate has made a texture, the sync does nothing.
    if (gen.m_IsDirty || !gen.m_Texture) {
        gen.m_IsDirty = false;
        gen.SyncDataToTexture();
    }
    layout.Par(16);
    layout.Label("Layers:", layout.Inset(0.4f));
    layout.DrawArrayAdd<BlendGenerator::Layer>(gen.m_Layers, gen.m_GuiSelected, layout.Inset(0.15f), true);
    layout.DrawArrayRemove(gen.m_Layers, gen.m_GuiSelected, layout.Inset(0.15f), true);
    // The rows below run from the last layer to the first, so a move to a higher index looks like
    // a move up. The final `true` makes the button's tooltip say so.
    layout.DrawArrayDown(gen.m_Layers, gen.m_GuiSelected, layout.Inset(0.15f), true);
    layout.DrawArrayUp(gen.m_Layers, gen.m_GuiSelected, layout.Inset(0.15f), true);
    if (gen.m_Texture) {
        layout.Par(100);
        layout.Icon("Preview", layout.Inset(100));
    }
    layout.margin = 10;
    layout.rightMargin = 5;
    layout.Par(5);
    // Creates the connector of any layer that lacks one, such as a layer restored by Load. It has
    // to come after the array buttons, which can change the layers, and before the rows, which
    // dereference `m_Input`.
    gen.Inputs();
    // The counter is signed so that the loop can end at -1; the base layer, index 0, comes out at
    // the bottom.
    for (int i = static_cast<int>(gen.m_Layers.size()) - 1; i >= 0; --i)
        layout.DrawLayer(
            [&gen](Layout& l, bool, int num) {
                auto& layer = gen.m_Layers[static_cast<std::size_t>(num)];
                // The margins belong to the shared layout, so the same amounts are taken off again
                // at the end of the row.
                l.margin += 10;
                l.rightMargin += 5;
                l.Par(20);
                DrawInputIcon(l, *layer.m_Input);
                // Layer 0 is the matrix the others are blended onto. Generate ignores its
                // algorithm and opacity, so no controls are offered for them.
                if (num == 0) {
                    l.Label("Base Layer", l.Inset());
                } else {
                    layer.m_Algorithm = static_cast<BlendGenerator::Algorithm>(
                        l.EnumField(static_cast<std::int32_t>(layer.m_Algorithm), "", l.Inset(0.5f)));
                    // The four cells share out the whole row: 0.5 + 0.05 + 0.1 + 0.35 = 1.
                    l.Inset(0.05f);
                    l.Icon("FMagic_Opacity", l.Inset(0.1f));
                    layer.m_Opacity = l.Field(layer.m_Opacity, "", l.Inset(0.35f), 0, 0, false);
                }
                l.margin -= 10;
                l.rightMargin -= 5;
            },
            gen.m_GuiSelected, i);
}

namespace {

// Header, the connectors row labelled "Input" and "Output", a gap, and the preview when there is one.
void PanelHead(Layout& layout, const std::string& title, InputNode& input, OutputNode& output, bool preview) {
    layout.DrawHead(title);
    layout.Par(20);
    // Both connectors use the row opened above, at its left and right ends.
    DrawInputIcon(layout, input, "Input");
    DrawOutputIcon(layout, output, "Output");
    layout.Par(5);
    if (preview) {
        layout.Par(100);
        layout.Icon("Preview", layout.Inset(100));
    }
}

} // namespace

void CurvePanel(CurveGenerator& gen, Layout& layout) {
    gen.Init();
    PanelHead(layout, "Curve", *gen.m_Input, *gen.m_Output, gen.m_Texture != nullptr);
    if (gen.m_Texture)
        layout.Par(5);
    // The curve box and the range fields stand side by side: after the box the cursor is put back
    // here, and a margin of 86 starts the fields to the right of the box, which takes 3 + 80.
    const Platform::Rect remembered = layout.cursor;
    layout.Par(50, Layout::Val{}, 0);
    layout.Inset(3);
    layout.Inset(80, Layout::Val{}, Layout::Val{}, 0);
    layout.placed.push_back({"Curve", layout.lastRect, layout.ToDisplay(layout.lastRect), "", "", ""});
    layout.Par(3);
    layout.margin = 86;
    layout.cursor = remembered;
    layout.Label("Range:");
    gen.min = layout.Field(gen.min, "", {}, -200000000, 200000000, false);
    // The lower bounds come from the `min` edited just above, so the order matters: a `min.x` of
    // 0.4 gives `max.x` a lower bound of 0.5.
    gen.max = layout.Field(gen.max, "", {}, gen.min.x + 0.1f, 200000000, true, Layout::Val{}, Layout::Val{},
                           gen.min.y + 0.1f, 200000000);
    layout.Par(3);
    layout.margin = 5;
    if (layout.Button("Reversal"))
        gen.Reversal();
}

void NoisePanel(NoiseGenerator& gen, Layout& layout) {
    gen.Init();
    PanelHead(layout, "Noise", *gen.m_Input, *gen.m_Output, gen.m_Texture != nullptr);
    layout.margin = 5;
    layout.rightMargin = 5;
    layout.Par(10);
    layout.fieldSize = 0.7f;
    gen.m_Type = static_cast<NoiseGenerator::Type>(layout.EnumField(static_cast<std::int32_t>(gen.m_Type), "Type"));
    gen.m_Seed = layout.Field(gen.m_Seed, "Seed");
    gen.m_High = layout.Field(gen.m_High, "High (Intensity)");
    gen.m_Low = layout.Field(gen.m_Low, "Low");
    gen.m_Size = layout.Field(gen.m_Size, "Size", {}, 1);
    gen.m_Detail = layout.Field(gen.m_Detail, "Detail", {}, 0, 0.8f);
    gen.m_Durbulence = layout.Field(gen.m_Durbulence, "Turbulence");
    gen.m_Offset = layout.Field(gen.m_Offset, "Offset");
    // Reported on the release only, so dragging a value does not regenerate the graph on every step.
    if (layout.change) {
        // The pending edit is kept in the generator because `layout.change` does not outlast the
        // pass. Two drag steps and a release thus give one report, on the release.
        gen.m_bDirty = true;
        layout.change = false;
    }
    const Platform::GUIEvent* e = layout.CurrentEvent();
    // A control that handles the release turns its type into Used, so the raw type is checked as
    // well. Without a current event the edit stays pending.
    const bool settled =
        e && (e->RawType() == Platform::GUIEventType::MouseUp || e->RawType() == Platform::GUIEventType::KeyUp ||
              e->type == Platform::GUIEventType::Used);
    if (gen.m_bDirty && settled) {
        layout.change = true;
        gen.m_bDirty = false;
    }
}

void TextureInputPanel(TextureInput& gen, Layout& layout) {
    gen.Init();
    layout.DrawHead("TextureInput");
    if (gen.m_Texture) {
        layout.Par(100);
        layout.Icon("Preview", layout.Inset(100));
    }
    for (auto& channel : gen.m_Channels) {
        layout.Par(20);
        DrawOutputIcon(layout, *channel.m_Output, channel.m_Name);
    }
    layout.fieldSize = 0.62f;
    const auto picture = layout.Field(gen.m_Texture, "SrcTex");
    // Compared before the assignment below, which would otherwise hide the change.
    const bool changed = picture != gen.m_Texture;
    gen.m_Texture = picture;
    // "Reload" reads the picture again, as a changed picture does.
    if (layout.Button("Reload") || changed || gen.m_IsDirty)
        gen.CheckLoadTexture();
}

void TextureMaskPanel(TextureMask& gen, const Foliage::FoliageMagic* foliage, Layout& layout) {
    if (gen.m_IsDirty || !gen.m_Texture) {
        gen.SyncDataToTexture();
        gen.m_IsDirty = false;
    }
    layout.DrawHead("TextureMask");
    layout.Par(20);
    DrawOutputIcon(layout, *gen.Outputs()[0]);
    if (gen.m_Texture) {
        layout.Par(100);
        layout.Icon("Preview", layout.Inset(100));
    }
    const auto mode = static_cast<TextureMask::TexCreateType>(layout.EnumField(static_cast<std::int32_t>(gen.m_CType)));
    // Switching the mode counts as a change in both branches, so a picture chosen earlier is
    // loaded as soon as _LocalFile is selected again.
    const bool modeChanged = mode != gen.m_CType;
    gen.m_CType = mode;
    if (mode == TextureMask::TexCreateType::_LocalFile) {
        const auto picture = layout.Field(gen.m_LocalTexture, "SrcTex");
        const auto channel =
            static_cast<TextureMask::TexChannel>(layout.EnumField(static_cast<std::int32_t>(gen.m_UseChannel)));
        const bool changed = modeChanged || picture != gen.m_LocalTexture || channel != gen.m_UseChannel;
        gen.m_LocalTexture = picture;
        gen.m_UseChannel = channel;
        // Clearing the picture is stored, but nothing is loaded for it.
        if (changed && picture)
            gen.LoadFromPicture();
    } else {
        const std::int32_t layers = layout.LayersField(gen.m_ViewMask, "View Layers");
        const bool changed = modeChanged || layers != gen.m_ViewMask;
        gen.m_ViewMask = layers;
        // The button stands first in the condition so that it is placed on every pass, even when
        // `changed` is already true or `foliage` is null. The size's x is cut to a whole number:
        // 100.7 gives 100.
        if ((layout.Button("UpdateView") || changed) && foliage)
            gen.Photograph(static_cast<std::int32_t>(foliage->m_FoliageSize.x), foliage->m_FoliageOffset);
    }
}

void TierMaskPanel(TierMask& gen, Layout& layout) {
    OutputNode& output = *gen.Outputs()[0];
    // The index counts from 0 and the title from 1, so index 1 is shown as 2.
    layout.DrawHead("TierMask  \u7b2c" + std::to_string(gen.m_TierIndex + 1) + "\u5c42");
    layout.Par(20);
    DrawOutputIcon(layout, output);
    if (gen.m_MaskTexture) {
        layout.Par(100);
        layout.Icon("Preview", layout.Inset(100));
    }
}

void GrassTierPanel(GrassGenerator& gen, std::int32_t tier, std::int32_t tiers, Layout& layout) {
    layout.fieldSize = 0.4f;
    layout.margin = layout.rightMargin = 10;
    layout.DrawHead("Grass Tier" + std::to_string(tier + 1));
    layout.Label("Layers:");
    const auto n = static_cast<std::int32_t>(gen.m_BaseLayers.size());
    // The layers are stored tier after tier, K kinds in each: 4 layers in 2 tiers give K = 2, and
    // tier 1 shows indices 2 and 3. With no tiers K is 0 and no row is drawn. `tier` must be below
    // `tiers`, as the index is used unchecked.
    const std::int32_t K = tiers > 0 ? n / tiers : 0;
    for (std::int32_t k = 0; k < K; ++k) {
        const std::int32_t index = tier * K + k;
        auto& layer = gen.m_BaseLayers[static_cast<std::size_t>(index)];
        // The selection holds the index over all tiers, so the tier panels share one selected
        // layer.
        layout.DrawLayer(
            [&layer](Layout& l, bool, int) {
                l.Par(20);
                if (layer.m_Input)
                    DrawInputIcon(l, *layer.m_Input);
                l.Label((layer.m_FoliageLayer ? layer.m_FoliageLayer->m_Name : std::string("(none)")) +
                            (layer.m_State == 1 ? "  (empty)" : ""),
                        l.Inset());
            },
            gen.m_LayerSelected, index);
    }
}

} // namespace FoliageGraph
