// The whole road: a texture input, noise, curve and blend nodes into a grass output, evaluated for a grass
// component, saved, loaded in a new process and evaluated again; both processes must give the same count grid and
// register the same grass batches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foliage-camera/TempCameraManager.h"
#include "foliage-graph/BlendGenerator.h"
#include "foliage-graph/CurveGenerator.h"
#include "foliage-graph/GeneratorsAsset.h"
#include "foliage-graph/GraphRecord.h"
#include "foliage-graph/GrassGenerator.h"
#include "foliage-graph/NoiseGenerator.h"
#include "foliage-graph/TextureNodes.h"
#include "foliage-graph/tests/GraphFixtures.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/tests/GrassFixtures.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/FileSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"
#include "platform/testing/TempFolder.h"

namespace FoliageGraph {
namespace {

// Tells the child process which folder to work in. When it is unset, as in an ordinary run of the
// whole suite, the second test skips itself.
constexpr const char* kFolderVariable = "FOLIAGE_GRAPH_E2E_FOLDER";

// What one process sees at the end: the component's count grid and its registered render records.
struct Outcome {
    // Counts of layer 0 for the full 32 x 32 grid, one byte per cell.
    std::vector<std::uint8_t> counts;
    // Summed over the visible patches, so it depends on the camera position as well as on the
    // graph.
    std::size_t records = 0;
    std::size_t prototypes = 0;
};

// Builds the same scene in both processes: camera, grass component and layer get fixed settings
// here, so the graph is what the two runs obtain differently, one by building it and the other by
// loading it.
class EndToEnd : public Testing::EngineFixture {
protected:
    void SetUp() override {
        Foliage::EngineTest::SetUp();
        Platform::Application::SetPlaying(false);
        GeneratorsAsset::Install();
        auto viewer = Platform::SceneObject::Create("viewer");
        viewer->SetTag(Platform::Camera::kMainCameraTag);
        camera = viewer->AddComponent<Platform::Camera>();
        Foliage::TempCameraManager::m_Instance->SetGameViewCamera(camera);
        object = Platform::SceneObject::Create("generated");
        // Kept inactive until Evaluate, so that settings and graph are in place before the
        // component starts working.
        object->SetActive(false);
        grass = object->AddComponent<Foliage::FoliageMagic>();
        grass->m_FoliageSize = {80, 100, 80};
        // Across 80 units this gives cells 2.5 wide. Evaluate reads a 32 x 32 block and the first
        // test expects that size, so change them together.
        grass->m_Resolution = 32;
        grass->m_PatchSamples = 4;
        grass->m_HeightmapResolution = 33;
        grass->m_LODDistance = {10, 30, 15};
        // A copy of the fixture's layer, so renaming it does not touch the original. The name is
        // the key by which Assets finds the layer again.
        kind =
            std::make_shared<Foliage::FoliageLayer>(*Foliage::PrototypeOf(Foliage::TriangleModel("tuft"), 6)->m_Layer);
        kind->m_Name = "tuft";
    }
    void TearDown() override {
        // The component is deactivated and emptied, and the references dropped, before the engine
        // itself is torn down.
        object->SetActive(false);
        grass->SetPrototypes({});
        grass.reset();
        object.reset();
        camera.reset();
        // A static pointer, which would otherwise outlive this fixture and reach later tests.
        Foliage::GeneratorsAsset::Factory = nullptr;
        Foliage::EngineTest::TearDown();
    }
    GraphAssets Assets(const std::string& folder) {
        GraphAssets assets;
        // The folder is captured by value because the function outlives this call. The layer
        // function below captures the fixture instead, so the assets must not outlive it.
        assets.texture = [folder](const std::string& name) -> std::shared_ptr<Platform::Texture2D> {
            auto decoded =
                Platform::ImageConversion::LoadImage(Platform::FileSystem::ReadAllBytes(folder + "/" + name + ".png"));
            // The saved graph stores a texture by its name, so the name must be the one that leads
            // back to the file: "ground" for ground.png. A picture that does not decode stays
            // null.
            if (decoded.texture)
                decoded.texture->SetName(name);
            return decoded.texture;
        };
        assets.layer = [this](const std::string& name) { return name == "tuft" ? kind : nullptr; };
        return assets;
    }
    Outcome Evaluate() {
        object->SetActive(true); // the base-info step runs the graph and hands the component its layers
        // Stands inside the 80 x 80 area, so that there is grass near the camera to register.
        camera->GetTransform()->SetPosition({40, 1, 34});
        // Called by hand, as the test runs no frame loop.
        grass->LateUpdate();
        Outcome outcome;
        outcome.counts = grass->GetLayer(0, 0, 32, 32, 0);
        outcome.prototypes = static_cast<std::size_t>(grass->GetPrototypesCount());
        grass->ForEachVisible([&](Foliage::PatchEntity& e) { outcome.records += e.RenderDataList().size(); });
        return outcome;
    }
    static void Write(const std::string& path, const Outcome& o) {
        std::ofstream out(path, std::ios::binary);
        // A line of text such as "12 1", followed by the raw count bytes; Read relies on exactly
        // this layout.
        out << o.records << ' ' << o.prototypes << '\n';
        out.write(reinterpret_cast<const char*>(o.counts.data()), static_cast<std::streamsize>(o.counts.size()));
    }
    static Outcome Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        Outcome o;
        in >> o.records >> o.prototypes;
        // Extraction stops in front of the newline, so it is taken out here; otherwise it would
        // become the first count. The stream iterators below skip no whitespace, so counts of 10
        // or 32 survive.
        in.get();
        o.counts.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return o;
    }
    std::shared_ptr<Platform::Camera> camera;
    std::shared_ptr<Platform::SceneObject> object;
    std::shared_ptr<Foliage::FoliageMagic> grass;
    std::shared_ptr<Foliage::FoliageLayer> kind;
};

TEST_F(EndToEnd, SavedGraphEvaluatesTheSameInANewProcess) {
    Vorex::Testing::TempFolder dir;
    // The picture: red rising to the right, so the density varies across the area.
    Platform::Texture2D ground(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ground.SetPixel(x, y, {static_cast<float>(x) / 7.0f, 0, 0, 1});
    Platform::FileSystem::WriteAllBytes(dir / "ground.png", Platform::ImageConversion::EncodeToPNG(ground));
    const GraphAssets assets = Assets(dir.Path());

    grass->CreateGeneratorsAsset();
    auto* graph = dynamic_cast<GeneratorsAsset*>(grass->m_Gens.get());
    // Confirms that the component's factory made this module's graph type, which the node calls
    // below need.
    ASSERT_NE(graph, nullptr);
    GrassGenerator* out = graph->GetGrassNode();
    // Index 0 matters because Evaluate reads the counts of layer 0.
    ASSERT_EQ(out->AddPrototype(*grass, Foliage::FoliagePrototype(kind)), 0);
    auto* picture = graph->CreateGenerator<TextureInput>({0, 0});
    // Taken from the PNG, not from ground, so both processes work with the values that the file
    // gives back.
    picture->m_Texture = assets.texture("ground");
    auto* noise = graph->CreateGenerator<NoiseGenerator>({0, 100});
    noise->m_Type = NoiseGenerator::Type::Perlin;
    // At a resolution of 32 this gives a noise scale of 64 / 512 x 32 = 4 cells, with 7 octaves.
    noise->m_Size = 64;
    auto* curve = graph->CreateGenerator<CurveGenerator>({0, 200});
    curve->Reversal();
    auto* blend = graph->CreateGenerator<BlendGenerator>({200, 100});
    blend->m_Layers[1].m_Algorithm = BlendGenerator::Algorithm::multiply;
    blend->m_Layers[1].m_Opacity = 0.5f;
    // Link names the receiving node and its input first, then the source and its output index.
    // Noise runs through the curve into the blend's second input, the picture's red goes into the
    // first, and the blend feeds the grass output.
    ASSERT_TRUE(graph->Link(curve, curve->Inputs()[0], noise, 0));
    ASSERT_TRUE(graph->Link(blend, blend->Inputs()[0], picture, 0));
    ASSERT_TRUE(graph->Link(blend, blend->Inputs()[1], curve, 0));
    ASSERT_TRUE(graph->Link(out, out->Inputs()[0], blend, 0));

    const Outcome first = Evaluate();
    ASSERT_EQ(first.counts.size(), 32u * 32u);
    EXPECT_EQ(first.prototypes, 1u);
    EXPECT_GT(first.records, 0u) << "grass was registered";
    // Index 31 is the far end of the first row of 32.
    EXPECT_NE(first.counts.front(), first.counts[31]) << "the picture's slope reached the counts";
    { std::ofstream(dir / "graph.json") << SaveGraph(*graph); }
    Write(dir / "first.bin", first);

    // Starts this same executable again, found through /proc/self/exe, with the variable set for
    // the child alone and the filter limiting it to the second test. The quotes allow spaces in
    // the paths, and both output streams go to the log.
    const std::string command = std::string(kFolderVariable) + "='" + dir.Path() + "' '" +
                                std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --gtest_filter=EndToEnd.SecondProcessLoadsTheSavedGraph >'" + (dir / "second.log") +
                                "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream log(dir / "second.log");
    // The child's log becomes the failure message, since its output does not appear here
    // otherwise.
    ASSERT_EQ(status, 0) << std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // A skipped test also exits with 0, but then second.bin is missing, Read returns an empty
    // outcome and the comparison of the counts fails.
    const Outcome second = Read(dir / "second.bin");
    EXPECT_EQ(second.counts, first.counts);
    EXPECT_EQ(second.records, first.records);
    EXPECT_EQ(second.prototypes, first.prototypes);
}

// The second half of the test above, run in its own process by it.
TEST_F(EndToEnd, SecondProcessLoadsTheSavedGraph) {
    const char* folder = std::getenv(kFolderVariable);
    if (!folder)
        GTEST_SKIP() << "run by SavedGraphEvaluatesTheSameInANewProcess";
    std::ifstream in(std::string(folder) + "/graph.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto graph = std::make_shared<GeneratorsAsset>();
    LoadGraph(text, "graph.json", *graph, Assets(folder));
    // Set before Evaluate activates the object. No prototype is added by hand in this process, so
    // the component's layers have to come from the loaded graph.
    grass->m_Gens = graph;
    Write(std::string(folder) + "/second.bin", Evaluate());
}

} // namespace
} // namespace FoliageGraph
