// The debug window over a real id file and favourites file: the selection from "_DebugId", the rows as folders
// open and close, favourites marked in the tree and unmarked in the favourites list, the range presets, the view
// mode's colour card, the keyword on disable, and a missing id file.
#include "artcode-debug/tests/EngineFixture.h"
#include "artcode-debug/window/ShaderDebugRuntimeTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/bundles/AssetBundle.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"

namespace ArtCode::TATools {
namespace {

namespace fs = std::filesystem;

class WindowTest : public Testing::EngineFixture {
protected:
    void SetUp() override {
        // The base fixture comes up before the id file is written, and each test opens its window
        // after that, so a test can still change the debug id or remove the file first.
        EngineFixture::SetUp();
        // The row counts and indexes below follow from this text: Top lies at the root, Ambient in
        // Lighting, Diffuse and Specular in Lighting/GI. An added or moved line shifts them.
        Write(IdFile(), "1 Top\n12 Lighting/GI/Diffuse\n13 Lighting/Ambient\n14 Lighting/GI/Specular\n");
    }
    void TearDown() override {
        // The data is held in a static member and outlives the window, so it is dropped here.
        // Otherwise the next test could start with this test's outputs and selection.
        ShaderDebugRuntimeTool::shaderDebugData.reset();
        EngineFixture::TearDown();
    }
    std::string Favourites() const { return Read(FavoriteFile()); }
    // Creating the window does not fill its list. Tests that change what is listed step the engine
    // once more before they count rows.
    std::shared_ptr<ShaderDebugRuntimeTool> Open() {
        auto tool = ShaderDebugRuntimeTool::CreateWindow(skin);
        engine->Step(1 / 60.0f); // the first frame builds the list
        return tool;
    }
    // Gives null when the list has no item for the index. The cast is unchecked, so it holds only
    // while the list's rows are ShaderDebugField. Fetch a row again after a step, since items are
    // recycled and may then stand for another index.
    static ShaderDebugField* Row(const ShaderDebugRuntimeTool& tool, int index) {
        return static_cast<ShaderDebugField*>(tool.listView->ItemAt(index));
    }
    std::shared_ptr<UISkin> skin = std::make_shared<UISkin>();
};

TEST_F(WindowTest, OpeningSelectsTheOutputOfTheCurrentDebugId) {
    // The id must be set before the window opens, because opening is what turns it into a
    // selection.
    ShaderDebug::ShowId(13);
    auto tool = Open();
    ASSERT_NE(ShaderDebugRuntimeTool::shaderDebugData->selectedData(), nullptr);
    EXPECT_EQ(ShaderDebugRuntimeTool::shaderDebugData->selectedData()->Id(), 13);
    // The label joins the id and the last part of the path, so 13 with Lighting/Ambient reads
    // "13:Ambient".
    EXPECT_EQ(tool->selectedOutputText->variableNameText->GetText(), "13:Ambient");
}

TEST_F(WindowTest, AnIdNotInTheFileSelectsNothing) {
    ShaderDebug::ShowId(99);
    auto tool = Open();
    // An unknown id gives a null selection and an empty label; there is no fallback to the first
    // output.
    EXPECT_EQ(ShaderDebugRuntimeTool::shaderDebugData->selectedData(), nullptr);
    EXPECT_EQ(tool->selectedOutputText->variableNameText->GetText(), "");
}

TEST_F(WindowTest, FoldersOpenAndCloseTheirSubtreesAndOutputsAreSelectedByClicks) {
    auto tool = Open();
    // Folders come before outputs: Lighting is row 1 and Top row 2, although Top is first in the
    // file and has the lowest id.
    EXPECT_EQ(tool->ItemCount(), 3); // root, Lighting, Top
    ShaderDebugField* lighting = Row(*tool, 1);
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(lighting->nameText->GetText(), "Lighting");
    EXPECT_EQ(lighting->IsExpanded(), ShaderDebugField::ExpandedState::Collapsed);
    lighting->OnClick(); // a folder click expands it
    engine->Step(1 / 60.0f);
    EXPECT_EQ(tool->ItemCount(), 5); // + GI, Ambient
    EXPECT_EQ(Row(*tool, 1)->IsExpanded(), ShaderDebugField::ExpandedState::Expanded);
    Row(*tool, 2)->OnClick(); // GI
    engine->Step(1 / 60.0f);
    // GI adds Diffuse and Specular, 5 + 2 = 7. The rows are now root, Lighting, GI, Diffuse,
    // Specular, Ambient, Top.
    EXPECT_EQ(tool->ItemCount(), 7);
    EXPECT_EQ(Row(*tool, 3)->nameText->GetText(), "Diffuse");
    EXPECT_EQ(Row(*tool, 3)->IsExpanded(), ShaderDebugField::ExpandedState::ArrowHidden);
    // The indent grows with depth: Diffuse lies three levels below the root, through Lighting and
    // GI.
    EXPECT_EQ(Row(*tool, 3)->contentIndent, 3.0f * skin->IndentAmount());

    Row(*tool, 4)->OnClick(); // Specular: selected
    engine->Step(1 / 60.0f);
    EXPECT_EQ(ShaderDebug::GetId(), 14);
    EXPECT_EQ(tool->selectedOutputText->variableNameText->GetText(), "14:Specular");
    EXPECT_TRUE(Row(*tool, 4)->IsSelected());

    // Four rows leave with Lighting: GI, Diffuse, Specular and Ambient, so 7 falls to 3.
    Row(*tool, 1)->OnClick(); // collapse Lighting: its whole subtree leaves
    engine->Step(1 / 60.0f);
    EXPECT_EQ(tool->ItemCount(), 3);
    Row(*tool, 1)->OnClick(); // and back with GI still open
    engine->Step(1 / 60.0f);
    // A folder keeps its own state while a parent hides it. Had GI been closed along with
    // Lighting, the count here would be 5.
    EXPECT_EQ(tool->ItemCount(), 7);
}

TEST_F(WindowTest, FavouritesMarkedInTheTreeAndUnmarkedInTheirListRewriteTheFile) {
    auto tool = Open();
    ShaderDebugField* top = Row(*tool, 2);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->nameText->GetText(), "Top");
    EXPECT_FALSE(Row(*tool, 1)->favoriteToggle->GetSceneObject()->ActiveSelf()); // folders have no toggle
    // The file is rewritten inside this call, as the next line reads it without a step. The
    // favourites list catches up only on the following frame.
    top->favoriteToggle->SetIsOn(true);
    EXPECT_EQ(Favourites(), "Top\n");
    engine->Step(1 / 60.0f);
    EXPECT_EQ(tool->favoriteRuntime->ItemCount(), 1);
    auto* favourite = static_cast<ShaderDebugField*>(tool->favoriteRuntime->listView->ItemAt(0));
    ASSERT_NE(favourite, nullptr);
    EXPECT_EQ(favourite->nameText->GetText(), "Top");
    EXPECT_TRUE(favourite->favoriteToggle->IsOn());
    // A click in the favourites list selects in the main window too, and its label changes at
    // once.
    favourite->OnClick();
    EXPECT_EQ(tool->selectedOutputText->variableNameText->GetText(), "1:Top");

