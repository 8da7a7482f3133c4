// The texts of the UI widgets, each against its stated literal.
#include "client/ui/controls/CButton.h"
#include "client/ui/controls/DragImage.h"
#include "client/ui/controls/UIRayCaster.h"
#include "client/ui/controls/UITemplateFields.h"
#include "client/ui/controls/UITextMeshLinebreak.h"
#include "client/ui/controls/UIToggleTransition.h"
#include "client/ui/panels/ImageSpriteWebLoader.h"
#include "client/ui/panels/RawImageTextureWebLoader.h"
#include "client/ui/panels/UIBlurLayer.h"
#include "client/ui/panels/UICanvasRoot.h"
#include "client/ui/panels/UIScene.h"
#include "client/ui/panels/UIStaticBg.h"
#include "client/ui/richtext/CHyperText.h"
#include "client/ui/richtext/CHyperTextMarkup.h"
#include "client/ui/richtext/HyperText.h"
#include "client/ui/scroll/CCyclicList.h"
#include "client/ui/scroll/CScrollRect.h"
#include "client/ui/scroll/UIMultiScroller.h"
#include "platform/testing/FixedText.h"

namespace {

using Tarsel::UI::CButton;
using Vorex::Client::UI::CHyperTextRegionTagParser;
using Vorex::Client::UI::CHyperTextTagParser;
using Vorex::Client::UI::UICanvasRoot;
using Vorex::Testing::FixedText;
using Vorex::Testing::FixedTextTest;

// Each row holds a label, the constant as the code has it and the text it must equal, so a wanted
// change of text has to be made in both places. The three child names are also the names
// MakeCanvasRoot gives the objects under UIRoot.
const FixedText kCanvasRoot[] = {
    {"UICanvasRoot_kNotSingleton", UICanvasRoot::kNotSingleton, "UICanvasRoot should be singleton"},
    {"UICanvasRoot_kCameraChild", UICanvasRoot::kCameraChild, "Camera"},
    {"UICanvasRoot_kCanvasChild", UICanvasRoot::kCanvasChild, "Canvas"},
    {"UICanvasRoot_kOverlayChild", UICanvasRoot::kOverlayChild, "Canvas_Overlay"},
    {"UICanvasRoot_kChildMissing", UICanvasRoot::kChildMissing, "UICanvasRoot: child not found: "},
    {"UICanvasRoot_kNoRoot", UICanvasRoot::kNoRoot, "UICanvasRoot: no registered root"},
    {"UICanvasRoot_kNoMainCamera", UICanvasRoot::kNoMainCamera, "UICanvasRoot: MainCamera is not set"},
};
// Nothing else in the file uses the tables: a table is checked only through its own line like this
// one, so a new table needs one too.
VOREX_PIN_FIXED_TEXTS(CanvasRoot, kCanvasRoot);

// The prefixes end in an underscore, so a suffix can follow directly. Note that pointer_down is
// written with an inner underscore and beginlongpress without one. The last row reads four fields
// of freshly constructed buttons and joins them with "|", so one changed default fails the whole
// row.
const FixedText kButton[] = {
    {"CButton_kClickPrefix", CButton::kClickPrefix, "md_cbutton_click_"},
    {"CButton_kPointerDownPrefix", CButton::kPointerDownPrefix, "md_cbutton_pointer_down_"},
    {"CButton_kPointerUpPrefix", CButton::kPointerUpPrefix, "md_cbutton_pointer_up_"},
    {"CButton_kBeginLongPressPrefix", CButton::kBeginLongPressPrefix, "md_cbutton_beginlongpress_"},
    {"CButton_kEndLongPressPrefix", CButton::kEndLongPressPrefix, "md_cbutton_endlongpress_"},
    {"CButton_kProfilerMarker", CButton::kProfilerMarker, "Button.onClick"},
    {"CButton_kBeginLongPressMethod", CButton::kBeginLongPressMethod, "OnBeginLongPress"},
    {"CButton_defaults",
     CButton().cueName + "|" + CButton().cueSheet + "|" + CButton().pointerDown + "|" + CButton().pointerUp,
     "sfx_com_btn|sfx_com|ani_btn_pointer_down|ani_btn_pointer_up"},
};
VOREX_PIN_FIXED_TEXTS(Button, kButton);

// The Chinese text says that the scaling mode is not supported at present and asks for the anchor
// mode instead. The two toggle triggers read "Pressed" and "Normal", unlike the names of their
// constants. The space at the end of "Hit " counts in the comparison.
const FixedText kControls[] = {
    {"UIRayCaster_kHitHeader", Vorex::Client::UI::UIRayCaster::kHitHeader, "Hit ------------------------------"},
    {"UIRayCaster_kHitPrefix", Vorex::Client::UI::UIRayCaster::kHitPrefix, "Hit "},
    {"DragImage_kIconName", Vorex::Client::UI::DragImage::kIconName, "icon"},
    {"UITextMeshLinebreak_kStretchedError", Assets::Tarsel::UI::UITextMeshLinebreak::kStretchedError,
     "当前不支持放缩模式，请使用锚点模式"},
    {"UIToggleTransition_kSelectedTrigger", Vorex::Client::UI::UIToggleTransition::kSelectedTrigger, "Pressed"},
    {"UIToggleTransition_kUnselectedTrigger", Vorex::Client::UI::UIToggleTransition::kUnselectedTrigger, "Normal"},
};
VOREX_PIN_FIXED_TEXTS(Controls, kControls);

// Turns a whole table into one text, so a single row can pin its entries, their number and their
// order: entries "a" and "b" give "a|b|". The table is taken by value, so it must be a copyable
// container; a plain array would arrive as a pointer and could not be looped over.
std::string Joined(auto table) {
    std::string text;
    // The conversion to std::string lets entries be C strings or string views, as a view can't be
    // joined to the "|" literal with +.
    for (auto entry : table)
        text += std::string(entry) + "|";
    return text;
}

// In the quad format, F5 asks for five decimals: size 24 and width 1.5 give "<quad size=24
// width=1.50000>". The region table alternates opening and closing tags, and swapping two entries
// fails the row. Opening tags stop before ">", which leaves room for attributes. The underline
// probe is one character but three bytes in UTF-8, so the file's encoding matters.
const FixedText kMarkup[] = {
    {"CHyperText_kUnderlineProbe", Vorex::Client::UI::CHyperText::kUnderlineProbe, "▬"},
    {"CHyperText_kUILayerName", Vorex::Client::UI::CHyperText::kUILayerName, "UI"},
    {"CHyperTextTagParser_kQuadFormat", CHyperTextTagParser::kQuadFormat, "<quad size={0} width={1:F5}>"},
    {"CHyperTextTagParser_lookup", Joined(CHyperTextTagParser::lookup), "<image|<rawimage|<prefab|<entity|<custom|"},
    {"CHyperTextRegionTagParser_lookup", Joined(CHyperTextRegionTagParser::lookup),
     "<bestfitoutline|</bestfitoutline>|<shadow|</shadow>|<href|</href>|<underline|</underline>|<vertexoffset|"
     "</vertexoffset>|<customregion|</customregion>|"},
};
VOREX_PIN_FIXED_TEXTS(Markup, kMarkup);

using Vorex::Client::UI::HyperText;
// The lazy (.*?) makes a match end at the first closing tag; a greedy one would join two links on
// a line into one. Group numbers are part of what is pinned. In the image quad pattern the
// optional fractions are groups too: img is 1, size 2, width 3, its fraction 4, height 5 and its
// fraction 6. For width=1.5, group 3 is "1.5" and group 4 is ".5". The size must be a whole
// number.
const FixedText kRegexHyperText[] = {
    {"HyperText_kSubImagePrefix", HyperText::kSubImagePrefix, "_sub_"},
    {"HyperText_kDefaultLinkColor", HyperText::kDefaultLinkColor, "<color=yellow>"},
    {"HyperText_kLinkColorEnd", HyperText::kLinkColorEnd, "</color>"},
    {"HyperText_kBadImageQuadError", HyperText::kBadImageQuadError,
     "HyperText: image quads skipped (img is not a sprite index): "},
    {"HyperText_kHrefPattern", HyperText::kHrefPattern, "<a href=(.*?)>(.*?)(</a>)"},
    {"HyperText_kColorRichPattern", HyperText::kColorRichPattern, "(<color=.*?>)(.*?)(</color>)"},
    {"HyperText_kBRichPattern", HyperText::kBRichPattern, "(<b>)(.*?)(</b>)"},
    {"HyperText_kIRichPattern", HyperText::kIRichPattern, "(<i>)(.*?)(</i>)"},
    {"HyperText_kSizeRichPattern", HyperText::kSizeRichPattern, "(<size=.*?>)(.*?)(</size>)"},
    {"HyperText_kQuadRichPattern", HyperText::kQuadRichPattern, "<quad .*?>"},
    {"HyperText_kQuadImageRichPattern", HyperText::kQuadImageRichPattern,
     R"(<quad img=(.*?) size=(\d+) width=(\d+(\.\d+)?) height=(\d+(\.\d+)?) material=1/>)"},
};
VOREX_PIN_FIXED_TEXTS(RegexHyperText, kRegexHyperText);

using Vorex::Client::UI::UITemplateFields;
// These are type names kept as plain strings, so renaming a class would not change them; case
// counts in the comparison.
const FixedText kTemplateFields[] = {
    {"UITemplateFields_kRectTransform", UITemplateFields::kRectTransform, "RectTransform"},
    {"UITemplateFields_kText", UITemplateFields::kText, "Text"},
    {"UITemplateFields_kImage", UITemplateFields::kImage, "Image"},
    {"UITemplateFields_kCButton", UITemplateFields::kCButton, "CButton"},
    {"UITemplateFields_kUIFacade", UITemplateFields::kUIFacade, "UIFacade"},
};
VOREX_PIN_FIXED_TEXTS(TemplateFields, kTemplateFields);

using Vorex::Client::UI::ImageSpriteWebLoader;
using Vorex::Client::UI::RawImageTextureWebLoader;
using Vorex::Client::UI::WebImageLoader;

// kProfileFile repeats the text of kProfileFolder at its start, so a change of folder touches both
// rows. The two cache folder names differ, which keeps the loaders' folders apart. The error and
// success logs both begin with the whole of kLoadLog, so a search for that text finds all three.
const FixedText kWebImages[] = {
    {"WebImageLoader_kNameRefused", WebImageLoader::kNameRefused, "WebImageLoader: URL file name not cached: "},
    {"WebImageLoader_kCacheFolderFailed", WebImageLoader::kCacheFolderFailed,
     "WebImageLoader: cache folder not made: "},
    {"ImageSpriteWebLoader_kCacheFolderName", ImageSpriteWebLoader::kCacheFolderName, "ImageSpriteWebLoader"},
    {"ImageSpriteWebLoader_kDownloadLog", ImageSpriteWebLoader::kDownloadLog, "DownloadTexture->"},
    {"ImageSpriteWebLoader_kLoadFailed", ImageSpriteWebLoader::kLoadFailed, "ImageSpriteWebLoader: load failed: "},
    {"ImageSpriteWebLoader_kCacheWriteFailed", ImageSpriteWebLoader::kCacheWriteFailed,
     "ImageSpriteWebLoader: cache write failed: "},
    {"RawImageTextureWebLoader_kCacheFolderName", RawImageTextureWebLoader::kCacheFolderName,
     "RawImageTextureWebLoader"},
    {"RawImageTextureWebLoader_kProfileFolder", RawImageTextureWebLoader::kProfileFolder, "/Profiles/"},
    {"RawImageTextureWebLoader_kProfileFile", RawImageTextureWebLoader::kProfileFile, "/Profiles/FacebookImage.png"},
    {"RawImageTextureWebLoader_kLoadLog", RawImageTextureWebLoader::kLoadLog, "<<<<<<<<<<<< LoadProfile "},
    {"RawImageTextureWebLoader_kErrorLog", RawImageTextureWebLoader::kErrorLog, "<<<<<<<<<<<< LoadProfile error "},
    {"RawImageTextureWebLoader_kSuccessLog", RawImageTextureWebLoader::kSuccessLog, "<<<<<<<<<<<< LoadProfile success"},
    {"RawImageTextureWebLoader_kProfileWriteFailed", RawImageTextureWebLoader::kProfileWriteFailed,
     "RawImageTextureWebLoader: profile write failed: "},
};
VOREX_PIN_FIXED_TEXTS(WebImages, kWebImages);

// "{0}" is a slot to be filled in: with 3, the texture name becomes "BlurRT-3". Losing the slot
// would give all textures the same name.
const FixedText kStage[] = {
    {"UIScene_kNoSize", Vorex::Client::UI::UIScene::kNoSize,
     "UIScene: the raw image has no size, no render texture taken"},
    {"UIBlurLayer_kDefaultShaderPath", Vorex::Framework::UI::UIBlurLayer::kDefaultShaderPath, "UIBlurLayer"},
    {"UIBlurLayer_kCommandBufferName", Vorex::Framework::UI::UIBlurLayer::kCommandBufferName, "BlurLayer"},
    {"UIBlurLayer_kTextureName", Vorex::Framework::UI::UIBlurLayer::kTextureName, "BlurRT-{0}"},
    {"UIBlurLayer_kDownSampleValue", Vorex::Framework::UI::UIBlurLayer::kDownSampleValue, "_DownSampleValue"},
    {"UIBlurLayer_kShaderNotLoaded", Vorex::Framework::UI::UIBlurLayer::kShaderNotLoaded,
     "UIBlurLayer: no blur shader of three passes loads from {0}"},
    {"UIStaticBg_kCommandBufferName", Vorex::Client::UI::UIStaticBg::kCommandBufferName, "UIStaticBg"},
};
VOREX_PIN_FIXED_TEXTS(Stage, kStage);

// The Chinese text reports that the computed index, slot {0}, and the counted index, slot {1}, are
// not equal, so the order of the two slots matters. "Scroll_" is the start of the item names that
// the multi scroller's tests expect, such as "Scroll_07".
const FixedText kScroll[] = {
    {"CCyclicList_kTotalCountInvalid", Vorex::Client::UI::CCyclicList::kTotalCountInvalid,
     "Error, totalCount is vaild!"},
    {"CCyclicList_kIndexMismatch", Vorex::Client::UI::CCyclicList::kIndexMismatch,
     "计算索引:{0},计数索引{1}计算出的索引和计数的索引值不相等..."},
    {"CCyclicList_kMissingSetup", Vorex::Client::UI::CCyclicList::kMissingSetup,
     "CCyclicList needs onInitHandler, a cell template and a content"},
    {"CScrollRect_kScrollToNeedsViewport", Tarsel::UI::CScrollRect::kScrollToNeedsViewport,
     "CScrollRect.ScrollTo needs a viewport and a content"},
    {"CScrollRect_kLoopChildMissing", Tarsel::UI::CScrollRect::kLoopChildMissing,
     "CScrollRect loop: no content child at the loop's index"},
    {"UIMultiScrollIndex_kNamePrefix", Vorex::Framework::UI::UIMultiScrollIndex::kNamePrefix, "Scroll_"},
};
VOREX_PIN_FIXED_TEXTS(Scroll, kScroll);

} // namespace
