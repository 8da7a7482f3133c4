// Debug displays on a running PVS manager over the sample world's baked files: the keys and buttons switch PVS and
// the camera's occlusion culling (recorded presses, recorded GUI drawing), the manager's gizmo shows the load
// radius, the agent display switches the per-block agent and shows its active scene's column, block and culled
// list, and the drawing aids of the bake record what they draw and end in white.
#include "world-bake/pvs/PVSDebugDisplays.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/input/Input.h"
#include "platform/render/Gizmos.h"
#include "platform/render/Graphics.h"
#include "platform/testing/FreshProcess.h"
#include "platform/testing/SourceTree.h"
#include "platform/testing/TempFolder.h"
#include "platform/ui/imgui/GUI.h"
#include "tools/content-builder/PvsCellFiles.h"
#include "world-bake/pvs/PrecomputedVisibilityVolume.h"
#include "world/pvs/PVSAssetLoader.h"
#include "world/pvs/PVSVisibilityItemMgr.h"
#include "world/pvs/tests/PvsFixtures.h"

using namespace PVS;
using Platform::Color;
using Platform::GizmoKind;
using Platform::Input;
using Platform::KeyCode;

namespace {

// Drives the debug displays as a user would and reads back what they drew. The fixture writes the
// sample files to a temporary folder, gives the PVS loader a reader for that folder and steps
// frames until the manager has a visibility scene. Its tests then press keys or click recorded
// buttons, run frames and look for the new GUI or gizmo commands. Those recordings are shared
// state, so each test starts from a fresh process, and the gizmo list is cleared where a count
// must start from zero. The two plain tests at the end need no manager and call the drawing and
// update methods directly.
constexpr Color kWhite{1, 1, 1, 1}, kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1};

class PVSDebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        m_engine = std::make_unique<Platform::Engine>();
        std::ifstream in(Vorex::Testing::SourceFile("samples/pvs/world.json"));
        Vorex::Tools::ContentBuilder::WritePvsFiles(nlohmann::json::parse(in), m_folder.Path());
        // The reader calls `done` before it returns, so a load finishes within the request. It
        // captures the fixture, which is why TearDown takes it out again.
        SetPvsLoader(
            [this](const std::string& file, auto done) {
                std::ifstream f(std::filesystem::path(m_folder.Path()) / file, std::ios::binary);
                auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(f),
                                                                         std::istreambuf_iterator<char>());
                // Tells a missing file from a read one: a stream that failed to open is false and
                // gives null. Reading through istreambuf_iterator works on the buffer and sets no
                // end-of-file or fail bit on the stream, so an opened file still counts as true
                // here.
                done(file, f ? std::make_shared<PvsTextAsset>(PvsTextAsset{file, bytes}) : nullptr);
            },
            [](const std::string&, std::shared_ptr<PvsTextAsset>) {});
        auto cameraObject = Platform::SceneObject::Create("Main Camera");
        // The tests of the occlusion culling switch read this camera, so it carries the main
        // camera tag.
        cameraObject->SetTag(Platform::Camera::kMainCameraTag);
        m_camera = cameraObject->AddComponent<Platform::Camera>();
        m_host = Platform::SceneObject::Create("pvs");
        // The object stays inactive while its components are added and given their fields; it is
        // activated after the last of them, so the file names and the radius are in place by then.
        m_host->SetActive(false);
        m_host->AddComponent<PVSVisibilityItemMgr>()->ItemCount = 64;
        auto loader = m_host->AddComponent<PVSAssetLoader>();
        loader->m_BaseFile = "world_pvs_base";
        loader->m_BlockDataFiles = {"world_pvs_0", "world_pvs_1", "world_pvs_2", "world_pvs_3"};
        loader->m_LoadRadius = 40;
        m_mgr = m_host->AddComponent<PVSMgr>();
        m_debug = m_host->AddComponent<PVSMgrDebug>();
        m_host->SetActive(true);
        // The gizmo test expects its sphere at this same position, with the load radius of 40 set
        // above.
        m_mgr->UpdateCameraPos({-56, 2, -56});
        m_mgr->UpdatePlayerPos({-56, 2, -56});
        // A fatal failure here makes the test framework skip the test body, so the tests may rely
        // on an enabled manager with a scene. TearDown still runs.
        ASSERT_TRUE(Frames([this] { return m_mgr->IsEnabled() && m_mgr->VisibilityScene(); }));
    }
    void TearDown() override {
        // The host goes while the engine still exists, then the fixture's references to its
        // components, then the loader with its captured fixture pointer, and the engine after
        // them.
        Platform::Object::DestroyImmediate(m_host);
        m_host.reset();
        m_mgr.reset();
        m_debug.reset();
        SetPvsLoader(nullptr, nullptr);
        m_engine.reset();
        Vorex::Testing::FreshProcess();
    }
    bool Frames(const std::function<bool()>& cond) { return m_engine->RunUntil(cond, 60, 0.02f); }
    void Frame() { m_engine->RunFrames(1, 0.02f); }
    // One frame sees the key down and the next sees it released. Without the release, a second
    // press of the same key, such as Y to hide the display again, would not be a new press.
    void Press(KeyCode key) {
        Input::KeyDown(key);
        Frame();
        Input::KeyUp(key);
        Frame();
    }
    // The GUI button drawn with this text, if any.
    const Platform::GUIDrawCommand* Button(const std::string& text) const {
        return Drawn(Platform::GUIDrawKind::Button, text);
    }
    // Compares kind and whole text and gives the first match, or null when nothing was drawn with
    // it. The pointer leads into the recorded list, so look the command up again once frames have
    // run.
    const Platform::GUIDrawCommand* Drawn(Platform::GUIDrawKind kind, const std::string& text) const {
        for (const auto& c : Platform::GUI::DrawCommands())
            if (c.kind == kind && c.text == text)
                return &c;
        return nullptr;
    }
    void ClickOn(const Platform::GUIDrawCommand& button) {
        // Copied first, because the frames below may replace the list that `button` refers to.
        const Platform::Rect r = button.rect;
        // GUI rectangles count y down from the top, the pointer counts it up from the bottom. A
        // button at y 80 with height 40 has its middle 100 below the top, so the click goes to the
        // screen height minus 100.
        Input::Click({r.x + r.width / 2, static_cast<float>(Platform::Screen::Height()) - (r.y + r.height / 2)});
        Frame();
        Frame();
    }

    std::unique_ptr<Platform::Engine> m_engine;
    Vorex::Testing::TempFolder m_folder;
    std::shared_ptr<Platform::Camera> m_camera;
    std::shared_ptr<Platform::SceneObject> m_host;
    std::shared_ptr<PVSMgr> m_mgr;
    std::shared_ptr<PVSMgrDebug> m_debug;
};

} // namespace

