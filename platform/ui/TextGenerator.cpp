/*
 * Turns a UTF-8 string into character positions, line records and a quad mesh. Populate clears the
 * old result and runs Layout once, or once per candidate size for best fit, reading m_height after
 * each run to decide whether to go on. Layout works in four ordered steps: read tags into
 * per-character styles, shape style runs for advances, choose line starts, then shape again line
 * by line to place characters and emit quads. The arrays share one index, the code point's
 * position in the text, and a table of byte starts links it to the UTF-8 bytes that tags and
 * shaping work on.
 */
#include "platform/ui/TextGenerator.h"

#include <hb.h>
#include <unicode/ubidi.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/engine/ColorUtility.h"
#include "platform/text/Utf.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontFace.h"

namespace Platform {
namespace {

// Layout uses this twice: to find where a wrapped line may break, and to leave out quads for
// characters that have an advance but nothing to draw.
bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000 || c == 0xA0;
}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through untouched
// and the length stays the same.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Text is shaped and drawn. Tag takes no width. Quad marks the '<' that carries a quad tag's
// advance.
enum class Kind { Text, Tag, Quad };

struct Char {
    Kind kind = Kind::Text;
    int size = 0;
    Color color;
    float quadWidth = 0; // advance of a quad carrier
    float advance = 0;   // from the whole-run shaping, for line breaking
    FontStyle style = FontStyle::Normal;
};

// One engine tag read from `inside`; the style stacks change as it says. False when it is no engine tag.
struct Styles {
    // Layout puts the base size in first, and closing tags never pop the last entry, so back() is
    // valid throughout. The same holds for colors.
    std::vector<int> sizes;
    std::vector<Color> colors;
    // Nesting depths rather than flags: after "<b><b>x</b>" the depth is 1 and the text that
    // follows is still bold.
    int bold = 0, italic = 0, material = 0;
};

// Tag numbers read the same in every locale.
std::optional<float> Number(std::string_view text) {
    float v = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // The whole text must be the number, so "12px" gives nothing. from_chars also reads "inf" and
    // "nan", which the finite check turns away.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Splits at spaces and returns the first match: for "quad size=20 width=2" the key "width" gives
// "2". The key must be in lower case, since only the word is lowered. The result is a view into
// `inside` and lives no longer than that text.
std::optional<std::string_view> Value(std::string_view inside, std::string_view key) {
    // "key=value" words of a quad tag, or the value after "name=" of the other tags.
    std::size_t at = 0;
    while (at < inside.size()) {
        auto end = inside.find(' ', at);
        auto word = inside.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (word.size() > key.size() && Lower(word.substr(0, key.size())) == key && word[key.size()] == '=')
            return word.substr(key.size() + 1);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return std::nullopt;
}

// The longest tag name with its '=' ("/material", "material="), and one more so that no longer text equals one.
constexpr std::size_t kNameLength = 10;

// Returns true when the tag is consumed, and then its characters take no part in the text. Each
// failing path returns before it touches a stack or a counter, so the caller can treat the '<' as
// plain text without undoing anything. quadAdvance stays -1 for tags other than quad.
bool ApplyTag(std::string_view inside, Styles& styles, float& quadAdvance, int currentSize) {
    quadAdvance = -1;
    // Only the name decides which tag it is: lowering the whole candidate would make every failed one cost the
    // length of the text up to its '>'.
    std::string lower = Lower(inside.substr(0, kNameLength));
    // Keeps the base entry, so a stray closing tag is consumed but changes nothing.
    auto pop = [](auto& stack) {
        if (stack.size() > 1)
            stack.pop_back();
    };
    if (lower == "b")
        return ++styles.bold, true;
    // Stops at 0; otherwise a stray closing tag would cancel the next opening one.
    if (lower == "/b")
        return styles.bold = std::max(0, styles.bold - 1), true;
    if (lower == "i")
        return ++styles.italic, true;
    if (lower == "/i")
        return styles.italic = std::max(0, styles.italic - 1), true;
    if (lower == "/size")
        return pop(styles.sizes), true;
    if (lower == "/color")
        return pop(styles.colors), true;
    if (lower == "/material")
        return styles.material = std::max(0, styles.material - 1), true;
    if (lower.rfind("size=", 0) == 0) {
        auto v = Number(inside.substr(5));
        // A size below 1 or an unreadable one leaves the tag as visible text. Fractions are cut
        // off below: "size=20.7" pushes 20.
        if (!v || *v < 1)
            return false;
        styles.sizes.push_back(static_cast<int>(*v));
        return true;
    }
    if (lower.rfind("color=", 0) == 0) {
        auto c = ColorUtility::TryParseHtmlString(inside.substr(6));
        if (!c)
            return false;
        styles.colors.push_back(*c);
        return true;
    }
    if (lower.rfind("material=", 0) == 0)
        return ++styles.material, true;
    // The name must end here or be followed by a space, so "quads" is not a quad tag.
    if (lower.rfind("quad", 0) == 0 && (lower.size() == 4 || lower[4] == ' ')) {
        auto size = Value(inside, "size");
        auto width = Value(inside, "width");
        // A missing or unreadable size falls back to the current text size, and the width to 1.
        // With size 14 in force, "quad width=2" advances 28.
        float s = size ? Number(*size).value_or(static_cast<float>(currentSize)) : static_cast<float>(currentSize);
        float w = width ? Number(*width).value_or(1.0f) : 1.0f;
        quadAdvance = s * w;
        return true;
    }
    return false;
}

// Script runs of one style run: each shaped on its own with its own direction.
std::vector<std::pair<std::size_t, std::size_t>> ScriptRuns(const std::vector<char32_t>& text, std::size_t begin,
                                                            std::size_t end) {
    // Returns index pairs [begin, end) that cover the range without gaps, in text order; an empty
    // range gives none.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
    hb_script_t current = HB_SCRIPT_INVALID;
    std::size_t start = begin;
    for (std::size_t i = begin; i < end; ++i) {
        hb_script_t script = hb_unicode_script(funcs, text[i]);
        // Spaces, digits, punctuation and combining marks have no script of their own, so they
        // stay in the run already open. For Latin 'a', a space and a Hebrew letter the runs are
        // [0, 2) and [2, 3). Leading ones join the first real script.
        if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN)
            continue;
        if (current != HB_SCRIPT_INVALID && script != current) {
            runs.emplace_back(start, i);
            start = i;
        }
        current = script;
    }
    if (start < end)
        runs.emplace_back(start, end);
    return runs;
}

// Moves the level runs of line [begin, end) into their visual order by the Unicode bidirectional algorithm, the
// paragraph's direction taken from its first strong character. Inside a run the positions stay as shaped. Lines
// without right-to-left text are left as they are.
void ReorderBidiRuns(const std::vector<char32_t>& text, std::size_t begin, std::size_t end,
                     std::vector<UICharInfo>& characters) {
    // ICU works on UTF-16 while the layout counts code points. A character beyond the basic plane
    // takes two units, and both map back to it through charOf.
    std::vector<UChar> units;
    std::vector<std::size_t> charOf; // per UTF-16 unit, its character
    for (std::size_t c = begin; c < end; ++c) {
        char16_t pair[2];
        const std::size_t count = Utf::EncodeUtf16(text[c], pair);
        for (std::size_t k = 0; k < count; ++k) {
            units.push_back(static_cast<UChar>(pair[k]));
            charOf.push_back(c);
        }
    }
    if (units.empty())
        return;
    UErrorCode error = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(units.size()), 0, &error);
    if (U_FAILURE(error))
        return;
    // ICU keeps a pointer to the units instead of copying them, so the vector must stay unchanged
    // until ubidi_close.
    ubidi_setPara(bidi, units.data(), static_cast<int32_t>(units.size()), UBIDI_DEFAULT_LTR, nullptr, &error);
    if (U_SUCCESS(error) && ubidi_getDirection(bidi) != UBIDI_LTR) {
        const int32_t runs = ubidi_countRuns(bidi, &error);
        float pen = 0;
        for (int32_t r = 0; U_SUCCESS(error) && r < runs; ++r) {
            int32_t start = 0, length = 0;
            // Runs come in visual order, left to right, but start and length are in logical units,
            // hence the way back through charOf.
            ubidi_getVisualRun(bidi, r, &start, &length);
            const std::size_t first = charOf[static_cast<std::size_t>(start)];
            const std::size_t last = charOf[static_cast<std::size_t>(start + length - 1)];
            // Finds the run's extent by minimum and maximum, because in a right-to-left run the
            // first character is not the leftmost.
            float x0 = characters[first].cursorPos.x, x1 = x0;
            for (std::size_t c = first; c <= last; ++c) {
                x0 = std::min(x0, characters[c].cursorPos.x);
                x1 = std::max(x1, characters[c].cursorPos.x + characters[c].charWidth);
            }
            // Shifts the run as a block so that its left edge lands on the pen. If the first
            // visual run lies at 30 to 50 and the next at 0 to 30, they move to 0 to 20 and 20 to
            // 50.
            for (std::size_t c = first; c <= last; ++c)
                characters[c].cursorPos.x += pen - x0;
            pen += x1 - x0;
        }
    }
    ubidi_close(bidi);
}

} // namespace

