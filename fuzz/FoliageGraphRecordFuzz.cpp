// Feeds outside bytes to the placement graph's record reader. Invariants: a refused record leaves the graph as it
// was (one blend node), an accepted one saves to a text that loads again to the same text, and the accepted graph
// evaluates at a small resolution without reading past a grid (the sanitizers watch) and with counts in a byte.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foliage-graph/BlendGenerator.h"
#include "foliage-graph/GeneratorsAsset.h"
#include "foliage-graph/GraphRecord.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/log/Log.h"

using Vorex::Fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Platform::Log::SetConsoleEcho(false);
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    FoliageGraph::GeneratorsAsset graph;
    auto* kept = graph.CreateGenerator<FoliageGraph::BlendGenerator>({0, 0});
    try {
        FoliageGraph::LoadGraph(text, "fuzz.json", graph);
    } catch (const FoliageGraph::GraphRecordError&) {
        Check(graph.list.size() == 1 && graph.list[0].get() == kept, "a refused record changed the graph");
        return 0;
    }
    const std::string saved = FoliageGraph::SaveGraph(graph);
    FoliageGraph::GeneratorsAsset again;
    FoliageGraph::LoadGraph(saved, "saved.json", again);
    Check(FoliageGraph::SaveGraph(again) == saved, "a saved graph did not load back to itself");
    if (graph.list.size() <= 64) {
        graph.Calculate(4, graph.m_Results);
        graph.CalculateOtherInEditor(4, graph.m_Results);
    }
    return 0;
}
