/*
 * Builds small graphs in memory and checks how nodes are found, linked, evaluated and deleted.
 * Evaluation is followed through the counters of CountingNode: each Generate raises `generated`,
 * so a count that stays put shows that a cached result was used. Results live in a Results object,
 * where the `ready` set decides what is generated again. The link tests use BlendGenerator nodes
 * and look at the connectors directly.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>

#include "foliage-graph/BlendGenerator.h"
#include "foliage-graph/GeneratorsAsset.h"
#include "foliage-graph/GrassGenerator.h"
#include "foliage-graph/tests/GraphFixtures.h"
#include "platform/log/Log.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {
namespace {

using Testing::CountingNode;

// A graph of the counting node kind: nodes are added to `list` directly (the kind is not a stored one).
struct Chain {
    GeneratorsAsset graph;
    CountingNode* Add(float value) {
        auto node = std::make_shared<CountingNode>(value);
        graph.list.push_back(node);
        // The raw pointer stays valid as long as the graph's list holds the node, which shares its
        // ownership.
        return node.get();
    }
    // Points into the graph's list and is set by the constructor; Feed needs it.
    GrassGenerator* grass = nullptr;
    // grass layer `layer`'s density input fed from `from`.
    void Feed(std::size_t layer, Generator* from) {
        auto& l = grass->m_BaseLayers[layer];
        // A failed ASSERT returns from Feed alone; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(graph.Link(grass, l.m_Input.get(), from, 0));
    }
    // Feed indexes the base layers, so both of them are made and initialised before a test can
    // call it.
    Chain() {
        grass = graph.GetGrassNode();
        grass->m_BaseLayers.resize(2);
        for (auto& l : grass->m_BaseLayers)
            l.Init(0);
    }
};

TEST(GraphModel, GrassNodeIsMadeWhenMissingAndTheFirstOneIsUsed) {
    GeneratorsAsset graph;
    // This getter just searches, while GetGrassNode on the next line adds a node when the list has
    // none.
    EXPECT_EQ(graph.GetGrassGenerator(), nullptr) << "the component's view finds none";
    GrassGenerator* grass = graph.GetGrassNode();
    ASSERT_EQ(graph.list.size(), 1u);
    EXPECT_EQ(grass->m_GuiRect.x, 400 - 210 / 2);
    EXPECT_EQ(grass->m_GuiRect.y, 340);
    // A second grass node may exist; both getters still answer with the one that comes first in
    // the list.
    auto* second = graph.CreateGenerator<GrassGenerator>({0, 0});
    EXPECT_NE(second, grass);
    EXPECT_EQ(graph.GetGrassNode(), grass);
    EXPECT_EQ(graph.GetGrassGenerator(), grass);
    EXPECT_EQ(graph.GetGeneratorCount<GrassGenerator>(), 2);
    // An unknown type name gives null, not an exception.
    EXPECT_EQ(graph.CreateGenerator("NoSuchNode", {0, 0}), nullptr);
}

TEST(GraphModel, EvaluationIsUpstreamFirstAndCachedInReady) {
    Chain c;
    CountingNode* a = c.Add(0.25f);
    CountingNode* b = c.Add(0.25f);
    CountingNode* side = c.Add(0.5f);
    // `b` adds 0.25 to what it reads from `a`, so layer 0 gets 0.5. Had `b` run before `a`, its
    // input would be empty and the result 0.25.
    ASSERT_TRUE(c.graph.Link(b, &b->input, a, 0));
    c.Feed(0, b);
    c.Feed(1, side);
    Results& r = c.graph.m_Results;
    EXPECT_TRUE(c.graph.Calculate(4, r));
    EXPECT_EQ(a->generated, 1);
    EXPECT_EQ(b->generated, 1);
    EXPECT_EQ((*c.grass->m_BaseLayers[0].m_RealTexture->GetRawFloatData().data()), 0.5f) << "a then b reached it";

    // Unchanged: nothing regenerates; GUpdateLink then pushes the given node's change downstream only.
    EXPECT_FALSE(c.graph.Calculate(4, r));
    EXPECT_EQ(a->generated, 1);
    // Naming `b` regenerates it even though it is still ready; `a` lies upstream and `side` on
    // another branch, so their counts stay at 1.
    c.graph.GUpdateLink(b, 4, r);
    EXPECT_EQ(a->generated, 1);
    EXPECT_EQ(b->generated, 2);
    EXPECT_EQ(side->generated, 1);

    // An upstream node leaving `ready` regenerates it and the nodes between it and the grass node, only those.
    r.ready.erase(a);
    EXPECT_TRUE(c.graph.Calculate(4, r));
    EXPECT_EQ(a->generated, 2);
    EXPECT_EQ(b->generated, 3);
    EXPECT_EQ(side->generated, 1);
}

TEST(GraphModel, SharedUpstreamNodeIsGeneratedOncePerEvaluation) {
    Chain c;
    CountingNode* a = c.Add(0.1f);
    c.Feed(0, a);
    c.Feed(1, a);
    // Both layers read `a`; the second request has to find it ready instead of generating it
    // again.
    c.graph.Calculate(2, c.graph.m_Results);
    EXPECT_EQ(a->generated, 1);
}

TEST(GraphModel, ConnectorValues) {
    Results r;
    OutputNode out;
    InputNode in;
    EXPECT_EQ(in.GetObject<Matrix>(r), nullptr) << "unlinked";
    out.SetObject(r, {});
    EXPECT_TRUE(r.results.empty()) << "nothing on a connector without a value changes nothing";
    out.SetObject(r, std::make_shared<Matrix>(2));
    EXPECT_NE(out.GetObject<Matrix>(r), nullptr);
    // Asking for the wrong type throws, so a null result means that no value is stored, not that
    // the type differs.
    EXPECT_THROW(out.GetObject<int>(r), std::bad_any_cast);
    out.SetObject(r, {});
    EXPECT_EQ(out.GetObject<Matrix>(r), nullptr) << "an empty value removes the stored one";
}

TEST(GraphModel, LinksThatCloseACycleAreRefused) {
    GeneratorsAsset graph;
    auto* a = graph.CreateGenerator<BlendGenerator>({0, 0});
    auto* b = graph.CreateGenerator<BlendGenerator>({0, 0});
    auto* c = graph.CreateGenerator<BlendGenerator>({0, 0});
    // After these two links `c` reads `b` and `b` reads `a`, so a link from `c` back into `a`
    // would make evaluation endless.
    ASSERT_TRUE(graph.Link(b, b->Inputs()[0], a, 0));
    ASSERT_TRUE(graph.Link(c, c->Inputs()[0], b, 0));
    Platform::LogCapture log;
    EXPECT_FALSE(graph.Link(a, a->Inputs()[1], c, 0));
    EXPECT_FALSE(graph.Link(a, a->Inputs()[0], a, 0)) << "a node cannot read itself";
    // A refused link leaves the input as it was, here unlinked.
    EXPECT_FALSE(a->Inputs()[1]->IsLink());
    EXPECT_TRUE(log.Has(Platform::LogLevel::Error, "Link refused: it would close a cycle through BlendGenerator and "
                                                   "BlendGenerator"));
    // The question is whether the second node depends on the first, through any nodes between: `c`
    // reaches `a` by way of `b`, but `a` does not read `c`.
    EXPECT_TRUE(graph.CheckDependence(a, c));
    EXPECT_FALSE(graph.CheckDependence(c, a));
    EXPECT_FALSE(graph.Link(a, a->Inputs()[0], c, 5)) << "no such output";
}

TEST(GraphModel, DeletingANodeUnlinksItsReaders) {
    GeneratorsAsset graph;
    auto* a = graph.CreateGenerator<BlendGenerator>({0, 0});
    auto* b = graph.CreateGenerator<BlendGenerator>({0, 0});
    ASSERT_TRUE(graph.Link(b, b->Inputs()[1], a, 0));
    graph.DeleteGenerator(a);
    EXPECT_EQ(graph.list.size(), 1u);
    // The reader must lose its link together with the node, or evaluating `b` would follow a
    // pointer to a destroyed object. `a` itself is not touched after the deletion.
    EXPECT_FALSE(b->Inputs()[1]->IsLink());
    EXPECT_EQ(b->Inputs()[1]->link, nullptr);
}

} // namespace
} // namespace FoliageGraph
