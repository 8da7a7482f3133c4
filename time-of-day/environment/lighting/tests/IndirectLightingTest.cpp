// Day and night indirect lighting: the stored record (written by the content builder, read back from real files),
// the lightmap, cubemap and light-probe switches, and the assignment of renderers and terrain cells to probes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/LightProbes.h"
#include "platform/testing/TempFolder.h"
#include "time-of-day/environment/lighting/IndirectLighting.h"
#include "time-of-day/environment/lighting/tests/LightingFixture.h"
#include "tools/content-builder/IndirectLightingWriter.h"

namespace LightingTests {
namespace {

using namespace Elvora;
using Platform::Bounds;
using Platform::Vector3;
using Vorex::Tools::ContentBuilder::IndirectLightingSource;
using Vorex::Tools::ContentBuilder::IndirectLightingWriter;

// Checks indirect lighting from its JSON record to the values that reach lightmap lists, probes
// and renderers. IndirectLightingTest follows the record: the writer turns the source filled in
// SetUp into text, Load puts that text in a file and reads it back, and UseInfo hands the result
// to the manager before the switches are called. ReflectionProbeTest starts past the record and
// builds probes, renderers or a cell grid by hand, so the expected indexes follow from plain box
// geometry. The managers are singletons that keep their state through a test, so later assertions
// often rest on earlier calls.
class IndirectLightingTest : public LightingFixture {
protected:
    void SetUp() override {
        LightingFixture::SetUp();
        // Load resolves names through this map and gives null for a name it lacks, so the names
        // the source lists below need an entry here. The tests compare textures by pointer, so one
        // pixel is enough.
        for (const char* name : {"dayColor0", "dayColor1", "dayColor2", "dayDir0", "dayDir1", "nightColor0", "cubeDay0",
                                 "cubeDay1", "cubeNight0"})
            textures[name] = std::make_shared<Platform::Texture2D>(1, 1);
        // The list lengths differ, which lets the tests run past the shorter ones: three day
        // colour maps against two direction maps, and two day cubemaps against one for the night.
        source.dayColorLightmaps = {"dayColor0", "dayColor1", "dayColor2"};
        source.dayDirLightmaps = {"dayDir0", "dayDir1"};
        source.nightColorLightmaps = {"nightColor0"};
        source.hdrDecodeValues = {{1, 1, 0, 0}, {2, 1, 0, 0}};
        source.dayCubemaps = {"cubeDay0", "cubeDay1"};
        source.nightCubemaps = {"cubeNight0"};
        source.offset = {-100, -100};
        source.sideLength = {4, 4};
        // 2500 indexes fill a grid of 50 columns by 50 rows. The run of ones is also the text that
        // the byte-range row of the bad-record test looks for and edits.
        source.specCubeIndexes.assign(2500, 1);
    }
    std::shared_ptr<IndirectLightingInfo> Load(const std::string& text) {
        const std::string path = folder.Path() + "/Scene.json";
        // The stream is a temporary that dies at the end of this statement, so the text is flushed
        // and the file closed before Load opens it. The file name is fixed: a second call replaces
        // the text of the first.
        std::ofstream(path, std::ios::binary) << text;
        return IndirectLightingInfo::Load(path, [this](const std::string& name) -> std::shared_ptr<Platform::Object> {
            auto it = textures.find(name);
            return it == textures.end() ? nullptr : it->second;
        });
    }
    void UseInfo(std::shared_ptr<IndirectLightingInfo> info) {
        // The loader has to be in place before InitData, which fetches the record through it. The
        // lambda keeps its own shared pointer, so the info outlives this call.
        IndirectLightingManager::Instance().SetLoader(
            [info](const std::string& path) -> std::shared_ptr<Platform::Object> {
                // Any path but this one yields null, so a manager that holds info afterwards has
                // also built the right path from the scene name.
                return path == "DayNightSystem/GI/Scene" ? info : nullptr;
            });
        IndirectLightingManager::Instance().InitData("Scene");
    }

