#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ui/richtext/CHyperText.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/FreshProcess.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"

namespace Vorex::Client::UI {
namespace {

class CHyperTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        if (!Platform::Font::FindOSFontFile("DejaVuSansMono"))
            GTEST_SKIP() << "the DejaVu fonts are not installed (scripts/setup installs fonts-dejavu-core)";
        engine.emplace();
        auto o = Platform::SceneObject::Create<Platform::RectTransform>("Text");
        std::dynamic_pointer_cast<Platform::RectTransform>(o->GetTransform())->SetSize(400, 100);
        text = o->AddComponent<CHyperText>();
        text->SetFont(Platform::Font::CreateDynamicFontFromOSFont("DejaVuSansMono", 20));
        text->SetFontSize(20);
    }
    void TearDown() override {
        engine.reset();
        Vorex::Testing::FreshProcess();
    }

    static std::vector<std::pair<std::int32_t, std::int32_t>> Ranges(const std::vector<CHyperText::HyperRegion>& runs) {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (auto& r : runs)
            out.push_back(r.range);
        return out;
    }

    std::optional<Platform::Engine> engine;
    std::shared_ptr<CHyperText> text;
};

TEST_F(CHyperTextTest, EverySetReparsesAndRaisesTheVersion) {
    EXPECT_FALSE(text->HyperTagResult().has_value()) << "never set: no parse results";
    text->SetText("a<image width=20>b");
    text->SetText("a<image width=20>b");
    EXPECT_EQ(text->Version(), 2);
    EXPECT_TRUE(text->CheckVersion(2));
    EXPECT_EQ(text->OriginalText(), "a<image width=20>b");
    EXPECT_EQ(text->GetText(), "a<quad size=20 width=1.00000>b") << "the text read back is the laid-out one";
    ASSERT_TRUE(text->HyperTagResult().has_value());
    EXPECT_EQ(text->HyperTagResult()->size(), 1u);
    EXPECT_TRUE(text->IsVerticesDirty());
    text->UpdateText();
    EXPECT_EQ(text->Version(), 3);
}

TEST_F(CHyperTextTest, HrefRunsNeedTheClickCallbackBeforeTheParse) {
    text->SetText("<href id=1>link</href><underline>u</underline>");
    EXPECT_TRUE(text->HrefRegions().empty());
    EXPECT_EQ(text->UnderlineRegions().size(), 1u);
    text->Init(nullptr, nullptr, nullptr, [](const CHyperText::BoundsRegion&) {});
    EXPECT_TRUE(text->HrefRegions().empty()) << "only a parse keeps them";
    text->UpdateText();
    ASSERT_EQ(text->HrefRegions().size(), 1u);
    EXPECT_EQ(text->HrefRegions()[0].range, (std::pair<std::int32_t, std::int32_t>{0, 4}));
    EXPECT_EQ(*text->HrefRegions()[0].paramDic.Find("id"), "1");
}

TEST_F(CHyperTextTest, NestedRangesFlattenIntoRunsOfTheInnermostRange) {
    CHyperTextRegion nested("shadow");
    nested.OpenNewRange(0, {"shadow", "index=0"});
    nested.OpenNewRange(2, {"shadow", "index=1"});
    nested.OpenNewRange(4, {"shadow", "index=2"});
    nested.TryClosingRange(6);
    nested.TryClosingRange(10);
    nested.TryClosingRange(20);
    std::vector<CHyperText::HyperRegion> runs;
    CHyperText::ProcessHyperRegionCommon(nested, runs);
    EXPECT_EQ(Ranges(runs),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 2}, {2, 4}, {4, 6}, {6, 10}, {10, 20}}));
    std::vector<std::string> owners;
    for (auto& r : runs)
        owners.push_back(*r.paramDic.Find("index"));
    EXPECT_EQ(owners, (std::vector<std::string>{"0", "1", "2", "1", "0"}));

    CHyperTextRegion overlapping("shadow");
    overlapping.OpenNewRange(0);
    overlapping.TryClosingRange(5); // closes (0, ...) at 5 before the next opens
    overlapping.OpenNewRange(3);
    overlapping.TryClosingRange(8);
    runs.clear();
    CHyperText::ProcessHyperRegionCommon(overlapping, runs);
    EXPECT_EQ(Ranges(runs), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 5}, {3, 8}}));

    runs.clear();
    CHyperText::ProcessHyperRegionCommon(CHyperTextRegion("empty"), runs);
    EXPECT_TRUE(runs.empty());

    text->SetText("<shadow index=0>ab<shadow index=1>c</shadow>d</shadow>");
    EXPECT_EQ(Ranges(text->ShadowRegions()),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 2}, {2, 3}, {3, 4}}));
}