// Pushes one byte offset per character, in rising order, which Layout needs for its binary search.
// Offsets are appended, so the caller passes an empty vector. NextUtf8Loose moves i forward.
std::vector<char32_t> DecodeUtf8(std::string_view text, std::vector<std::size_t>* byteStarts) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        if (byteStarts)
            byteStarts->push_back(i);
        out.push_back(Utf::NextUtf8Loose(text, i));
    }
    return out;
}

void TextGenerator::Invalidate() {
    m_characters.clear();
    m_lines.clear();
    m_verts.clear();
    m_text.clear();
    m_characterQuads.clear();
    m_fontSizeUsed = 0;
}

// Clears first, so a failed call leaves empty results and not those of the previous text.
bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings) {
    Invalidate();
    if (!settings.font || !settings.font->OpenFace())
        return false;
    if (!settings.resizeTextForBestFit)
        return Layout(text, settings, settings.fontSize);
    int low = std::max(1, settings.resizeTextMinSize);
    // A maximum below the minimum is raised to it, so at least one size is tried. The smallest
    // size is accepted even when its lines are too tall. Each try is a full layout, so the cost
    // grows with the range of sizes.
    for (int size = std::max(low, settings.resizeTextMaxSize); size >= low; --size) {
        if (!Layout(text, settings, size))
            return false;
        if (m_height <= settings.generationExtents.y || size == low)
            return true;
    }
    return true;
}