    Vorex::Testing::TempFolder folder;
    std::map<std::string, std::shared_ptr<Platform::Texture2D>> textures;
    IndirectLightingSource source;
};

TEST_F(IndirectLightingTest, TheWrittenRecordReadsBackAndLightmapListsPadMissingMaps) {
    UseInfo(Load(IndirectLightingWriter::ToJson(source)));
    auto& manager = IndirectLightingManager::Instance();
    ASSERT_TRUE(manager._indirectInfo);
    const auto day = manager.GetLightmapDatas(true);
    ASSERT_TRUE(day);
    // The colour list sets the length: three colours against two directions give three entries,
    // the last with a null direction.
    ASSERT_EQ(day->size(), 3u);
    EXPECT_EQ((*day)[0].lightmapColor, textures["dayColor0"]);
    EXPECT_EQ((*day)[1].lightmapDir, textures["dayDir1"]);
    EXPECT_EQ((*day)[2].lightmapColor, textures["dayColor2"]);
    EXPECT_EQ((*day)[2].lightmapDir, nullptr);
    const auto night = manager.GetLightmapDatas(false);
    ASSERT_TRUE(night);
    EXPECT_EQ(night->size(), 1u);
    EXPECT_EQ(manager._indirectInfo->hdrDecodeValues[1], (Platform::Vector4{2, 1, 0, 0}));
    EXPECT_EQ(manager._indirectInfo->terrainCellInfo.specCubeIndexes.size(), 2500u);
    EXPECT_FLOAT_EQ(manager._indirectInfo->terrainCellInfo.offset.x, -100);
}

TEST_F(IndirectLightingTest, ABadRecordIsRefusedWholeNamingTheFileAndTheField) {
    const std::string whole = IndirectLightingWriter::ToJson(source);
    struct Row {
        const char* name;
        std::string text;
        const char* fragment;
    };
    const std::string badCell = [&] {
        std::string t = whole;
        // The 14 characters are the quoted key, the colon and the two digits, so the text stays
        // valid JSON and the value's type is the one error. Should the writer's spacing change,
        // find gives npos and replace throws std::out_of_range.
        t.replace(t.find("\"columnNum\":50"), 14, "\"columnNum\":\"fifty\"");
        return t;
    }();
    const std::string badByte = [&] {
        std::string t = whole;
        // The first run of three ones lies in the cell indexes, since the first decode value reads
        // 1, 1, 0, 0. Element 1 becomes 300, above the 255 a byte can hold, and the error must
        // name that element.
        t.replace(t.find("[1,1,1"), 6, "[1,300,1");
        return t;
    }();
    // A cut text or an array at the root has no field to blame, so those rows expect the file
    // name; the other three expect the path of the offending field.
    for (const Row& row : {Row{"truncated", whole.substr(0, whole.size() / 2), "Scene.json"},
                           Row{"missing member", "{\"dayDirLightmaps\":[]}", "dayColorLightmaps: missing"},
                           Row{"wrong type", badCell, "terrainCellInfo.columnNum"},
                           Row{"byte out of range", badByte, "terrainCellInfo.specCubeIndexes[1]"},
                           Row{"not an object", "[1,2]", "Scene.json"}}) {
        // One capture per row, so an error logged for one row can't satisfy the checks of the
        // next.
        Platform::LogCapture log;
        EXPECT_EQ(Load(row.text), nullptr) << row.name;
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "Indirect lighting record refused: ")) << row.name;
        EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, row.fragment)) << row.name;
    }
    Platform::LogCapture log;
    // The null resolver does no harm here, because the load ends at the absent file before there
    // is a name to resolve.
    EXPECT_EQ(IndirectLightingInfo::Load(folder.Path() + "/absent.json", nullptr), nullptr);
    EXPECT_TRUE(log.HasContaining(Platform::LogLevel::Error, "absent.json: missing"));
    // Without info the switches do nothing.
    UseInfo(nullptr);
    EXPECT_FALSE(IndirectLightingManager::Instance().GetLightmapDatas(true));
}

TEST_F(IndirectLightingTest, ProbesTakeTheirCubemapsAndKeepTheirsPastTheListsEnd) {
    Platform::Engine engine;
    UseInfo(Load(IndirectLightingWriter::ToJson(source)));
    auto keep = std::make_shared<Platform::Texture2D>(1, 1);
    std::vector<std::shared_ptr<Platform::ReflectionProbe>> probes;
    for (int i = 0; i < 3; ++i) {
        probes.push_back(Platform::SceneObject::Create("probe")->AddComponent<Platform::ReflectionProbe>());
        // One shared starting texture shows afterwards which probes the switch left alone.
        probes.back()->bakedTexture = keep;
    }
    auto& manager = IndirectLightingManager::Instance();
    // Probes and cubemaps pair up by position, so the two day cubemaps serve probes 0 and 1, and
    // probe 2 has no partner.
    manager.SetReflectionProbesBakeTexture(probes, true);
    EXPECT_EQ(probes[0]->bakedTexture, textures["cubeDay0"]);
    EXPECT_EQ(probes[1]->bakedTexture, textures["cubeDay1"]);
    EXPECT_EQ(probes[2]->bakedTexture, keep);
    manager.SetReflectionProbesBakeTexture(probes, false);
    EXPECT_EQ(probes[0]->bakedTexture, textures["cubeNight0"]);
    // The night list ends after one cubemap, so probe 1 still holds the day cubemap of the
    // previous call, not its starting texture.
    EXPECT_EQ(probes[1]->bakedTexture, textures["cubeDay1"]);
    ReflectionProbeManager::SetProbesHDR(manager._indirectInfo->hdrDecodeValues);
    EXPECT_EQ(Platform::ReflectionProbe::GlobalHDRDecodeValues().size(), 2u);
    // An empty list is ignored: the two values set just before stay in force.
    ReflectionProbeManager::SetProbesHDR({});
    EXPECT_EQ(Platform::ReflectionProbe::GlobalHDRDecodeValues().size(), 2u);
}