TEST_F(CHyperTextTest, BlanksTakeAnIndexButNoQuadAndAQuadTagCountsOnce) {
    text->SetText("<shadow>a b</shadow><image width=20>x");
    text->Rebuild();
    EXPECT_EQ(text->CharacterCount(), 5) << "a, blank, b, the placeholder, x";
    EXPECT_EQ(text->VertBaseCount(), 4);
    EXPECT_EQ(text->GetVertBaseIndexByCharacterIndex(0), 0);
    EXPECT_EQ(text->GetVertBaseIndexByCharacterIndex(1), std::nullopt);
    EXPECT_EQ(text->GetVertBaseIndexByCharacterIndex(2), 1);
    EXPECT_EQ(text->GetVertBaseIndexByCharacterIndex(3), 2) << "the placeholder's quad";
    EXPECT_EQ(text->GetVertBaseIndexByCharacterIndex(4), 3);
    EXPECT_EQ(text->Mesh().CurrentVertCount(), 16) << "four vertices per quad";
    ASSERT_EQ(text->LineInfos().size(), 1u);
    ASSERT_EQ(text->VertInfos().size(), 4u);
    EXPECT_EQ(text->VertInfos()[3].lineIdx, 0);
    EXPECT_FLOAT_EQ(text->BestFitMultiplier(), 1);
}

TEST_F(CHyperTextTest, BestFitMultiplierIsTheChosenSizeOverTheMaximumLessOne) {
    // The height of one line at 23 pixels: best fit from 31 down then chooses 23.
    Platform::TextGenerator probe;
    auto settings = text->GetGenerationSettings({400, 1000});
    settings.fontSize = 23;
    ASSERT_TRUE(probe.Populate("x", settings));
    std::dynamic_pointer_cast<Platform::RectTransform>(text->GetTransform())
        ->SetSize(400, static_cast<float>(probe.Lines()[0].height));
    text->SetResizeTextForBestFit(true);
    text->SetResizeTextMinSize(10);
    text->SetResizeTextMaxSize(31);
    text->SetText("x");
    text->Rebuild();
    ASSERT_EQ(text->cachedTextGenerator().FontSizeUsedForBestFit(), 23);
    EXPECT_FLOAT_EQ(text->BestFitMultiplier(), 23.0f / 30.0f);
}

TEST_F(CHyperTextTest, LinesAndQuadsFollowTheLayout) {
    text->SetText("ab\ncd");
    text->Rebuild();
    ASSERT_EQ(text->LineInfos().size(), 2u);
    EXPECT_EQ(text->LineInfos()[1].info.startCharIdx, 3);
    ASSERT_EQ(text->VertInfos().size(), 4u);
    EXPECT_EQ(text->VertInfos()[1].lineIdx, 0);
    EXPECT_EQ(text->VertInfos()[2].lineIdx, 1);
    EXPECT_EQ(text->CharacterCount(), 5) << "the line break takes an index";
    EXPECT_EQ(CHyperText::uiLayer(), 5);
}

} // namespace
} // namespace Vorex::Client::UI
