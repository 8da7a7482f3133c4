/*
 * Rewrites link markup into coloured text, finds image quads in the result, and ties both to the
 * glyphs of the generated mesh. SetText drives the first half: GetOutPutString fills the link
 * list, the base text takes the rewritten string, and PrepareImages reads it back. OnPopulateMesh
 * then measures the link boxes, collapses the image placeholders and requests a refresh, which
 * Update carries out on the child images. Link and image lists each have a parallel list of
 * character positions, filled in the same pass, and isRebuild carries requests from one frame step
 * to the next.
 */
#include "client/ui/richtext/HyperText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextGenerator.h"

namespace Vorex::Client::UI {
// Byte offsets of a text to character indexes, as the text generator counts characters. Most chat is ASCII,
// where the two are the same and nothing needs decoding.
class HyperText::CharIndex {
public:
    explicit CharIndex(std::string_view text)
        : m_size(text.size()),
          m_ascii(std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        if (!m_ascii)
            Platform::DecodeUtf8(text, &m_starts);
    }
    std::int32_t At(std::size_t byte) const {
        if (m_ascii)
            return static_cast<std::int32_t>(std::min(byte, m_size));
        // An offset at or past the end gives the full character count, so Count also works for a
        // span that ends with the text.
        if (byte >= m_size)
            return static_cast<std::int32_t>(m_starts.size());
        // Counts the characters that start before the byte. A two-byte character followed by a
        // one-byte one has starts 0 and 2, so byte 2 gives index 1. The binary search relies on
        // ascending starts.
        return static_cast<std::int32_t>(std::lower_bound(m_starts.begin(), m_starts.end(), byte) - m_starts.begin());
    }
    std::int32_t Count(std::size_t byte, std::size_t length) const { return At(byte + length) - At(byte); }

private:
    std::vector<std::size_t> m_starts;
    std::size_t m_size;
    bool m_ascii;
};

namespace {

// Accepts a text only when the number uses all of it: "12" parses, while "12px", an empty text and
// a value out of range give nullopt. from_chars ignores the locale and takes neither leading
// blanks nor a plus sign.
template <class T> std::optional<T> ParseWhole(std::string_view s) {
    T value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end != s.data() + s.size())
        return std::nullopt;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            return std::nullopt;
    return value;
}

std::shared_ptr<Platform::RectTransform> RectOf(const std::shared_ptr<Platform::SceneObject>& o) {
    return std::dynamic_pointer_cast<Platform::RectTransform>(o->GetTransform());
}

} // namespace

// Overwrites the member collections that CorrectedIndex reads, so it must run on a text before
// indexes of that same text are corrected. The quads are returned separately because they are
// counted by another rule.
std::vector<HyperTextRegex::Match> HyperText::CollectRichMatches(std::string_view text) {
    mRichMathcCollertions.clear();
    for (const auto* regex : {&mColorRichReg, &mBRichReg, &mIRichReg, &mSizeRichReg})
        mRichMathcCollertions.push_back(regex->Matches(text));
    return mQuadRichReg.Matches(text);
}

std::int32_t HyperText::CorrectedIndex(const CharIndex& chars, std::size_t index,
                                       const std::vector<HyperTextRegex::Match>& quads) const {
    std::int32_t c = chars.At(index);
    // Groups 1 and 3 are the opening and closing tags; group 2, the text between them, stays
    // counted. With two letters in bold tags before byte 9, the result is 9 - 3 - 4 = 2. A tag
    // that starts exactly at the index is not subtracted.
    for (const auto& collection : mRichMathcCollertions)
        for (const auto& m : collection)
            for (std::size_t g : {1u, 3u})
                if (m.groups[g].index < index)
                    c -= chars.Count(m.groups[g].index, m.groups[g].length);
    // A quad still stands for one character, hence its length less one. The strict comparison
    // keeps a quad from shortening its own index.
    for (const auto& q : quads)
        if (q.Index() < index)
            c -= chars.Count(q.Index(), q.Length()) - 1;
    return c;
}