TEST_F(IndirectLightingTest, LightProbesRebuildOncePerChangeOfDayOrNight) {
    auto& manager = IndirectLightingManager::Instance();
    manager.ChangeLightProbes(true); // starts as day
    EXPECT_EQ(Platform::LightProbes::TetrahedralizeAsyncCount(), 0);
    manager.ChangeLightProbes(false);
    // The state is already night, so the repeat starts no rebuild and the count stays at 1 until
    // the switch back to day.
    manager.ChangeLightProbes(false);
    EXPECT_EQ(Platform::LightProbes::TetrahedralizeAsyncCount(), 1);
    manager.ChangeLightProbes(true);
    EXPECT_EQ(Platform::LightProbes::TetrahedralizeAsyncCount(), 2);
}

// ---------------------------------------------------------------------------------------------------------------

class ReflectionProbeTest : public LightingFixture {
protected:
    // The size is the full edge length around the centre: centre x 5 with size 10 covers x 0..10.
    std::shared_ptr<Platform::ReflectionProbe> Probe(Vector3 center, Vector3 size) {
        auto probe = Platform::SceneObject::Create("probe")->AddComponent<Platform::ReflectionProbe>();
        probe->GetTransform()->SetPosition(center);
        probe->size = size;
        return probe;
    }
    std::shared_ptr<Platform::Renderer> Renderer(Vector3 center, Vector3 size) {
        auto renderer = Platform::SceneObject::Create("mesh")->AddComponent<Platform::MeshRenderer>();
        // Bounds takes half sizes, hence the factor: a size of 2 around x = 1 becomes an extent of
        // 1 and covers x 0..2.
        renderer->SetBounds({center, size * 0.5f});
        return renderer;
    }
    Platform::Engine engine;
};

TEST_F(ReflectionProbeTest, PositionsLeftOrRightOfTheGridFindNoCell) {
    auto& manager = ReflectionProbeManager::Instance();
    EXPECT_EQ(manager.GetCubemapIndex({0, 0, 0}), 0); // no cell info
    auto cells = std::make_shared<TerrainCellInfo>();
    cells->offset = {0, 0};
    cells->sideLength = {1, 1};
    cells->columnNum = 50;
    cells->specCubeIndexes.resize(2500);
    // Cells run along x first, then z, so column c of row r is cell r * 50 + c. Position (3.5, 0,
    // 7.5) is cell 7 * 50 + 3 = 353, and 353 % 50 = 3.
    for (std::size_t i = 0; i < 2500; ++i)
        cells->specCubeIndexes[i] = static_cast<std::uint8_t>(i % 50); // the column number
    manager.SetTerrainCellInfo(cells);
    struct Row {
        const char* name;
        Vector3 position;
        int index;
    };
    // Each axis needs its own range check before the two are joined into one cell number. In row
    // 7, x = 50.5 would give 7 * 50 + 50 = 400, a real cell of row 8, and x = -0.5 cut toward zero
    // would land in column 0; both must give -1.
    for (const Row& row :
         {Row{"inside", {3.5f, 0, 7.5f}, 3}, Row{"last column", {49.9f, 0, 0.5f}, 49},
          Row{"left of the grid", {-0.5f, 0, 7.5f}, -1}, Row{"right of the grid", {50.5f, 0, 7.5f}, -1},
          Row{"below the grid", {3.5f, 0, -0.5f}, -1}, Row{"above the grid", {3.5f, 0, 50.5f}, -1}}) {
        EXPECT_EQ(manager.GetCubemapIndex(row.position), row.index) << row.name;
    }
    // A cell array shorter than the grid: the cells it lacks give -1, never a read past its end.
    cells->specCubeIndexes.resize(120);
    // Cell 2 * 50 + 30 = 130 lies past the 120 that are left, while 2 * 50 + 10 = 110 is still
    // there. The manager shares this object, so it sees the shorter array without another
    // SetTerrainCellInfo.
    EXPECT_EQ(manager.GetCubemapIndex({30.5f, 0, 2.5f}), -1);
    EXPECT_EQ(manager.GetCubemapIndex({10.5f, 0, 2.5f}), 10);
    manager.OnSceneExit();
    // Leaving the scene drops the cell info, so the position that gave 3 now gives 0, as before
    // any info was set.
    EXPECT_EQ(manager.GetCubemapIndex({3.5f, 0, 7.5f}), 0);
}

