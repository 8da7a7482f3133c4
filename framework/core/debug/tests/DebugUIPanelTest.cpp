/*
 * Drives the debug panel the way a developer would, through taps, clicks and engine frames, and
 * checks both its state and the buttons it drew. Input takes effect in the next frame, so a tap or
 * click is followed by Frame() before anything is checked, and a button can be pressed once a
 * frame has drawn it. The tests cover the opening gesture, the development switch, the menu tree
 * built from paths, navigation, and the layout on wide and narrow screens. The font folders are
 * shared by the whole process, so tests that change them put the old ones back.
 */
#include "framework/core/debug/DebugUIPanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/debug/tests/DebugPanelFixture.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/testing/NamedCase.h"
#include "platform/ui/Font.h"

using namespace Vorex::Core;
using namespace Vorex::Core::Testing;
using Platform::GUIDrawKind;

namespace {

using DebugUIPanelTest = DebugPanelFixture;

TEST_F(DebugUIPanelTest, ThreeQuickCornerTapsOpenThePanel) {
    auto panel = DebugUIPanel::Instance();
    int shown = 0;
    // The null hide callback is part of the test: the menu is closed further down with no callback
    // to run.
    panel->RegisterCallback([&] { ++shown; }, nullptr);
    EXPECT_EQ(panel->GetSceneObject()->GetName(), DebugUIPanel::kSceneObjectName);
    EXPECT_EQ(DebugUIPanel::Instance(), panel);

    // The pointer origin is at the bottom-left and the counting area is a tenth of each side, 192
    // x 108 pixels here, so y = 1070 is far above it.
    Platform::Input::Tap({10, 1070}); // the top-left corner does not count
    Frame();
    EXPECT_EQ(panel->TouchCount(), 0);

    for (int tap = 0; tap < 2; ++tap) {
        CornerTap();
        Frame();
    }
    EXPECT_EQ(panel->TouchCount(), 2);
    EXPECT_FALSE(panel->IsMenuShown());
    Frame(); // 0.5 s since the last tap: still counting
    CornerTap();
    Frame();
    EXPECT_TRUE(panel->IsMenuShown());
    // Opening uses up the taps, so the next gesture starts from zero.
    EXPECT_EQ(panel->TouchCount(), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_NE(Button(DebugUIPanel::kCloseTitle), nullptr);

    // Closing, then a pause of more than a second before the third tap restarts the count.
    Press(DebugUIPanel::kCloseTitle);
    EXPECT_FALSE(panel->IsMenuShown());
    CornerTap();
    Frame();
    CornerTap();
    Frame();
    // Two taps are counted by now; 1.25 s is above ClearDuration (1 s) and drops them.
    Frame(1.25f);
    EXPECT_EQ(panel->TouchCount(), 0);
    CornerTap();
    Frame();
    EXPECT_FALSE(panel->IsMenuShown());
    // The tap after the pause counts as the first of a new series, not as the third.
    EXPECT_EQ(panel->TouchCount(), 1);
}

TEST_F(DebugUIPanelTest, OutsideDevelopmentBuildsNothingOpensOrDraws) {
    DevelopmentSetting::SetDevelopmentBuild(false); // the default: not a development build
    Platform::LogCapture log;
    auto panel = DebugUIPanel::Instance();
    panel->AddMenu("Cheat/Gold", [] {});
    for (int tap = 0; tap < 3; ++tap) {
        CornerTap();
        Frame();
        EXPECT_EQ(panel->TouchCount(), 0) << "taps are not even counted";
    }
    EXPECT_FALSE(panel->IsMenuShown());
    EXPECT_EQ(panel->TouchCount(), 0);

    panel->Show();
    // A one-off text is handed over as well, so the empty draw list below covers the log box and
    // not just the menu.
    panel->ShowLogOnce("secret");
    Frame();
    EXPECT_FALSE(panel->IsMenuShown());
    EXPECT_TRUE(log.Has(Platform::LogLevel::Warning, DebugUIPanel::kNotDevelopment));
    EXPECT_TRUE(Platform::GUI::DrawCommands().empty());
}

TEST_F(DebugUIPanelTest, AddMenuBuildsTheTreeByPath) {
    auto panel = DebugUIPanel::Instance();
    panel->AddMenu("Net/Drop/Now", [] {});
    panel->AddMenu("Net/Lag", [] {});

    // Inner items are stored under their path with the trailing slash and leaves without it.
    // "Net/Drop/Now" therefore makes "Net/", "Net/Drop/" and "Net/Drop/Now", on layers 0, 1 and 2,
    // and a lookup of plain "Net" finds nothing.
    auto net = panel->FindMenu("Net/");
    auto drop = panel->FindMenu("Net/Drop/");
    auto now = panel->FindMenu("Net/Drop/Now");
    ASSERT_TRUE(net && drop && now);
    EXPECT_EQ(net->Layer, 0);
    EXPECT_EQ(net->Title, "Net");
    EXPECT_EQ(net->Parent, nullptr);
    EXPECT_EQ(drop->Layer, 1);
    EXPECT_EQ(drop->Parent, net.get());
    EXPECT_EQ(now->Layer, 2);
    EXPECT_EQ(now->Parent, drop.get());
    EXPECT_EQ(now->Title, "Now");
    ASSERT_EQ(net->Children.size(), 2u); // the second path reused "Net/"
    EXPECT_EQ(net->Children[1]->Path, "Net/Lag");
    EXPECT_EQ(panel->MenusOfLayer(DebugUIPanel::RootLayer).size(), 1u);
    EXPECT_EQ(panel->FindMenu("Net"), nullptr);

    // Refused before anything changes: a second leaf, and a path that would clash with its own inner item.
    EXPECT_THROW(panel->AddMenu("Net/Lag", [] {}), std::invalid_argument);
    EXPECT_THROW(panel->AddMenu("Log/", [] {}), std::invalid_argument);
    // The inner item must not be left behind by the refused call; otherwise an empty "Log" button
    // would appear at the top level.
    EXPECT_EQ(panel->FindMenu("Log/"), nullptr);
    EXPECT_EQ(net->Children.size(), 2u);
    EXPECT_EQ(panel->MenusOfLayer(DebugUIPanel::RootLayer).size(), 1u);
}

TEST_F(DebugUIPanelTest, ButtonsOpenSubMenusGoBackAndRunActions) {
    auto panel = DebugUIPanel::Instance();
    std::vector<std::string> ran;
    int hidden = 0;
    panel->RegisterCallback(nullptr, [&] { ++hidden; });
    panel->AddMenu("Net/Drop/Now", [&] { ran.push_back("now"); });
    panel->AddMenu("Net/Lag", [&] { ran.push_back("lag"); });
    panel->AddMenu("Gold", [&] { ran.push_back("gold"); });
    panel->Show();
    Frame();

    // Top level: close at slot 0, then the layer-0 items in order.
    ASSERT_NE(Button("Net"), nullptr);
    // Slots are 1920 / 10 = 192 pixels wide, so slots 0, 1 and 2 start at 0, 192 and 384. "Net"
    // comes first because its path was added first, though it stands for two leaves.
    EXPECT_FLOAT_EQ(Button(DebugUIPanel::kCloseTitle)->rect.x, 0);
    EXPECT_FLOAT_EQ(Button("Net")->rect.x, 192);
    EXPECT_FLOAT_EQ(Button("Gold")->rect.x, 384);
    EXPECT_EQ(Button("Lag"), nullptr);

    Press("Gold");
    EXPECT_EQ(ran, (std::vector<std::string>{"gold"}));
    // The click stored the button's rectangle in the item; "Gold" sits in slot 2.
    EXPECT_FLOAT_EQ(panel->FindMenu("Gold")->Rect.x, 384);

    Press("Net");
    // An inner item becomes the current root, and the next pass draws its children with the back
    // button in place of close.
    EXPECT_EQ(panel->CurrentRootMenu(), panel->FindMenu("Net/").get());
    EXPECT_NE(Button(DebugUIPanel::kBackTitle), nullptr);
    EXPECT_EQ(Button(DebugUIPanel::kCloseTitle), nullptr);
    EXPECT_EQ(Button("Gold"), nullptr);
    Press("Drop");
    // Running a leaf leaves the menu where it is, so after "Now" the root is still "Net/Drop/" and
    // one step back leads to "Net/".
    Press("Now");
    Press(DebugUIPanel::kBackTitle); // to "Net/"
    Press("Lag");
    EXPECT_EQ(ran, (std::vector<std::string>{"gold", "now", "lag"}));
    EXPECT_EQ(panel->CurrentRootMenu(), panel->FindMenu("Net/").get());
    Press(DebugUIPanel::kBackTitle); // to the top level
    EXPECT_EQ(panel->CurrentRootMenu(), nullptr);
    ASSERT_NE(Button(DebugUIPanel::kCloseTitle), nullptr);

    // Show opens at the top level again; close hides the menu.
    Press("Net");
    // Called while "Net/" is open, to show that the old position is dropped.
    panel->Show();
    Frame();
    EXPECT_EQ(panel->CurrentRootMenu(), nullptr);
    Press(DebugUIPanel::kCloseTitle);
    EXPECT_FALSE(panel->IsMenuShown());
    // One call in total: moving between sub-menus, going back and showing an open menu again do
    // not count as hiding.
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(Button("Net"), nullptr);

    // The panel survives a scene change.
    Platform::SceneManager::RegisterScene("Other", [](Platform::Scene&) {});
    // Single mode replaces the loaded scene, which would take an ordinary scene object with it.
    Platform::SceneManager::LoadScene("Other", Platform::LoadSceneMode::Single);
    Frame();
    EXPECT_TRUE(Platform::IsAlive(panel));
    EXPECT_EQ(DebugUIPanel::Instance(), panel);
}

TEST_F(DebugUIPanelTest, LayoutAndStyleFollowTheScreen) {
    // The process id keeps the folders of test runs going on at the same time apart.
    auto fonts = std::filesystem::temp_directory_path() / ("debugpanel-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(fonts / "sub");
    // One font lies in a sub-folder and one file is no font by its extension; the panel is
    // expected to settle on "Alpha". The content is a dummy byte, so just the file names matter
    // here.
    std::ofstream(fonts / "sub" / "Beta.otf") << "x";
    std::ofstream(fonts / "Alpha.ttf") << "x";
    std::ofstream(fonts / "notes.txt") << "x";
    auto folders = Platform::Font::OSFontFolders();
    Platform::Font::SetOSFontFolders({fonts.string()});

    auto panel = DebugUIPanel::Instance();
    for (int i = 0; i < 7; ++i)
        panel->AddMenu("Item" + std::to_string(i), [] {});
    panel->Show();
    Frame();
    // Restored and removed before the first check, because a failing ASSERT leaves the test at
    // once and would skip the clean-up.
    Platform::Font::SetOSFontFolders(folders);
    std::filesystem::remove_all(fonts);

    // 1920 / 192 gives 10 buttons in a row, each 192 wide; the height is 192 x 0.618 = 118.66, cut
    // to 118. The drawn button is smaller than its slot by the border of 2, so 190 x 116. The font
    // size is 1920 / 48 = 40.
    EXPECT_EQ(panel->CountInARow(), 10);
    EXPECT_EQ(panel->ButtonWidth(), 192);
    EXPECT_EQ(panel->ButtonHeight(), 118);
    auto* item = Button("Item0");
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->rect.width, 190);
    EXPECT_FLOAT_EQ(item->rect.height, 116);
    EXPECT_EQ(item->style.fontSize, 40);
    ASSERT_NE(item->style.font, nullptr);
    EXPECT_EQ(item->style.font->FontName(), "Alpha");
    EXPECT_EQ(item->style.font->Size(), DebugUIPanel::DefaultFontSize);
    EXPECT_EQ(item->state.textColor, Platform::Color::Black());
    EXPECT_EQ(item->style.active.textColor, Platform::Color::White());
    EXPECT_EQ(item->style.active.background->GetPixel(0, 0), (Platform::Color{0, 0, 1, 1}));
    EXPECT_EQ(item->style.border, (Platform::RectOffset{2, 2, 2, 2}));
}

// A screen width and a number of menu items, and the row they make.
struct NarrowCase : Vorex::Testing::NamedCase {
    int width;
    int items;
    int perRow;
    int buttonWidth;
};

// The button width is the screen width divided by the buttons per row, rounded down: 191 / 2 = 95
// and 400 / 2 = 200. A width of 191 has room for less than one full button and still gets one, 192
// is the exact boundary, and nine items on 191 pixels raise the row to two.
const NarrowCase kNarrowCases[] = {
    {{"FarNarrowerThanOneButton"}, 100, 3, 1, 100}, {{"JustNarrowerThanOneButton"}, 191, 3, 1, 191},
    {{"ManyItemsMakeTwoPerRow"}, 191, 9, 2, 95},    {{"ExactlyOneButtonWide"}, 192, 3, 1, 192},
    {{"TwoButtonsWide"}, 400, 3, 2, 200},
};

class DebugUIPanelNarrowTest : public DebugPanelFixture, public ::testing::WithParamInterface<NarrowCase> {};

TEST_P(DebugUIPanelNarrowTest, NarrowScreensKeepAtLeastOneButtonPerRow) {
    const NarrowCase& c = GetParam();
    auto folders = Platform::Font::OSFontFolders();
    Platform::Font::SetOSFontFolders({}); // no OS font: the GUI default is used
    // Replaces the 1920 x 1080 engine from SetUp; the panel has to be made afterwards to belong to
    // the narrow one.
    StartEngine(c.width, 600);
    auto panel = DebugUIPanel::Instance();
    for (int i = 0; i < c.items; ++i)
        panel->AddMenu("Item" + std::to_string(i), [] {});
    panel->Show();
    Frame();
    EXPECT_EQ(panel->CountInARow(), c.perRow);
    EXPECT_EQ(panel->ButtonWidth(), c.buttonWidth);
    auto* last = Button("Item" + std::to_string(c.items - 1));
    Platform::Font::SetOSFontFolders(folders);
    ASSERT_NE(last, nullptr);
    // The close button takes slot 0, so the last of n items is in slot n and its column is n %
    // perRow. With 9 items and 2 per row that is column 1, x = 95.
    EXPECT_FLOAT_EQ(last->rect.x, static_cast<float>((c.items % c.perRow) * c.buttonWidth));
    EXPECT_EQ(last->style.font, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Screens, DebugUIPanelNarrowTest, ::testing::ValuesIn(kNarrowCases),
                         Vorex::Testing::CaseName{});

} // namespace