std::string HyperText::GetOutPutString() {
    mTextBuilder.clear();
    mHrefList.clear();
    m_hrefTextRanges.clear();
    if (originalText.empty()) {
        mRichMathcCollertions.clear();
        return {};
    }
    const std::string_view input = originalText;
    const auto quads = CollectRichMatches(input);
    const CharIndex chars(input);
    // Kept as byte positions until the builder is complete, since the character index is built
    // once over the finished output.
    std::vector<std::pair<std::size_t, std::size_t>> textBytes; // each link's text in the builder
    std::size_t position = 0;
    std::int32_t hiddenByLinks = 0; // markup of earlier links that the output no longer has
    for (const auto& m : mHrefRegex.Matches(input)) {
        mTextBuilder.append(input.substr(position, m.Index() - position));
        mTextBuilder.append(linkColor);
        const auto linkText = m.Value(input, 2);
        textBytes.emplace_back(mTextBuilder.size(), linkText.size());
        mTextBuilder.append(linkText);
        mTextBuilder.append(kLinkColorEnd);
        // The earlier links' own markup is counted out too: it is no text of the output, so without this every
        // link after the first would point past its characters.
        const std::int32_t c = CorrectedIndex(chars, m.Index(), quads) - hiddenByLinks;
        // Vertex indexes are inclusive at both ends: a two-character link at c = 1 gets 6 to (1 +
        // 2) * 6 - 1 = 17.
        HrefInfo info;
        info.startIndex = c * 6;
        info.endIndex = (c + chars.Count(m.groups[2].index, m.groups[2].length)) * 6 - 1;
        info.param = std::string(m.Value(input, 1));
        mHrefList.push_back(std::move(info));
        // Must follow the use of hiddenByLinks above, as a link's own markup shifts just the links
        // after it. A 16-character link with a 2-character text hides 14, so a next link at
        // character 18 gets c = 4.
        hiddenByLinks += chars.Count(m.Index(), m.Length()) - chars.Count(m.groups[2].index, m.groups[2].length);
        position = m.Index() + m.Length();
    }
    mTextBuilder.append(input.substr(position));
    // These ranges count the inserted colour tags too, unlike startIndex and endIndex. After one
    // letter and the 14-character default colour tag, a two-character link text is [15, 17).
    const CharIndex outputChars(mTextBuilder);
    for (auto [at, length] : textBytes)
        m_hrefTextRanges.emplace_back(outputChars.At(at), outputChars.At(at + length));
    return mTextBuilder;
}

void HyperText::SetText(std::string value) {
    if (auto transform = GetTransform()) {
        // Child names are numbered without gaps from 0, so the first missing one ends the search.
        for (int i = 0; i < transform->ChildCount(); ++i) {
            auto child = transform->Find(kSubImagePrefix + std::to_string(i));
            if (!child)
                break;
            child->GetSceneObject()->SetActive(false);
        }
    }
    // The order matters: GetOutPutString reads originalText, and PrepareImages reads the text that
    // the base class was just given.
    originalText = std::move(value);
    Platform::Text::SetText(GetOutPutString());
    PrepareImages();
}

void HyperText::PrepareImages() {
    mImgList.clear();
    m_imgPlaceholders.clear();
    const std::string_view output = GetText();
    const auto quads = CollectRichMatches(output);
    const CharIndex chars(output);
    bool skipped = false;
    for (const auto& q : mQuadImageRichReg.Matches(output)) {
        // Group 5 is the height because group 4 is the optional fraction inside the width. The
        // pattern lets any text through as img, so the parse decides whether it is a number.
        auto imgIndex = ParseWhole<std::int32_t>(q.Value(output, 1));
        auto size = ParseWhole<float>(q.Value(output, 2));
        auto height = ParseWhole<float>(q.Value(output, 5));
        // The sign is tested before the cast to an unsigned size. Size and height can each be
        // finite while their product overflows float, so the product is tested as well.
        if (!imgIndex || *imgIndex < 0 || static_cast<std::size_t>(*imgIndex) >= sprites.size() || !size || !height ||
            !std::isfinite(*size * *height)) {
            skipped = true;
            continue;
        }
        const std::int32_t c = CorrectedIndex(chars, q.Index(), quads);
        ImageInfo info;
        info.startIndex = c * 6;
        info.endIndex = c * 6 + 5;
        info.imgIndex = *imgIndex;
        // The height attribute is a factor of the size: size 20 with height 1.5 gives an image 20
        // wide and 30 high.
        info.width = *size;
        info.height = *size * *height;
        mImgList.push_back(info);
        // The placeholder is the uncorrected character index, tags included, because it is looked
        // up in the generator's per-character quads. It must be pushed together with the info so
        // that both lists share an index.
        m_imgPlaceholders.push_back(chars.At(q.Index()));
    }
    if (skipped)
        Platform::Log::Error(std::string(kBadImageQuadError) + originalText);
}