TEST_F(PVSDebugTest, KeysAndButtonsSwitchPvsAndOcclusionCulling) {
    Frame();
    EXPECT_TRUE(Platform::GUI::DrawCommands().empty()); // hidden until Y

    Press(KeyCode::Y);
    ASSERT_TRUE(m_debug->m_ShowDebug);
    const auto* pvs = Button("PVS_ON");
    ASSERT_NE(pvs, nullptr);
    EXPECT_EQ(pvs->style.normal.textColor, kGreen);
    // Half of the width of 280 lies left of the screen's middle, so the button is centred.
    EXPECT_EQ(pvs->rect.x, static_cast<float>(Platform::Screen::Width()) / 2 - 140);
    EXPECT_EQ(pvs->rect.y, 80);
    EXPECT_EQ(pvs->rect.width, 280);
    EXPECT_EQ(pvs->rect.height, 40);
    const auto* occlusion = Button("OcclusionCulling_ON");
    ASSERT_NE(occlusion, nullptr);
    // The second row starts at 80 + 40 for the first button plus a gap of 2.
    EXPECT_EQ(occlusion->rect.y, 122);

    // No frame has run since the lookup, so `pvs` still points at the current drawing; after the
    // click the button is looked up by its new text.
    ClickOn(*pvs);
    EXPECT_FALSE(m_mgr->IsEnabled());
    ASSERT_NE(Button("PVS_OFF"), nullptr);
    EXPECT_EQ(Button("PVS_OFF")->style.normal.textColor, kRed);

    // The key works on the same switch as the button: the click turned the manager off, and O
    // turns it on again.
    Press(KeyCode::O);
    EXPECT_TRUE(m_mgr->IsEnabled());
    EXPECT_NE(Button("PVS_ON"), nullptr);

    // The camera starts with occlusion culling on, as the button's text above showed, so U turns
    // it off and the click turns it back on.
    Press(KeyCode::U);
    EXPECT_FALSE(m_camera->UseOcclusionCulling());
    ASSERT_NE(Button("OcclusionCulling_OFF"), nullptr);
    ClickOn(*Button("OcclusionCulling_OFF"));
    EXPECT_TRUE(m_camera->UseOcclusionCulling());

    Press(KeyCode::Y);
    EXPECT_TRUE(Platform::GUI::DrawCommands().empty());
}

