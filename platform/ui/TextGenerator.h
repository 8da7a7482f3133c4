// platform/ui/TextGenerator.h
//
// TextGenerator — lays out UI text as the engine's text component does: per character of the text (Unicode code
// points of the UTF-8 string) its cursor position and advance width, per line its first character, height, top y
// and leading, and the mesh: exactly four vertices per glyph quad, in text order, for every character that has a
// glyph (white space and zero-width characters have none); texture coordinate 0 of a glyph's quad is its
// rectangle in the face's atlas (FontFace::GlyphUV; zero for a quad tag). Runs between tags are shaped with HarfBuzz
// over the font's FreeType face, each script run with its own direction, so advances and offsets are HarfBuzz's; a
// combining mark shares its base's cluster (zero width, no quad of its own).
//
// With rich text on, the engine's tags are read: <b>, <i> (bold and italic runs are shaped with the family's
// styled faces, Font::OpenFace(FontStyle), the regular face where the family has none), <size=N>,
// <color=#..|name>, <material=..> and their closings take zero width; <quad size=S width=W> lays out as one glyph
// of advance S × W carried by its '<', the other characters of the tag zero width. Unknown tags are text, and so is
// a '<' with no '>' after it. Reading the tags is one pass over the text, however many '<' stay unclosed.
//
// Coordinates: layout pixels, y up, with the origin at the pivot of the generation extents; the anchor places
// each line left, centred or right (by its width) and the block of lines at the top, middle or bottom (by the
// lines' height); vertex positions are divided by pixels per unit. With vertical truncation only the lines that
// fit the height whole are kept (Lines()) and get quads; the characters of the others keep their places. Lines break at
// '\n' and, with horizontal wrap, at the last blank that keeps the line inside the width. Best fit picks the largest
// size from the best-fit maximum down whose lines fit the height. Threads: main thread only (the face is not shared
// across threads).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace Platform {

class Font;

struct UIVertex {
    Vector3 position;
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};
    Color32 color{255, 255, 255, 255};
    Vector4 uv0, uv1, uv2, uv3;
    friend bool operator==(const UIVertex&, const UIVertex&) = default;
};

struct UICharInfo {
    Vector2 cursorPos; // left edge on the baseline, layout pixels
    float charWidth = 0;
};

struct UILineInfo {
    int startCharIdx = 0;
    int height = 0; // layout pixels
    float topY = 0;
    float leading = 0;
};

enum class HorizontalWrapMode { Wrap, Overflow };
// Truncate drops the lines that do not fit the height whole: their characters keep their places but get no quads.
enum class VerticalWrapMode { Truncate, Overflow };
// Where the lines sit in the extents, with the engine's numbers.
enum class TextAnchor : int {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

struct TextGenerationSettings {
    std::shared_ptr<Font> font;
    int fontSize = 14;
    bool richText = true;
    float lineSpacing = 1;
    float pixelsPerUnit = 1;
    Color color = Color::White();
    Vector2 generationExtents{100, 100};
    Vector2 pivot{0.5f, 0.5f};
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    // Overflow by default here, so that a layout keeps every line unless truncation is asked for.
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 1;
    int resizeTextMaxSize = 40;
};

class TextGenerator {
public:
    // False (and nothing laid out) when the font has no face to shape with.
    bool Populate(std::string_view text, const TextGenerationSettings& settings);

    const std::vector<UICharInfo>& Characters() const { return m_characters; }
    // The lines shown (with truncation, those that fit).
    const std::vector<UILineInfo>& Lines() const { return m_lines; }
    const std::vector<UIVertex>& Verts() const { return m_verts; }
    int CharacterCount() const { return static_cast<int>(m_characters.size()); }
    int FontSizeUsedForBestFit() const { return m_fontSizeUsed; }
    // The text as characters (code points), for callers that index it like Characters().
    const std::vector<char32_t>& Text() const { return m_text; }
    // Per character, the index of its glyph quad in Verts() (four vertices each), or -1 when it has none.
    const std::vector<int>& CharacterQuads() const { return m_characterQuads; }
    void Invalidate();

private:
    bool Layout(std::string_view text, const TextGenerationSettings& settings, int fontSize);

    std::vector<UICharInfo> m_characters;
    std::vector<UILineInfo> m_lines;
    std::vector<UIVertex> m_verts;
    std::vector<char32_t> m_text;
    std::vector<int> m_characterQuads;
    int m_fontSizeUsed = 0;
    float m_height = 0;
};

// The characters (code points) of a UTF-8 text, read loosely (platform/text/Utf.h): a byte that starts no valid
// sequence is one character (its value).
std::vector<char32_t> DecodeUtf8(std::string_view text, std::vector<std::size_t>* byteStarts = nullptr);

} // namespace Platform