void HyperText::ChangeSprite(std::size_t index, std::shared_ptr<Platform::Sprite> sprite) {
    // An index out of range throws here, before a refresh is requested.
    sprites.at(index) = std::move(sprite);
    isRebuild = true;
}

// Gives image i, switched on again if cached, else taken from a child of that name or newly
// created. An image not yet cached is appended, so callers must ask for indexes in ascending order
// from 0 without gaps; Update does.
std::shared_ptr<Platform::Image> HyperText::GetImage(std::size_t i) {
    if (i < createdImgs.size()) {
        createdImgs[i]->GetSceneObject()->SetActive(true);
        return createdImgs[i];
    }
    isRebuild = true;
    const std::string name = kSubImagePrefix + std::to_string(i);
    std::shared_ptr<Platform::SceneObject> object;
    if (auto child = GetTransform()->Find(name))
        object = child->GetSceneObject();
    else {
        object = Platform::SceneObject::Create<Platform::RectTransform>(name);
        object->GetTransform()->SetParent(GetTransform(), false);
    }
    auto image = object->GetComponent<Platform::Image>();
    if (!image)
        image = object->AddComponent<Platform::Image>();
    createdImgs.push_back(image);
    // Outside play mode the object stays off, as the editor keeps it.
    object->SetActive(Platform::Application::IsPlaying());
    // A new image is placed by the next mesh population.
    SetVerticesDirty();
    return image;
}

void HyperText::RefreshImage(std::size_t i) {
    const auto& info = mImgList[i];
    auto image = GetImage(i);
    // Undoes the zero scale that Update gives to images a shorter list did not need.
    image->GetTransform()->SetLocalScale({1, 1, 1});
    // The list may have shrunk since the text was set: an index it no longer has shows nothing.
    const auto index = static_cast<std::size_t>(info.imgIndex);
    image->SetSprite(index < sprites.size() ? sprites[index] : nullptr);
    if (auto rect = RectOf(image->GetSceneObject()))
        rect->SetSize({info.width, info.height});
}

void HyperText::Update() {
    if (!isRebuild)
        return;
    // Cleared before the loops, since GetImage sets it again when it adds an image; clearing it
    // afterwards would drop that request.
    isRebuild = false;
    const std::size_t n = createdImgs.size();
    const std::size_t m = mImgList.size();
    for (std::size_t i = 0; i < m; ++i)
        RefreshImage(i);
    // Surplus images are kept for reuse and hidden by scale: with five created and three needed,
    // images 3 and 4 shrink to zero.
    for (std::size_t i = m; i < n; ++i)
        GetImage(i)->GetTransform()->SetLocalScale({0, 0, 0});
}

