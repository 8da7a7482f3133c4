/*
 * Saves a graph as JSON text, loads it again and compares nodes, settings, links and the text
 * itself. One sample graph serves both the round trip and the broken records, which are made by
 * editing its saved text. A refused record has to raise GraphRecordError with a message naming the
 * field at fault and leave the target graph untouched. The last test does the load, evaluation and
 * save with a seed file from disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foliage-graph/BlendGenerator.h"
#include "foliage-graph/CurveGenerator.h"
#include "foliage-graph/GeneratorsAsset.h"
#include "foliage-graph/GraphRecord.h"
#include "foliage-graph/GrassGenerator.h"
#include "foliage-graph/NoiseGenerator.h"

namespace FoliageGraph {
namespace {

// noise -> curve -> blend layer 1, blend -> grass layer 0.
std::string SampleText() {
    // The order of creation fixes the list positions that the other tests rely on: grass 0, noise
    // 1, curve 2, blend 3.
    GeneratorsAsset graph;
    auto* grass = graph.GetGrassNode();
    grass->m_BaseLayers.resize(1);
    grass->m_BaseLayers[0].Init(0);
    auto* noise = graph.CreateGenerator<NoiseGenerator>({10, 20});
    noise->m_Seed = 77;
    auto* curve = graph.CreateGenerator<CurveGenerator>({30, 40});
    // Reversing the curve leaves its first key with value 1 and in tangent -1, which the round
    // trip looks for after loading.
    curve->Reversal();
    auto* blend = graph.CreateGenerator<BlendGenerator>({50, 60});
    // This setting is saved as "m_Algorithm":8, the text that the out-of-range case searches for
    // and edits.
    blend->m_Layers[1].m_Algorithm = BlendGenerator::Algorithm::overlay;
    blend->m_Layers[1].m_Opacity = 0.5f;
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a string.
    EXPECT_TRUE(graph.Link(curve, curve->Inputs()[0], noise, 0));
    EXPECT_TRUE(graph.Link(blend, blend->Inputs()[1], curve, 0));
    EXPECT_TRUE(graph.Link(grass, grass->Inputs()[0], blend, 0));
    graph.m_GuiZoom = 0.5f;
    return SaveGraph(graph);
}

TEST(GraphRecord, RoundTripKeepsNodesSettingsAndLinks) {
    const std::string text = SampleText();
    GeneratorsAsset loaded;
    LoadGraph(text, "graph.json", loaded);
    ASSERT_EQ(loaded.list.size(), 4u);
    EXPECT_EQ(loaded.m_GuiZoom, 0.5f);
    // The cast also checks the kind: a node restored as another type gives null and stops the test
    // at the ASSERT below.
    auto* noise = dynamic_cast<NoiseGenerator*>(loaded.list[1].get());
    auto* curve = dynamic_cast<CurveGenerator*>(loaded.list[2].get());
    auto* blend = dynamic_cast<BlendGenerator*>(loaded.list[3].get());
    ASSERT_TRUE(noise && curve && blend);
    EXPECT_EQ(noise->m_Seed, 77);
    EXPECT_EQ(curve->curve.keys[0].value, 1);
    EXPECT_EQ(curve->curve.keys[0].inTangent, -1);
    EXPECT_EQ(blend->m_Layers[1].m_Algorithm, BlendGenerator::Algorithm::overlay);
    EXPECT_EQ(curve->Inputs()[0]->linkGen, noise);
    EXPECT_EQ(blend->Inputs()[1]->linkGen, curve);
    // The input that was never linked is saved with node -1 and must come back unlinked, not as a
    // link to some node.
    EXPECT_FALSE(blend->Inputs()[0]->IsLink());
    EXPECT_EQ(loaded.GetGrassNode()->Inputs()[0]->linkGen, blend);
    EXPECT_EQ(SaveGraph(loaded), text) << "saving what was loaded gives the same text";
}

TEST(GraphRecord, BadRecordsAreRefusedAndTheGraphStaysAsItWas) {
    const std::string good = SampleText();
    // Edits the first occurrence in a copy of the good text. A pattern that is no longer found is
    // reported here, so a change of the saved format shows up as such.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const auto at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    // Noise (list[1]) reads the blend (list[3]) while the blend reads the curve that reads the noise: a cycle.
    std::string cyclic = good;
    const std::string unlinked = "{\"node\":-1,\"output\":-1}";
    // The search starts at the noise's type name, which skips unlinked inputs of earlier records.
    // The loader has to find the cycle itself, as the text never passes through Link.
    cyclic.replace(cyclic.find(unlinked, cyclic.find("NoiseGenerator")), unlinked.size(), "{\"node\":3,\"output\":0}");
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // `error` holds the start of the expected message. The edited numbers lie just past what is
    // valid or well outside it: node 9 in a list of four, algorithm 11 where 10 is the highest.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "graph.json: "},
        {"unknown kind", replace("CurveGenerator", "WarpGenerator"),
         "graph.json: field list[2].type names an unknown node type \"WarpGenerator\""},
        {"link to a missing node", replace("{\"node\":2,", "{\"node\":9,"), "graph.json: field list[3].inputs[1].node"},
        {"algorithm out of range", replace("\"m_Algorithm\":8", "\"m_Algorithm\":11"),
         "graph.json: field list[3].blend.m_Layers[1].m_Algorithm is outside 0..10"},
        {"cycle", cyclic,
         "graph.json: field list links form a cycle through list[3] (BlendGenerator), list[2] (CurveGenerator), "
         "list[1] (NoiseGenerator)"},
        {"not an object", "[1,2]", "graph.json: "},
        {"too many nodes",
         [] {
             std::string t = "{\"version\":1,\"list\":[";
             // The loop includes 4096, so it writes 4097 nodes, one above the limit; the comma is
             // left out before the first.
             for (int i = 0; i <= 4096; ++i)
                 t += std::string(i ? "," : "") + "{\"type\":\"TierMask\"}";
             return t + "]}";
         }(),
         "graph.json: field list holds 4097 nodes, more than 4096"},
    };
    for (const Case& c : cases) {
        GeneratorsAsset graph;
        // The graph starts with a node of its own, so a loader that cleared the list before
        // checking the record would be noticed.
        auto* kept = graph.CreateGenerator<BlendGenerator>({1, 2});
        try {
            LoadGraph(c.text, "graph.json", graph);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const GraphRecordError& e) {
            // Searching backwards from position 0 can match at the start and nowhere else, so this
            // is a prefix test. The bare "graph.json: " entries leave the rest of the wording
            // open.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << c.name << ": " << e.what();
        }
        ASSERT_EQ(graph.list.size(), 1u) << c.name;
        // Comparing the address shows that the very same node is still there, not an equal one
        // made anew.
        EXPECT_EQ(graph.list[0].get(), kept) << c.name;
    }
}

} // namespace
} // namespace FoliageGraph

namespace FoliageGraph {
namespace {

TEST(GraphRecord, TheFuzzSeedLoadsAndEvaluates) {
    std::ifstream in(std::string(FOLIAGE_GRAPH_SEEDS) + "/chain.json");
    // The extra parentheses around the first argument keep the line from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file reads as empty text; stopping here gives a clearer failure than a parse error
    // would.
    ASSERT_FALSE(text.empty());
    GeneratorsAsset graph;
    LoadGraph(text, "chain.json", graph);
    ASSERT_EQ(graph.list.size(), 7u);
    EXPECT_TRUE(graph.Calculate(4, graph.m_Results));
    EXPECT_FALSE(graph.m_Results.apply) << "the seed's grass kind is not bound: nothing to apply";
    GeneratorsAsset again;
    LoadGraph(SaveGraph(graph), "saved.json", again);
    // Saved text is compared with saved text, so the layout of the seed file does not matter.
    EXPECT_EQ(SaveGraph(again), SaveGraph(graph));
}

} // namespace
} // namespace FoliageGraph