TEST_F(PVSDebugTest, SingleDisplayDrivesItsConfiguredManager) {
    auto other = Platform::SceneObject::Create("single");
    auto single = other->AddComponent<PVSDebugSingle>();
    single->m_PVSMgr = m_mgr;
    // Set directly instead of through the Y key, so the host's own display stays hidden and draws
    // no second set of buttons.
    single->m_ShowDebug = true;
    Frame();
    // The label holds a full-width colon. The lookup compares exact text, so an ASCII colon would
    // find nothing.
    const auto* pvs = Button("PVS_： ON");
    ASSERT_NE(pvs, nullptr);
    EXPECT_EQ(pvs->rect.y, 50);
    ClickOn(*pvs);
    EXPECT_FALSE(m_mgr->IsEnabled());
    EXPECT_NE(Button("PVS_： OFF"), nullptr);
    // Drawing one button moves the rectangle down by 42, the same row step as from 80 to 122 in
    // the other display.
    const float y = single->m_Rect.y;
    single->DrawCheckVisibilityBtn();
    EXPECT_EQ(single->m_Rect.y, y + 42);
    Platform::Object::DestroyImmediate(other);
}

TEST_F(PVSDebugTest, ManagerGizmoShowsTheLoadRadius) {
    int calls = 0;
    m_debug->OnDrawGizmosCallBack = [&calls] { ++calls; };
    // Drops whatever was recorded earlier, so the count of one below belongs to this call alone.
    Platform::Gizmos::Clear();
    m_debug->OnDrawGizmos();
    ASSERT_EQ(Platform::Gizmos::Commands().size(), 1u);
    const auto& sphere = Platform::Gizmos::Commands()[0];
    EXPECT_EQ(sphere.kind, GizmoKind::Sphere);
    EXPECT_EQ(sphere.radius, 40);
    EXPECT_EQ(sphere.a, (Platform::Vector3{-56, 2, -56}));
    EXPECT_EQ(sphere.color, (Color{1, 0, 0, 0.3f}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Platform::Gizmos::GetColor(), kWhite);
}

// Two blocks of the small grid (2 x 2 columns of 10; column (x, z) culls ids 4 (2z + x) .. + 3 of block 3).
TEST_F(PVSDebugTest, AgentDisplaySwitchesTheAgentAndShowsItsActiveScene) {
    auto& agent = PrecomputedVisibilityAgent<PrecomputedVisibilityCellRunTime>::Instance();
    // The agent is a shared instance, so the stub callbacks capture nothing and hold no reference
    // to this test's locals.
    agent.hideObjectsCallBack = agent.showObjectsCallBack = [](const std::vector<std::int64_t>&) {};
    agent.Load(agent.ConvertBlockID(1, 2), WriteGridBaseFile(Fixtures::SmallGrid()));
    agent.Load(agent.ConvertBlockID(0, 0), WriteGridBaseFile(Fixtures::SmallGrid()));
    auto object = Platform::SceneObject::Create("agent debug");
    auto debug = object->AddComponent<PVSDebug>();
    Frame();
    ASSERT_NE(Button("Disable PVS"), nullptr);
    EXPECT_EQ(Button("Disable PVS")->rect.width, 180);
    ASSERT_NE(Button("Refresh Culled List"), nullptr);
    // The planted 99 makes the check meaningful: a list that was empty from the start would look
    // the same whether or not the click did anything.
    debug->CulledList = {99};
    ClickOn(*Button("Refresh Culled List"));
    EXPECT_TRUE(debug->CulledList.empty()) << "no active scene: cleared, nothing added";
    // The cell and block labels need an active scene, and no Update has chosen one yet.
    for (const auto& c : Platform::GUI::DrawCommands())
        EXPECT_NE(c.kind, Platform::GUIDrawKind::Label) << c.text;

    agent.Update({15, 15, 15}, 1, 2); // the upper of the two stacked cells of column (1, 1)
    Frame();
    // With columns of 10, x 15 and z 15 both give 1, and y 15 falls into the second of the stacked
    // cells, index 1.
    const auto* cell = Drawn(Platform::GUIDrawKind::Label, "Cell Position  : 1,1, 1");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->style.normal.textColor, kRed);
    ASSERT_NE(Drawn(Platform::GUIDrawKind::Label, "Block Position : 1,2"), nullptr);
    ClickOn(*Button("Refresh Culled List"));
    // An id carries the block in its upper 32 bits and the index below them, so (3ll << 32) | 16
    // is index 16 of block 3. The formula above gives 12 to 15 for column (1, 1); its upper cell
    // has the next four, 16 to 19.
    EXPECT_EQ(debug->CulledList,
              (std::vector<std::int64_t>{(3ll << 32) | 16, (3ll << 32) | 17, (3ll << 32) | 18, (3ll << 32) | 19}));

    Platform::Gizmos::Clear();
    debug->OnDrawGizmos(); // all 4 columns are decoded: 5 cells, the current one also solid
    const auto& drawn = Platform::Gizmos::Commands();
    // Three columns hold one cell and column (1, 1) holds two, which makes 5 wire boxes; the solid
    // cube of the current cell is recorded after them, at index 5.
    ASSERT_EQ(drawn.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(drawn[i].kind, GizmoKind::WireCube);
        EXPECT_EQ(drawn[i].color, (Color{0, 0, 1, 1}));
    }
    EXPECT_EQ(drawn[5].kind, GizmoKind::Cube);
    EXPECT_EQ(drawn[5].a, (Platform::Vector3{15, 15, 15}));
    EXPECT_EQ(Platform::Gizmos::GetColor(), kWhite);

    // Here x and z differ, so a label with the two swapped would read 0,1 and fail.
    agent.Update({15, 5, 5}, 1, 2);
    Frame();
    EXPECT_NE(Drawn(Platform::GUIDrawKind::Label, "Cell Position  : 1,0, 0"), nullptr) << "x, then z, then the cell";

    agent.Update({5, 5, 5}, 0, 0); // the other block: the first one's columns went back to its pools
    Frame();
    EXPECT_NE(Drawn(Platform::GUIDrawKind::Label, "Block Position : 0,0"), nullptr);
    Platform::Gizmos::Clear();
    debug->OnDrawGizmos();
    // Again 5 wire boxes and one solid cube, now for block 0,0; boxes left over from block 1,2
    // would raise the count.
    EXPECT_EQ(Platform::Gizmos::Commands().size(), 6u);
    for (const auto& c : Platform::Gizmos::Commands())
        EXPECT_EQ(c.color, (Color{0, 0, 1, 1})) << "the last scene has no decoded cells";

    // This button names the action and not the state, so it reads Enable PVS once the agent is
    // off.
    ClickOn(*Button("Disable PVS"));
    EXPECT_FALSE(agent.Enabled());
    ASSERT_NE(Button("Enable PVS"), nullptr);
    EXPECT_EQ(Drawn(Platform::GUIDrawKind::Label, "Block Position : 0,0"), nullptr) << "no active scene";
    ClickOn(*Button("Enable PVS"));
    EXPECT_TRUE(agent.Enabled());
    Platform::Object::DestroyImmediate(object);
}