    // After the step below this row has left the list, so the pointer is not used again.
    favourite->favoriteToggle->SetIsOn(false);
    EXPECT_EQ(Favourites(), "");
    engine->Step(1 / 60.0f);
    EXPECT_EQ(tool->favoriteRuntime->ItemCount(), 0);
    // The tree row is fetched afresh and shows the mark gone, so both lists follow the same
    // favourite state.
    EXPECT_FALSE(Row(*tool, 2)->favoriteToggle->IsOn());
}

TEST_F(WindowTest, RangePresetMovesTheLimitsAndKeepsTheRange) {
    auto tool = Open();
    auto& slider = *tool->minMaxSliderField->minMaxSlider;
    slider.BeginDrag(MinMaxSlider::DragState::Max, 1);
    // Dragging the upper handle to the middle of the track sets the maximum to 0.5. The view range
    // and the last text of the colour card both follow.
    slider.Drag(0.5f);
    float min = 0, max = 0;
    ShaderDebug::GetViewRange(min, max);
    EXPECT_FLOAT_EQ(max, 0.5f);
    EXPECT_EQ(tool->colorCardLayout->texts.back()->GetText(), ">0.5");

    // A preset replaces the limits only. The chosen range of 0 to 0.5 stays, and just the handles
    // move.
    tool->numRange->Choose(static_cast<int>(ShaderDebugRuntimeTool::RangeType::Range20));
    EXPECT_EQ(slider.Values().minLimit, -20);
    EXPECT_EQ(slider.Values().maxLimit, 20);
    ShaderDebug::GetViewRange(min, max);
    EXPECT_FLOAT_EQ(min, 0); // reported again, unchanged
    EXPECT_FLOAT_EQ(max, 0.5f);
    // The handle's place is (value - minLimit) / (maxLimit - minLimit), here (0.5 + 20) / 40 =
    // 0.5125.
    EXPECT_FLOAT_EQ(slider.MaxHandleFraction(), 20.5f / 40);
    EXPECT_EQ(ShaderDebugRuntimeTool::RangeLables[4], "±20");
}

TEST_F(WindowTest, ViewModeShowsTheCardOnlyForPseudoColour) {
    auto tool = Open();
    EXPECT_FALSE(tool->ColorCardShown());
    // Choose takes the option's index; the second option is the pseudo colour view.
    tool->colorMode->Choose(1);
    EXPECT_EQ(ShaderDebug::GetViewMode(), ShaderDebug::ViewMode::PseudoColor);
    EXPECT_TRUE(tool->ColorCardShown());
    tool->colorMode->Choose(0);
    EXPECT_FALSE(tool->ColorCardShown());
}

TEST_F(WindowTest, TheKeywordFollowsTheToggleAndGoesOffWithTheWindow) {
    auto tool = Open();
    tool->debugOutputToggle->input->SetIsOn(true);
    EXPECT_TRUE(ShaderDebug::IsEnabled());
    tool->rgbaMode->Click(ShaderDebug::G);
    EXPECT_EQ(ShaderDebug::GetRGBAMask(), ShaderDebug::G);
    // Deactivating the object switches the keyword off but leaves the toggle's own state alone, so
    // the two can differ after reactivation.
    tool->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(ShaderDebug::IsEnabled());
    tool->GetSceneObject()->SetActive(true);
    EXPECT_TRUE(tool->debugOutputToggle->input->IsOn()); // the toggle as it was ...
    EXPECT_FALSE(ShaderDebug::IsEnabled());              // ... the keyword off until it changes
    // The toggle is still on, so it goes off first; the next call is then a real change, which
    // brings the keyword back.
    tool->debugOutputToggle->input->SetIsOn(false);
    tool->debugOutputToggle->input->SetIsOn(true);
    EXPECT_TRUE(ShaderDebug::IsEnabled());
}

TEST_F(WindowTest, AMissingIdFileIsShownAndTheWindowStaysEmpty) {
    // SetUp wrote the file, so it has to go before the window opens and reads it.
    fs::remove(IdFile());
    // The capture starts before Open, so that the error logged while opening is caught.
    Platform::LogCapture log;
    auto tool = Open();
    const std::string expected = ShaderDebug::FileMissing(IdFile().string());
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, expected));
    // The label shows the same message as the log.
    EXPECT_EQ(tool->selectedOutputText->variableNameText->GetText(), expected);
    // Not even the root row is listed, unlike with a file that was read.
    EXPECT_EQ(tool->ItemCount(), 0);
    EXPECT_EQ(tool->listView->LiveItemCount(), 0u);
}

TEST_F(WindowTest, AnIdAssetGivenWithTheWindowReplacesTheFile) {
    const std::string text = "7 Asset/Only\n";
    // The id file from SetUp still exists here with its four outputs. It would give three rows at
    // first; the asset gives two.
    auto tool = ShaderDebugRuntimeTool::CreateWindow(
        skin, std::make_shared<Platform::TextAsset>("ids", std::vector<std::uint8_t>(text.begin(), text.end())));
    engine->Step(1 / 60.0f);
    EXPECT_EQ(tool->ItemCount(), 2); // root and the folder Asset
    // The lookup works on the data, not on the rows, so id 7 is found although its folder is still
    // closed.
    EXPECT_NE(ShaderDebugRuntimeTool::shaderDebugData->GetDataFromID(7), nullptr);
}

} // namespace
} // namespace ArtCode::TATools