TEST_F(ReflectionProbeTest, TerrainCellsTakeTheLargestOverlapTiesToTheLowerIndex) {
    // A 50 x 50 terrain of unit cells; probe 0 covers x 0..10, probe 1 x 5..15 (a 5-wide shared strip), probe 2
    // only touches the grid along x = 50.
    const auto p0 = Probe({5, 0, 25}, {10, 10, 50}), p1 = Probe({10, 0, 25}, {10, 10, 50}),
               p2 = Probe({55, 0, 25}, {10, 10, 50});
    TerrainCellInfo cells;
    Bounds terrain;
    // Each probe spans the terrain's whole z range and the same part of its height, so the overlap
    // along x alone decides the cells.
    terrain.SetMinMax({0, 0, 0}, {50, 10, 50});
    ReflectionProbeManager::CaculateTerrainCellsInfo(terrain, cells, {p0, p1, p2});
    EXPECT_EQ(cells.columnNum, 50);
    EXPECT_FLOAT_EQ(cells.sideLength.x, 1);
    ASSERT_EQ(cells.specCubeIndexes.size(), 2500u);
    EXPECT_EQ(cells.specCubeIndexes[2], 0);  // probe 0 only
    EXPECT_EQ(cells.specCubeIndexes[7], 0);  // both, equally: the lower index
    EXPECT_EQ(cells.specCubeIndexes[12], 1); // probe 1 only
    // The probes are numbered 0 to 2, so their count, 3, stands for a cell that no probe covers.
    EXPECT_EQ(cells.specCubeIndexes[30], 3); // none
    EXPECT_EQ(cells.specCubeIndexes[49], 3); // probe 2 touches the cell's edge only: none
    // Row 10, column 2 covers x 2..3 and z 10..11: the same answer as in row 0 shows that rows are
    // 50 cells apart.
    EXPECT_EQ(cells.specCubeIndexes[10 * 50 + 2], 0);
}

TEST_F(ReflectionProbeTest, RenderersTakeNestedAndSharedWeights) {
    // Probe 0 large, probe 1 small and nested in it; probe 2 and 3 overlap without nesting.
    const auto large = Probe({0, 0, 0}, {20, 20, 20}), small = Probe({3, 0, 0}, {4, 4, 4});
    const auto a = Probe({100, 0, 0}, {10, 10, 10}), b = Probe({102, 0, 0}, {10, 10, 10});
    // Meets none of the renderers but still counts as a probe, which makes the value for "no
    // probe" 5 instead of 4.
    const auto far = Probe({500, 0, 0}, {1, 1, 1});
    // Strictly inside the large probe, half of it inside the small one: weights 1 - v (large), v (small).
    auto nested = Renderer({1, 0, 0}, {2, 2, 2});
    // Inside both overlapping probes, neither nested: 0.5 each, the first after the sort.
    auto shared = Renderer({101, 0, 0}, {1, 1, 1});
    auto alone = Renderer({300, 0, 0}, {1, 1, 1});
    auto renderers = std::vector<std::shared_ptr<Platform::Renderer>>{nested, shared, alone};
    // The probes aren't passed in: the call finds them in the scene, and the expected indexes
    // follow the order of creation, from large as 0 to far as 4.
    const auto indexes = ReflectionProbeManager::GetStaticRenderersCubemapIndexes(renderers);
    ASSERT_TRUE(indexes);
    ASSERT_EQ(indexes->size(), 3u);
    // The renderer covers x 0..2 and the small probe x 1..5, with y and z wholly inside, so half
    // of its volume is shared.
    EXPECT_EQ((*indexes)[0], 0); // v = 0.5 by volume: 1 - v = 0.5 for large, the sort keeps it first
    EXPECT_EQ((*indexes)[1], 2);
    EXPECT_EQ((*indexes)[2], 5); // no probe: the probe count

    // The weights themselves, with the nested renderer a quarter inside the small probe.
    std::vector<ReflectionProbeManager::BlendEntry> entries = {{large, 0}, {small, 0}};
    Bounds mesh{{0.5f, 0, 0}, {1, 1, 1}}; // x -0.5..1.5, small probe from x 1
    Bounds inLarge = mesh, inSmall;
    inSmall.SetMinMax({1, -1, -1}, {1.5f, 1, 1});
    // The boxes are the parts of the mesh inside each probe, in the order of the entries. The
    // small probe holds 0.5 * 2 * 2 = 2 of the mesh's volume of 8, so v = 0.25, and the enclosing
    // probe gets the remaining 0.75.
    ReflectionProbeManager::CalculateWeight(entries, {inLarge, inSmall}, mesh);
    EXPECT_FLOAT_EQ(entries[0].weight, 0.75f);
    EXPECT_FLOAT_EQ(entries[1].weight, 0.25f);
    auto quarter = Renderer({0.5f, 0, 0}, {2, 2, 2});
    // This renderer has the same box as the mesh above. Probe 1 with 0.25 is chosen over probe 0
    // with 0.75, so the sort puts the lower weight first; equal weights, as for the nested
    // renderer, keep the earlier probe in front.
    EXPECT_EQ(ReflectionProbeManager::GetStaticRenderersCubemapIndexes({quarter})->front(), 1); // the smaller weight
}

