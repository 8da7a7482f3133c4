// platform/ui/FontFace.h
//
// FontFace — one font file opened with FreeType and shaped with HarfBuzz: the face's metrics at a pixel size,
// the shaping of a run of text (glyph ids, clusters, advances and offsets in pixels, as HarfBuzz places them with
// FreeType's font functions), and an atlas: glyphs rasterised by FreeType into one texture (kAtlasSize square,
// CPU pixels, white with the glyph's coverage as alpha) on first use, each with its UV rectangle. Runs are shaped
// with the direction and script HarfBuzz guesses from their text.
// Threads: one face is used by one thread at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace Platform {

class Texture2D;

struct ShapedGlyph {
    std::uint32_t glyphId = 0;
    std::uint32_t cluster = 0; // byte offset into the shaped run
    float xAdvance = 0;        // pixels
    float yAdvance = 0;
    float xOffset = 0;
    float yOffset = 0;
};

struct ShapedRun {
    bool rightToLeft = false;
    std::vector<ShapedGlyph> glyphs; // in visual order, as HarfBuzz gives them
};

struct FaceMetrics {
    float ascender = 0;  // pixels above the baseline
    float descender = 0; // pixels below the baseline (negative)
    float lineHeight = 0;
};

class FontFace {
public:
    // Null when the file cannot be opened as a face.
    static std::shared_ptr<FontFace> Open(const std::string& path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& Path() const { return m_path; }
    FaceMetrics Metrics(int pixelSize);
    // Shapes `text` (UTF-8) at `pixelSize`.
    ShapedRun Shape(std::string_view text, int pixelSize);
    // The HarfBuzz units per pixel the shaping uses (advances are exact multiples of 1/64 pixel).
    static constexpr int kSubpixel = 64;
    static constexpr int kAtlasSize = 256;

    // The glyph's rectangle in the atlas as (uMin, vMin, uMax, vMax), rasterising it on first use; zero for a
    // glyph with no pixels or when the atlas is full.
    Vector4 GlyphUV(std::uint32_t glyphId, int pixelSize);
    // Null until a glyph has been rasterised.
    std::shared_ptr<Texture2D> AtlasTexture() const;

    struct State;

private:
    explicit FontFace(std::string path);
    void SetSize(int pixelSize);
    std::string m_path;
    std::unique_ptr<State> m_state;
};

} // namespace Platform