TEST(BakeDrawingAids, RecordedBoxesAndColours) {
    Vorex::Testing::FreshProcess();
    Platform::Bounds a, b, apart;
    a.SetMinMax({0, 0, 0}, {1, 1, 1});
    b.SetMinMax({1, 0, 0}, {2, 1, 1}); // touching
    apart.SetMinMax({1.01f, 0, 0}, {2, 1, 1});
    // Sharing the face at x = 1 counts as an intersection. A gap of 0.01 on x is enough to reject
    // the other box, although it overlaps on y and z.
    EXPECT_TRUE(CheckIntersection::CheckAABBIntersection(a, b));
    EXPECT_FALSE(CheckIntersection::CheckAABBIntersection(a, apart));

    PrecomputedVisibilityVolume volume;
    volume.m_BakeAreas = {a};
    int calls = 0;
    volume.mOnDrawGizmosCall = [&calls] { ++calls; };
    volume.OnDrawGizmos(); // areas hidden: only the callback
    EXPECT_TRUE(Platform::Gizmos::Commands().empty());
    volume.m_DrawAreas = true;
    volume.OnDrawGizmos();
    ASSERT_EQ(Platform::Gizmos::Commands().size(), 2u);
    EXPECT_EQ(Platform::Gizmos::Commands()[0].kind, GizmoKind::Cube);
    EXPECT_EQ(Platform::Gizmos::Commands()[0].color, (Color{0.2f, 0, 0, 0.2f}));
    EXPECT_EQ(Platform::Gizmos::Commands()[1].kind, GizmoKind::WireCube);
    EXPECT_EQ(Platform::Gizmos::Commands()[1].color, kRed);
    // One call for each of the two draws, whether the areas were shown or not.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Platform::Gizmos::GetColor(), kWhite);

    Platform::Gizmos::Clear();
    CullingObjectDisplay display;
    const std::vector<CullingObject> objects = {CullingObject(1, nullptr, true, AABB{{0, 0, 0}, {2, 2, 2}}),
                                                CullingObject(2, nullptr, false, AABB{{4, 0, 0}, {5, 1, 1}})};
    display.SetCullingObjects(&objects);
    // Null empties the display's own list, so the objects have to be set again before drawing.
    display.SetCullingObjects(nullptr);
    EXPECT_TRUE(display.m_CullingObjects.empty());
    display.SetCullingObjects(&objects);
    display.m_DrawBounds = display.m_DrawOccluder = true;
    display.OnDrawGizmosSelected();
    // Both flags are on, yet just the object built with true is drawn: its box from 0 to 2 has
    // centre 1 and size 2 on each axis.
    ASSERT_EQ(Platform::Gizmos::Commands().size(), 1u);
    EXPECT_EQ(Platform::Gizmos::Commands()[0].color, kRed);
    EXPECT_EQ(Platform::Gizmos::Commands()[0].a, (Platform::Vector3{1, 1, 1}));
    EXPECT_EQ(Platform::Gizmos::Commands()[0].b, (Platform::Vector3{2, 2, 2}));
    EXPECT_EQ(Platform::Gizmos::GetColor(), kWhite);

    PrecomputedVisibilityCellExporter exporter;
    exporter.m_PrecomputedVisibilityCells.resize(2);
    // The arguments are centre and size, so the recorded centre is {1, 2, 3}. Cell 0 keeps its
    // default bounds and is still drawn, hence two commands.
    exporter.m_PrecomputedVisibilityCells[1].SetBounds({1, 2, 3}, {4, 5, 6});
    Platform::Gizmos::Clear();
    exporter.OnDrawGizmos();
    ASSERT_EQ(Platform::Gizmos::Commands().size(), 2u);
    EXPECT_EQ(Platform::Gizmos::Commands()[1].a, (Platform::Vector3{1, 2, 3}));
    EXPECT_EQ(Platform::Gizmos::Commands()[1].color, (Color{0, 0, 1, 1}));
    exporter.ClearCells();
    EXPECT_TRUE(exporter.m_PrecomputedVisibilityCells.empty());
    Vorex::Testing::FreshProcess();
}