TEST_F(ReflectionProbeTest, RenderersGetTheirIndexThroughThePropertyBlock) {
    auto& manager = ReflectionProbeManager::Instance();
    auto r = Renderer({0, 0, 0}, {1, 1, 1});
    // The null entry must be skipped, not end the loop or crash it.
    manager.SetRenderersCubemapIndex({r, nullptr}, 4);
    EXPECT_FLOAT_EQ(r->GetPropertyBlock().GetFloat(ReflectionProbeManager::SpecCubeIndexID()), 4);
    manager.enableCubeMap = false;
    // With cubemaps switched off the index passed in is ignored, and -1 replaces the 4 written
    // before.
    manager.SetRenderersCubemapIndex({r}, 4);
    EXPECT_FLOAT_EQ(r->GetPropertyBlock().GetFloat(ReflectionProbeManager::SpecCubeIndexID()), -1);
    Platform::LogCapture log;
    manager.SetCubmapArrays(nullptr, nullptr);
    EXPECT_TRUE(
        log.Has(Platform::LogLevel::Error, "It's not supports CubemapArray Textures, don't call this function!"));
    // Without probes in the scene the result is an empty optional, unlike a renderer that lies
    // outside the existing probes, which gets the probe count.
    EXPECT_FALSE(ReflectionProbeManager::GetStaticRenderersCubemapIndexes({}).has_value()); // no probes
}

TEST_F(ReflectionProbeTest, LightmapConfigRebuildsItsEntriesFromTheFlatLists) {
    auto config = Platform::SceneObject::Create("config")->AddComponent<LightmapConfig>();
    auto c = std::make_shared<Platform::Texture2D>(1, 1), d = std::make_shared<Platform::Texture2D>(1, 1);
    config->DaytimeLightmapDataList = {{c, d, nullptr}};
    config->NightLightmapDataList = {{d, c, nullptr}, {c, nullptr, nullptr}};
    config->OnBeforeSerialize();
    // Each entry flattens to three textures in a fixed order, nulls included, so two entries make
    // 6. A null left out would shift the textures after it into the wrong slots.
    EXPECT_EQ(config->_nightTextures.size(), 6u);
    // Receives the flat lists alone, so the entries it ends up with can only come from
    // OnAfterDeserialize.
    LightmapConfig copy;
    copy._daytimeTextures = config->_daytimeTextures;
    copy._nightTextures = config->_nightTextures;
    copy._nightTextures.push_back(c); // a short tail
    copy.OnAfterDeserialize();
    EXPECT_TRUE(copy.IsDirty());
    // Seven textures make two whole entries of three; the one left over is dropped and starts no
    // third entry.
    ASSERT_EQ(copy.NightLightmapDataList.size(), 2u);
    EXPECT_EQ(copy.DaytimeLightmapDataList[0].lightmapDir, d);
    copy.ResetDirty();
    EXPECT_FALSE(copy.IsDirty());
}

} // namespace
} // namespace LightingTests