void HyperText::OnPopulateMesh(Platform::VertexHelper& vh) {
    Platform::Text::OnPopulateMesh(vh);
    // Runs before the placeholders are collapsed below, so a quad inside a link still has its full
    // extent in the link's box.
    ComputeHrefBoxes(vh);
    const auto& quadOf = cachedTextGenerator().CharacterQuads();
    for (std::size_t k = mImgList.size(); k-- > 0;) {
        // A negative entry means that the character has no quad. Quad q uses vertices 4q to 4q +
        // 3, so the last of them must exist in the mesh.
        const auto placeholder = static_cast<std::size_t>(m_imgPlaceholders[k]);
        if (placeholder >= quadOf.size() || quadOf[placeholder] < 0 ||
            quadOf[placeholder] * 4 + 3 >= vh.CurrentVertCount())
            continue; // laid out past the rectangle: no glyph to stand on
        const int base = quadOf[placeholder] * 4;
        Platform::UIVertex corner;
        vh.PopulateUIVertex(corner, base + 3);
        // Moving the other three corners onto the bottom-left one leaves a quad without area,
        // which hides the placeholder glyph under its image.
        for (int v = 0; v < 3; ++v)
            vh.SetUIVertex(corner, base + v);
        // At the first population the images may not exist yet. The refresh requested below lets
        // Update create them, and their creation dirties the vertices for another pass that places
        // them.
        if (k < createdImgs.size()) {
            const auto& info = mImgList[k];
            createdImgs[k]->GetTransform()->SetLocalPosition(
                {corner.position.x + info.width / 2, corner.position.y + info.height / 4, 0});
        }
    }
    isRebuild = true;
}

void HyperText::ComputeHrefBoxes(const Platform::VertexHelper& vh) {
    const auto& generator = cachedTextGenerator();
    const auto& quadOf = generator.CharacterQuads();
    const auto& lines = generator.Lines();
    for (std::size_t h = 0; h < mHrefList.size(); ++h) {
        auto& boxes = mHrefList[h].boxes;
        // The mesh can be populated repeatedly for one text, so boxes from the previous layout are
        // dropped first.
        boxes.clear();
        int boxLine = -1;
        for (std::int32_t c = m_hrefTextRanges[h].first; c < m_hrefTextRanges[h].second; ++c) {
            if (c < 0 || static_cast<std::size_t>(c) >= quadOf.size() || quadOf[c] < 0 ||
                quadOf[c] * 4 + 3 >= vh.CurrentVertCount())
                continue;
            const int line = static_cast<int>(std::upper_bound(lines.begin(), lines.end(), c,
                                                               [](std::int32_t ch, const Platform::UILineInfo& l) {
                                                                   return ch < l.startCharIdx;
                                                               }) -
                                              lines.begin()) -
                             1;
            Platform::UIVertex topLeft, bottomRight;
            vh.PopulateUIVertex(topLeft, quadOf[c] * 4);
            vh.PopulateUIVertex(bottomRight, quadOf[c] * 4 + 2);
            const float x0 = topLeft.position.x, x1 = bottomRight.position.x;
            const float y0 = bottomRight.position.y, y1 = topLeft.position.y;
            if (line != boxLine || boxes.empty()) {
                boxes.push_back({x0, y0, x1 - x0, y1 - y0});
                boxLine = line;
                continue;
            }
            // Same line: the box grows to the union of both. A box from 0 to 10 joined with a
            // glyph from 10 to 18 becomes 18 wide, and differing glyph heights widen it
            // vertically.
            auto& box = boxes.back();
            const float left = std::min(box.x, x0), right = std::max(box.x + box.width, x1);
            const float bottom = std::min(box.y, y0), top = std::max(box.y + box.height, y1);
            box = {left, bottom, right - left, top - bottom};
        }
    }
}

void HyperText::OnPointerClick(Platform::PointerEventData& eventData) {
    auto rect = std::dynamic_pointer_cast<Platform::RectTransform>(GetTransform());
    // Canvases render in screen space here, so the press camera does not enter the conversion.
    auto local = Platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect.get(), eventData.position);
    if (!local)
        return;
    for (const auto& href : mHrefList)
        for (const auto& box : href.boxes)
            if (box.Contains(*local)) {
                // An empty std::function throws when called, hence the test.
                if (HelfClick)
                    HelfClick(href.param);
                // Leaves both loops at once, so overlapping boxes give one click, and the list is
                // not walked further after a handler that may have set a new text.
                return;
            }
}

// Goes through the full SetText path again with the kept markup. The argument is taken by value,
// so moving it into originalText does not move the member onto itself.
void HyperText::OnRectTransformDimensionsChange() {
    SetText(originalText);
}

} // namespace Vorex::Client::UI