TEST(BakeDrawingAids, BakerDisplayFindsTheCellOfTheDebugPosition) {
    Vorex::Testing::FreshProcess();
    Platform::Engine engine;
    auto object = Platform::SceneObject::Create("baker");
    auto display = object->AddComponent<PVSBakerDisplay>();
    auto target = Platform::SceneObject::Create("target");
    display->m_DebugPos = target->GetTransform();
    display->m_PrecomputedVisibilityCells = std::make_shared<std::vector<PrecomputedVisibilityCellRunTime>>(3);
    // Centres 0, 10 and 20 with size 10 make cells that span -5 to 5, 5 to 15 and 15 to 25 on x.
    // The target at x 10 is therefore inside cell 1 and away from its faces.
    for (int i = 0; i < 3; ++i)
        (*display->m_PrecomputedVisibilityCells)[static_cast<std::size_t>(i)].SetBounds({i * 10.0f, 0, 0},
                                                                                        {10, 10, 10});
    target->GetTransform()->SetPosition({10, 1, 1});
    display->Update();
    EXPECT_EQ(display->m_DebugCellIndex, 1);
    target->GetTransform()->SetPosition({500, 0, 0}); // in no cell: unchanged
    display->Update();
    EXPECT_EQ(display->m_DebugCellIndex, 1);
    // The display keeps a pointer into the shared vector, so the vector must not be resized while
    // that pointer is in use.
    EXPECT_EQ(display->m_DebugCell, &(*display->m_PrecomputedVisibilityCells)[1]);
}