// Can run several times per Populate, so it resets or reassigns the result arrays itself. It fills
// m_height, which Populate compares with the extents. The caller has already checked that the font
// opens a face.
bool TextGenerator::Layout(std::string_view utf8, const TextGenerationSettings& settings, int fontSize) {
    auto face = settings.font->OpenFace();
    m_characters.clear();
    m_lines.clear();
    m_verts.clear();
    m_fontSizeUsed = fontSize;
    std::vector<std::size_t> starts;
    m_text = DecodeUtf8(utf8, &starts);
    const auto& text = m_text;
    const std::size_t n = text.size();
    m_characterQuads.assign(n, -1);

    // 1. Kinds and styles per character.
    std::vector<Char> chars(n);
    Styles styles;
    styles.sizes.push_back(fontSize);
    styles.colors.push_back(settings.color);
    // The first '>' after the current '<', found once for every '<' before it: a scan to the end from each '<'
    // made a text of unclosed '<' quadratic.
    std::size_t close = 0;
    for (std::size_t i = 0; i < n;) {
        if (settings.richText && text[i] == '<') {
            // Searches again only once i has passed the last '>' found. In "<<b>" the first '<'
            // finds index 3 and fails as a tag; the second reuses 3 and reads "b". With no '>'
            // left, close stays at n and later '<' cost nothing.
            if (close <= i) {
                close = i + 1;
                while (close < n && text[close] != '>')
                    ++close;
            }
            if (close < n) {
                // Character indices become byte offsets here, since the tag is cut from the UTF-8
                // text. The view leaves out both brackets.
                std::string_view inside = utf8.substr(starts[i] + 1, starts[close] - starts[i] - 1);
                float quad = -1;
                // The tag itself takes the style before it (a failed tag changes nothing).
                const int sizeBefore = styles.sizes.back();
                const Color colorBefore = styles.colors.back();
                if (ApplyTag(inside, styles, quad, sizeBefore)) {
                    for (std::size_t k = i; k <= close; ++k)
                        chars[k] = {Kind::Tag, sizeBefore, colorBefore, 0, 0};
                    // Overrides the Tag entry just written for the '<'. A negative product of size
                    // and width fails the test, and the tag then takes no space.
                    if (quad >= 0)
                        chars[i] = {Kind::Quad, sizeBefore, colorBefore, quad, quad};
                    i = close + 1;
                    continue;
                }
            }
        }
        // Bold is bit 1 and italic bit 2, so both together give 3; the cast relies on FontStyle
        // using these numbers.
        chars[i] = {Kind::Text,
                    styles.sizes.back(),
                    styles.colors.back(),
                    0,
                    0,
                    static_cast<FontStyle>((styles.bold > 0 ? 1 : 0) | (styles.italic > 0 ? 2 : 0))};
        ++i;
    }

    // 2. Style runs (text characters of one size, up to a tag, a quad or a line break) and their shaping.
    struct Segment {
        std::size_t begin, end;
    };
    std::vector<std::uint32_t> firstGlyph(n, 0); // the glyph that starts each character's cluster, for its UVs
    std::vector<bool> hasGlyph(n, false);
    // Adds to `width` and tests it for zero, so both vectors must come in zeroed and sized end -
    // begin. Step 2 calls it for whole runs, step 4 for the part of a run on one line.
    auto shapeSegment = [&](std::size_t begin, std::size_t end, std::vector<float>& x, std::vector<float>& width) {
        // Places characters begin..end-1 from 0, script run by script run; x and width are per character.
        float pen = 0;
        for (auto [rb, re] : ScriptRuns(text, begin, end)) {
            std::string_view bytes = utf8.substr(starts[rb], (re < n ? starts[re] : utf8.size()) - starts[rb]);
            auto run = settings.font->OpenFace(chars[rb].style)->Shape(bytes, chars[rb].size);
            float runWidth = 0;
            for (auto& g : run.glyphs)
                runWidth += g.xAdvance;
            float gx = pen;
            for (auto& g : run.glyphs) {
                // The character whose bytes start the cluster.
                std::size_t byte = starts[rb] + g.cluster;
                std::size_t c = static_cast<std::size_t>(
                    std::lower_bound(starts.begin() + rb, starts.begin() + re, byte) - starts.begin());
                if (c >= re)
                    c = re - 1;
                // Keeps the first glyph seen for a character; later glyphs of the same cluster
                // only add to its advance.
                if (!hasGlyph[c]) {
                    hasGlyph[c] = true;
                    firstGlyph[c] = g.glyphId;
                }
                // Several glyphs can share a cluster, so the character takes the leftmost position
                // and the sum of advances. In a ligature the first character gets the whole width
                // and the others keep 0.
                if (width[c - begin] == 0)
                    x[c - begin] = gx;
                else
                    x[c - begin] = std::min(x[c - begin], gx);
                width[c - begin] += g.xAdvance;
                gx += g.xAdvance;
            }
            pen += runWidth;
        }
    };
    auto segmentsOf = [&](std::size_t begin, std::size_t end) {
        std::vector<Segment> segments;
        std::size_t i = begin;
        while (i < end) {
            // A tag ends the run even if it changes neither size nor style, so kerning and
            // ligatures do not reach across tags.
            if (chars[i].kind != Kind::Text || text[i] == '\n') {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < end && chars[j].kind == Kind::Text && text[j] != '\n' && chars[j].size == chars[i].size &&
                   chars[j].style == chars[i].style)
                ++j;
            segments.push_back({i, j});
            i = j;
        }
        return segments;
    };
    for (auto seg : segmentsOf(0, n)) {
        std::vector<float> x(seg.end - seg.begin), w(seg.end - seg.begin);
        shapeSegment(seg.begin, seg.end, x, w);
        // These advances serve only to choose line breaks; final positions come from shaping each
        // line in step 4.
        for (std::size_t k = seg.begin; k < seg.end; ++k)
            chars[k].advance = w[k - seg.begin];
    }

    // 3. Line breaks: at '\n', and with wrap at the last blank that keeps the line inside the width.
    std::vector<std::size_t> lineStarts{0};
    {
        float lineWidth = 0;
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        std::size_t lastBlank = kNone;
        for (std::size_t i = 0; i < n; ++i) {
            if (text[i] == '\n') {
                // The '\n' belongs to the line it ends. A text ending in '\n' therefore gets one
                // more, empty line.
                lineStarts.push_back(i + 1);
                lineWidth = 0;
                lastBlank = kNone;
                continue;
            }
            lineWidth += chars[i].advance;
            if (IsBlank(text[i]))
                lastBlank = i;
            bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
            // The break falls after an earlier blank, never after the character just added. With
            // no blank on the line, a long word runs past the width unbroken.
            if (wrap && lineWidth > settings.generationExtents.x && lastBlank != kNone &&
                lastBlank + 1 > lineStarts.back() && lastBlank + 1 <= i) {
                // The blank stays on the line it ends. At width 100 with advances of 10, "aaaa
                // bbbbbbb" reaches 110 at index 10; the new line starts at 5 and already holds 60.
                lineStarts.push_back(lastBlank + 1);
                lineWidth = 0;
                for (std::size_t k = lastBlank + 1; k <= i; ++k)
                    lineWidth += chars[k].advance;
                lastBlank = kNone;
            }
        }
    }
    if (n > 0 && lineStarts.back() == n && text[n - 1] != '\n')
        lineStarts.pop_back();

    // 4. Lines, positions and quads. Heights first: the anchor and truncation need the block's height.
    const float ppu = settings.pixelsPerUnit > 0 ? settings.pixelsPerUnit : 1;
    const int anchor = static_cast<int>(settings.textAnchor);
    // The anchor number holds column and row: LowerCenter is 7, so 7 % 3 = 1 gives 0.5 across and
    // 7 / 3 = 2 gives 1 down. This depends on TextAnchor's numeric values.
    const float alignX = static_cast<float>(anchor % 3) * 0.5f;
    const float alignY = static_cast<float>(anchor / 3) * 0.5f;
    struct LineShape {
        std::size_t begin, end;
        int maxSize;
        int height;
    };
    std::vector<LineShape> shapes;
    float totalHeight = 0, shownHeight = 0;
    std::size_t shownLines = 0;
    for (std::size_t l = 0; l < lineStarts.size(); ++l) {
        // Starts from the base size, so an empty line, or one with only smaller text, keeps the
        // base height.
        LineShape shape{lineStarts[l], l + 1 < lineStarts.size() ? lineStarts[l + 1] : n, fontSize, 0};
        for (std::size_t k = shape.begin; k < shape.end; ++k)
            if (chars[k].kind == Kind::Text)
                shape.maxSize = std::max(shape.maxSize, chars[k].size);
        shape.height = static_cast<int>(std::ceil(face->Metrics(shape.maxSize).lineHeight * settings.lineSpacing));
        totalHeight += static_cast<float>(shape.height);
        // The small tolerance keeps a line that would miss the extents only by rounding.
        if (settings.verticalOverflow == VerticalWrapMode::Overflow ||
            totalHeight <= settings.generationExtents.y + 1e-3f) {
            shownLines = l + 1;
            shownHeight = totalHeight;
        }
        shapes.push_back(shape);
    }
    const float left = -settings.pivot.x * settings.generationExtents.x;
    // The anchor uses the height of the shown lines only. With extents 100, pivot 0.5, middle
    // anchor and 40 shown, top is 50 - 60 * 0.5 = 20, so the block spans 20 to -20.
    float top =
        (1 - settings.pivot.y) * settings.generationExtents.y - (settings.generationExtents.y - shownHeight) * alignY;
    m_characters.assign(n, {});
    for (std::size_t l = 0; l < shapes.size(); ++l) {
        const auto [begin, end, maxSize, height] = shapes[l];
        const bool shown = l < shownLines;
        FaceMetrics metrics = face->Metrics(maxSize);
        // The line's largest size sets the baseline, and characters of other sizes on the line sit
        // on the same one.
        float baseline = top - metrics.ascender;
        if (shown)
            m_lines.push_back(
                {static_cast<int>(begin), height, top, metrics.lineHeight - (metrics.ascender - metrics.descender)});

        float pen = 0;
        std::size_t k = begin;
        while (k < end) {
            if (chars[k].kind == Kind::Text && text[k] != '\n') {
                std::size_t j = k;
                while (j < end && chars[j].kind == Kind::Text && text[j] != '\n' && chars[j].size == chars[k].size &&
                       chars[j].style == chars[k].style)
                    ++j;
                std::vector<float> x(j - k), w(j - k);
                // Shaped again because a run may have been split by a line break; positions start
                // from this line's pen.
                shapeSegment(k, j, x, w);
                float segWidth = 0;
                for (std::size_t c = k; c < j; ++c) {
                    m_characters[c] = {{pen + x[c - k], baseline}, w[c - k]};
                    segWidth += w[c - k];
                }
                pen += segWidth;
                k = j;
                continue;
            }
            // Tags and '\n' get the current pen and zero width, so a caret at such an index still
            // has a place.
            m_characters[k] = {{pen, baseline}, chars[k].kind == Kind::Quad ? chars[k].quadWidth : 0.0f};
            pen += m_characters[k].charWidth;
            ++k;
        }
        // Must come before the anchor shift, since it lays the runs out from 0.
        ReorderBidiRuns(text, begin, end, m_characters);
        // The line's width is where its pen ended; the anchor shifts the whole line.
        const float shift = left + (settings.generationExtents.x - pen) * alignX;
        for (std::size_t c = begin; c < end; ++c)
            m_characters[c].cursorPos.x += shift;
        // Moves down before the shown check, so hidden lines still get their own positions.
        top -= static_cast<float>(height);
        if (!shown)
            continue;
        for (std::size_t c = begin; c < end; ++c) {
            const auto& info = m_characters[c];
            // Zero width covers combining marks and the later characters of a ligature, whose
            // glyphs belong to another character.
            if (info.charWidth == 0 || (chars[c].kind == Kind::Text && IsBlank(text[c])) || chars[c].kind == Kind::Tag)
                continue;
            // Taken before the four vertices are pushed, so it is the index of the quad about to
            // be added.
            m_characterQuads[c] = static_cast<int>(m_verts.size() / 4);
            FaceMetrics m = face->Metrics(chars[c].size);
            float bottom = baseline + m.descender;
            float quadTop =
                chars[c].kind == Kind::Quad ? bottom + static_cast<float>(chars[c].size) : baseline + m.ascender;
            float x0 = info.cursorPos.x, x1 = info.cursorPos.x + info.charWidth;
            UIVertex v;
            v.color = Color32::From(chars[c].color);
            Vector4 uv = chars[c].kind == Kind::Text && hasGlyph[c]
                             ? settings.font->OpenFace(chars[c].style)->GlyphUV(firstGlyph[c], chars[c].size)
                             : Vector4{};
            // Same order as the positions below: top left, top right, bottom right, bottom left.
            // The top edge takes uv.w and the bottom edge uv.y.
            const Vector4 corners[] = {{uv.x, uv.w, 0, 0}, {uv.z, uv.w, 0, 0}, {uv.z, uv.y, 0, 0}, {uv.x, uv.y, 0, 0}};
            int corner = 0;
            for (auto [px, py] :
                 {std::pair{x0, quadTop}, std::pair{x1, quadTop}, std::pair{x1, bottom}, std::pair{x0, bottom}}) {
                // Only vertices are scaled; m_characters and m_lines stay in layout pixels.
                v.position = {px / ppu, py / ppu, 0};
                v.uv0 = corners[corner++];
                m_verts.push_back(v);
            }
        }
    }
    // Counts hidden lines too, so best fit judges the whole text even with truncation on.
    m_height = totalHeight;
    return true;
}

} // namespace Platform
