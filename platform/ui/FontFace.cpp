/*
 * Opens a font file with FreeType, shapes text with HarfBuzz and packs rendered glyphs into a
 * single atlas texture. The FreeType face has one current pixel size, shared with the HarfBuzz
 * font, so metrics, shaping and rasterising all call SetSize first. Rendered glyphs are remembered
 * by glyph and size, and the atlas only fills up: nothing is evicted.
 */
#include "platform/ui/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/render/Texture2D.h"

namespace Platform {

// Keeps the FreeType and HarfBuzz types out of the header. `size` mirrors the size the face is set
// to now.
struct FontFace::State {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    int size = 0;
    std::shared_ptr<Texture2D> atlas;
    std::map<std::pair<std::uint32_t, int>, Vector4> uvs; // (glyph, size) -> UV rectangle
    int penX = 0, penY = 0, rowHeight = 0;                // shelf packing, from the top-left corner
};

FontFace::FontFace(std::string path) : m_path(std::move(path)), m_state(std::make_unique<State>()) {}

// Releases in reverse order of creation, since the font uses the face and the face belongs to the
// library. The null checks cover an Open that gave up halfway.
FontFace::~FontFace() {
    if (m_state->font)
        hb_font_destroy(m_state->font);
    if (m_state->face)
        FT_Done_Face(m_state->face);
    if (m_state->library)
        FT_Done_FreeType(m_state->library);
}

std::shared_ptr<FontFace> FontFace::Open(const std::string& path) {
    // The constructor is private, so std::make_shared cannot be used. From here each early return
    // runs the destructor, which frees whatever was already created.
    std::shared_ptr<FontFace> face(new FontFace(path));
    auto& s = *face->m_state;
    if (FT_Init_FreeType(&s.library) != 0)
        return nullptr;
    if (FT_New_Face(s.library, path.c_str(), 0, &s.face) != 0)
        return nullptr;
    if (FT_Set_Pixel_Sizes(s.face, 0, 16) != 0)
        return nullptr;
    // The HarfBuzz font takes its own reference to the face, so the destructor must drop both.
    s.font = hb_ft_font_create_referenced(s.face);
    if (!s.font)
        return nullptr;
    s.size = 16;
    return face;
}

void FontFace::SetSize(int pixelSize) {
    auto& s = *m_state;
    if (pixelSize < 1)
        pixelSize = 1;
    if (pixelSize == s.size)
        return;
    FT_Set_Pixel_Sizes(s.face, 0, static_cast<FT_UInt>(pixelSize));
    // HarfBuzz keeps scale data derived from the face; without this call it would go on shaping at
    // the previous size.
    hb_ft_font_changed(s.font);
    s.size = pixelSize;
}

FaceMetrics FontFace::Metrics(int pixelSize) {
    SetSize(pixelSize);
    // FreeType gives these in 1/64 pixel: an ascender of 1184 is 18.5 pixels.
    const auto& m = m_state->face->size->metrics;
    return {static_cast<float>(m.ascender) / 64.0f, static_cast<float>(m.descender) / 64.0f,
            static_cast<float>(m.height) / 64.0f};
}

std::shared_ptr<Texture2D> FontFace::AtlasTexture() const {
    return m_state->atlas;
}

Vector4 FontFace::GlyphUV(std::uint32_t glyphId, int pixelSize) {
    auto& s = *m_state;
    auto key = std::make_pair(glyphId, pixelSize);
    if (auto it = s.uvs.find(key); it != s.uvs.end())
        return it->second;
    SetSize(pixelSize);
    Vector4 uv{};
    if (FT_Load_Glyph(s.face, glyphId, FT_LOAD_RENDER) == 0) {
        const FT_Bitmap& bitmap = s.face->glyph->bitmap;
        const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
        // Empty glyphs such as a space, and glyphs over 254 pixels on a side, keep the zero
        // rectangle.
        if (w > 0 && h > 0 && w + 2 <= kAtlasSize && h + 2 <= kAtlasSize) {
            if (!s.atlas)
                s.atlas = std::make_shared<Texture2D>(kAtlasSize, kAtlasSize);
            // With penX at 240, a glyph 20 wide needs 261 columns and starts a new shelf, one
            // pixel below the tallest glyph of the last one.
            if (s.penX + w + 1 > kAtlasSize) { // next shelf
                s.penX = 0;
                s.penY += s.rowHeight + 1;
                s.rowHeight = 0;
            }
            // A glyph too tall for the remaining height leaves the pen where it is, so a shorter
            // one can still fit later.
            if (s.penY + h + 1 <= kAtlasSize) {
                for (int row = 0; row < h; ++row)
                    for (int col = 0; col < w; ++col) {
                        unsigned char coverage = bitmap.buffer[row * bitmap.pitch + col];
                        // Texture rows count from the bottom; the bitmap's from the top.
                        s.atlas->SetPixel(s.penX + col, kAtlasSize - 1 - (s.penY + row),
                                          {1, 1, 1, static_cast<float>(coverage) / 255.0f});
                    }
                const float size = static_cast<float>(kAtlasSize);
                // V is flipped like the rows: a glyph 10 high on the first shelf spans 246/256 to
                // 1.
                uv = {static_cast<float>(s.penX) / size, static_cast<float>(kAtlasSize - s.penY - h) / size,
                      static_cast<float>(s.penX + w) / size, static_cast<float>(kAtlasSize - s.penY) / size};
                s.penX += w + 1;
                s.rowHeight = std::max(s.rowHeight, h);
                s.atlas->Apply();
            }
        }
    }
    // Zero rectangles are stored too, so a glyph that failed or did not fit is not rendered again
    // on later calls.
    s.uvs[key] = uv;
    return uv;
}

ShapedRun FontFace::Shape(std::string_view text, int pixelSize) {
    SetSize(pixelSize);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    // Shaping needs a direction, which is set here from the text itself.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(m_state->font, buffer, nullptr, 0);
    ShapedRun run;
    run.rightToLeft = hb_buffer_get_direction(buffer) == HB_DIRECTION_RTL;
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    run.glyphs.reserve(count);
    // After shaping, `codepoint` holds the glyph index, not a Unicode value. The arrays belong to
    // the buffer, so they are copied before it is destroyed; an advance of 608 becomes 9.5 pixels.
    for (unsigned i = 0; i < count; ++i)
        run.glyphs.push_back({infos[i].codepoint, infos[i].cluster,
                              static_cast<float>(positions[i].x_advance) / kSubpixel,
                              static_cast<float>(positions[i].y_advance) / kSubpixel,
                              static_cast<float>(positions[i].x_offset) / kSubpixel,
                              static_cast<float>(positions[i].y_offset) / kSubpixel});
    hb_buffer_destroy(buffer);
    return run;
}

} // namespace Platform
