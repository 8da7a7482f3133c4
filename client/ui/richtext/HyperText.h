// client/ui/richtext/HyperText.h
//
// HyperText — the older rich-text widget, built on regular expressions: a UI text whose link markup
// (<a href=P>T</a>) is rewritten into coloured text, whose image quads (<quad img=N size=S width=W height=H
// material=1/>) get child images "_sub_0", "_sub_1", ... placed over their placeholder glyphs, and whose link clicks
// reach HelfClick with the link's parameter, verbatim. All other markup goes on to the base text as it is.
// Character indexes count the characters of the text without the rich tags, a quad counting as one; vertex
// indexes are six per character.
// NOTE: an image quad whose img is not a number or not an index of `sprites` is skipped, with one logged error
// per text; the setter never throws for markup. Link boxes are the per-line boxes of the link's glyph quads.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/ui/richtext/HyperTextRegex.h"
#include "platform/engine/Math.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace Platform {
class Sprite;
}

namespace Vorex::Client::UI {

class HyperText : public Platform::Text, public Platform::IPointerClickHandler {
public:
    class HrefInfo {
    public:
        std::int32_t startIndex = 0;
        std::int32_t endIndex = 0;
        std::string param;
        std::vector<Platform::Rect> boxes; // in the text's local space, one per line the link's glyphs touch
    };
    class ImageInfo {
    public:
        std::int32_t startIndex = 0;
        std::int32_t endIndex = 0;
        std::int32_t imgIndex = 0;
        float width = 1;
        float height = 1;
    };

    static constexpr const char* kSubImagePrefix = "_sub_";
    static constexpr const char* kDefaultLinkColor = "<color=yellow>";
    static constexpr const char* kLinkColorEnd = "</color>";
    // Logged once per text that has image quads the sprites cannot show; the text follows.
    static constexpr const char* kBadImageQuadError = "HyperText: image quads skipped (img is not a sprite index): ";

    static constexpr const char* kHrefPattern = "<a href=(.*?)>(.*?)(</a>)";
    static constexpr const char* kColorRichPattern = "(<color=.*?>)(.*?)(</color>)";
    static constexpr const char* kBRichPattern = "(<b>)(.*?)(</b>)";
    static constexpr const char* kIRichPattern = "(<i>)(.*?)(</i>)";
    static constexpr const char* kSizeRichPattern = "(<size=.*?>)(.*?)(</size>)";
    static constexpr const char* kQuadRichPattern = "<quad .*?>";
    static constexpr const char* kQuadImageRichPattern =
        "<quad img=(.*?) size=(\\d+) width=(\\d+(\\.\\d+)?) height=(\\d+(\\.\\d+)?) material=1/>";

    // Compiled once for the class.
    static inline const HyperTextRegex mHrefRegex{kHrefPattern, HyperTextRegex::Singleline};
    static inline const HyperTextRegex mColorRichReg{kColorRichPattern, HyperTextRegex::IgnoreCase};
    static inline const HyperTextRegex mBRichReg{kBRichPattern, HyperTextRegex::IgnoreCase};
    static inline const HyperTextRegex mIRichReg{kIRichPattern, HyperTextRegex::IgnoreCase};
    static inline const HyperTextRegex mSizeRichReg{kSizeRichPattern, HyperTextRegex::IgnoreCase};
    static inline const HyperTextRegex mQuadRichReg{kQuadRichPattern, HyperTextRegex::IgnoreCase};
    static inline const HyperTextRegex mQuadImageRichReg{kQuadImageRichPattern, HyperTextRegex::IgnoreCase};

    // Editor-set and game-set fields.
    std::vector<std::shared_ptr<Platform::Sprite>> sprites;
    std::string linkColor = kDefaultLinkColor;
    std::function<void(const std::string&)> HelfClick;

    // Switches the child images off, keeps the markup, hands the rewritten text to the base text and prepares
    // the image quads.
    void SetText(std::string value) override;
    const std::string& OriginalText() const { return originalText; }
    // The rewritten text of `originalText` (links replaced by coloured text); fills the link list.
    std::string GetOutPutString();
    // Replaces the sprite at `index` (std::out_of_range outside `sprites`) and asks for a refresh.
    void ChangeSprite(std::size_t index, std::shared_ptr<Platform::Sprite> sprite);

    const std::vector<HrefInfo>& HrefList() const { return mHrefList; }
    const std::vector<ImageInfo>& ImgList() const { return mImgList; }
    const std::vector<std::shared_ptr<Platform::Image>>& CreatedImgs() const { return createdImgs; }
    bool IsRebuild() const { return isRebuild; }

    // The first link box under the pointer calls HelfClick with that link's parameter.
    void OnPointerClick(Platform::PointerEventData& eventData) override;
    void OnRectTransformDimensionsChange() override;
    // Refreshes the child images when a rebuild was asked for.
    void Update() override;

protected:
    void OnPopulateMesh(Platform::VertexHelper& vh) override;

private:
    class CharIndex;
    void PrepareImages();
    std::shared_ptr<Platform::Image> GetImage(std::size_t i);
    void RefreshImage(std::size_t i);
    void ComputeHrefBoxes(const Platform::VertexHelper& vh);
    // The four rich-tag collections and the quad matches of `text`.
    std::vector<HyperTextRegex::Match> CollectRichMatches(std::string_view text);
    // Characters of `text` before byte `index` that the base text shows: rich tags and all of a quad but one
    // character left out.
    std::int32_t CorrectedIndex(const CharIndex& chars, std::size_t index,
                                const std::vector<HyperTextRegex::Match>& quads) const;

    std::string originalText;
    bool isRebuild = false;
    std::vector<std::shared_ptr<Platform::Image>> createdImgs;
    std::string mTextBuilder;
    std::vector<HrefInfo> mHrefList;
    std::vector<ImageInfo> mImgList;
    std::vector<std::vector<HyperTextRegex::Match>> mRichMathcCollertions;
    // Characters of the base text (tags included, as its generator counts them): each link's text as
    // [first, end), and each image quad's '<', which carries its placeholder glyph.
    std::vector<std::pair<std::int32_t, std::int32_t>> m_hrefTextRanges;
    std::vector<std::int32_t> m_imgPlaceholders;
};

} // namespace Vorex::Client::UI
