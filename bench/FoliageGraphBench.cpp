// The placement graph against its baselines, in paired rounds (bench/PairedRuns.h):
//  - LegacyFractal (gradient noise, 8 octaves) over 512 x 512 cells against libnoise's Perlin module at the same
//    octaves over the same cells: another implementation of the same job, so the goal is at or ahead (ratio <= 1);
//  - an 8-layer blend over 1024 x 1024 cells (the node's Generate) against a plain std::transform of the same seven
//    merges over the same arrays: the limit, goal within 1.5x;
//  - a whole graph evaluation at resolution 512 (noise -> curve -> blend -> grass output) against the same nodes'
//    plain loops run one after the other: goal within 1.5x.
// Outputs are checked: both sides of a row must give finite values of the same sum within a tolerance (the noise
// row: each side in its own range, since the two noises differ).
#include <libnoise/noise.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/PairedRuns.h"
#include "foliage-graph/BlendGenerator.h"
#include "foliage-graph/CurveGenerator.h"
#include "foliage-graph/GeneratorsAsset.h"
#include "foliage-graph/GrassGenerator.h"
#include "foliage-graph/Noise.h"
#include "foliage-graph/NoiseGenerator.h"
#include "platform/engine/Engine.h"

namespace {

using namespace FoliageGraph;
using Vorex::Bench::Check;
using Vorex::Bench::Pairs;

// Adds in double because the grids are large: at a sum of 300,000 a float moves in steps of
// 0.03125, and small cell values would be rounded away.
double Sum(const std::vector<float>& v) {
    double s = 0;
    for (float f : v)
        s += f;
    return s;
}

void NoiseRow(int pairs) {
    const int N = 512;
    // Built outside the timer, as is the peer's module, so the row measures evaluation alone.
    const Noise noise(12345, 16384);
    noise::module::Perlin peer;
    // Eight octaves at persistence 0.5 mirror the 8 and 0.5f passed to LegacyFractal below.
    peer.SetOctaveCount(8);
    peer.SetPersistence(0.5);
    peer.SetFrequency(1.0);
    peer.SetSeed(12345);
    // Its fastest ordinary setting: linear rather than cubic interpolation of the lattice.
    peer.SetNoiseQuality(noise::QUALITY_FAST);
    std::vector<float> ours(static_cast<std::size_t>(N * N)), theirs(ours.size());
    Pairs result;
    for (int round = 0; round < pairs; ++round) {
        result.AddOurs(Vorex::Bench::SecondsOf([&] {
            // z is the inner loop although the index is z * N + x, so each step jumps a whole row
            // of 512 floats. The peer walks in the same order and pays the same memory cost.
            for (int x = 0; x < N; ++x)
                for (int z = 0; z < N; ++z)
                    ours[static_cast<std::size_t>(z * N + x)] = noise.LegacyFractal(x, z, 200, 8, 0.5f, 0, 2);
        }));
        result.AddPeer(Vorex::Bench::SecondsOf([&] {
            // The cells form a flat slice of three-dimensional noise with the third coordinate
            // fixed at 0.5. 511 / 201 is about 2.54, so the lowest octave spans roughly two and a
            // half lattice cells.
            for (int x = 0; x < N; ++x)
                for (int z = 0; z < N; ++z)
                    theirs[static_cast<std::size_t>(z * N + x)] =
                        static_cast<float>(peer.GetValue(x / 201.0, z / 201.0, 0.5));
        }));
    }
    result.Print("gradient noise, 8 octaves over 512 x 512 cells", "Noise::LegacyFractal", "libnoise Perlin",
                 Pairs::Figure::Time, N * N, "cells");
    // The isfinite test catches NaN and infinities; the bounds leave some room around 0 to 1.
    Check(std::all_of(ours.begin(), ours.end(), [](float v) { return std::isfinite(v) && v > -0.5f && v < 1.5f; }),
          "our noise out of range");
    // The peer is centred on zero. Its octave amplitudes 1, 0.5, 0.25 and so on add up to just
    // under 2, so a magnitude of 4 is a generous bound.
    Check(std::all_of(theirs.begin(), theirs.end(), [](float v) { return std::isfinite(v) && std::fabs(v) < 4; }),
          "the peer's noise out of range");
    // The means are printed for the reader and not compared, since the two noises have different
    // ranges.
    std::printf("  output check: mean %.4f (ours), %.4f (libnoise)\n", Sum(ours) / (N * N), Sum(theirs) / (N * N));
    Vorex::Bench::PrintTimeGoal(result, 1.0, "another implementation of the same job: at or ahead");
}

void BlendRow(int pairs) {
    const int N = 1024;
    const std::size_t cells = static_cast<std::size_t>(N) * N;
    // `grids` and `sources` hold references to the inputs until the row ends; the peer also reads
    // its values straight from `grids`.
    std::vector<std::shared_ptr<Matrix>> grids;
    std::vector<std::shared_ptr<OutputNode>> sources;
    Results results;
    BlendGenerator node;
    node.m_Layers.resize(8);
    // Seven kinds for eight layers: layer 0 is the base and layer i merges with kinds[i - 1], so
    // layer 1 adds and layer 7 is softLight. Both sides index the array this way.
    const BlendGenerator::Algorithm kinds[] = {BlendGenerator::Algorithm::add,      BlendGenerator::Algorithm::multiply,
                                               BlendGenerator::Algorithm::max,      BlendGenerator::Algorithm::overlay,
                                               BlendGenerator::Algorithm::subtract, BlendGenerator::Algorithm::min,
                                               BlendGenerator::Algorithm::softLight};
    for (int i = 0; i < 8; ++i) {
        auto g = std::make_shared<Matrix>(N);
        // Repeatable values from 0 to 0.999. Cell 1 of grid 0 gets 2654435761 % 1000 = 761, so
        // 0.761; the i * 97 term shifts each grid, so cell 0 is 0 in grid 0 and 0.097 in grid 1.
        for (std::size_t c = 0; c < cells; ++c)
            (*g->array)[c] = static_cast<float>((c * 2654435761u + static_cast<std::size_t>(i) * 97u) % 1000) / 1000.0f;
        auto out = std::make_shared<OutputNode>();
        out->SetObject(results, g);
        node.Inputs()[static_cast<std::size_t>(i)]->link = out;
        // Layer 0 keeps its defaults because the peer simply copies that grid as its starting
        // value. The opacity of 0.75 has to agree with the 0.25 and 0.75 weights in the peer's
        // merge.
        if (i > 0) {
            node.m_Layers[static_cast<std::size_t>(i)].m_Algorithm = kinds[i - 1];
            node.m_Layers[static_cast<std::size_t>(i)].m_Opacity = 0.75f;
        }
        grids.push_back(g);
        sources.push_back(out);
    }
    std::vector<float> plain(cells);
    Pairs result;
    for (int round = 0; round < pairs; ++round) {
        result.AddOurs(Vorex::Bench::SecondsOf([&] { node.Generate(N, results); }));
        result.AddPeer(Vorex::Bench::SecondsOf([&] {
            // Part of the timed work, because the merges overwrite `plain` and each round has to
            // start from the base grid again.
            std::copy(grids[0]->array->begin(), grids[0]->array->end(), plain.begin());
            for (int i = 1; i < 8; ++i) {
                const auto f = BlendGenerator::GetAlgorithm(kinds[i - 1]);
                // Merges in place, which std::transform allows when the output begins at the first
                // input. With a = 0.4 and f(a, b) = 0.32 the cell becomes 0.1 + 0.24 = 0.34.
                std::transform(plain.begin(), plain.end(), grids[static_cast<std::size_t>(i)]->array->begin(),
                               plain.begin(), [f](float a, float b) { return 0.25f * a + 0.75f * f(a, b); });
            }
            // Clamped once after the last merge, so partial results may leave 0 to 1 on the way. A
            // NaN fails v > 0 and becomes 0.
            std::transform(plain.begin(), plain.end(), plain.begin(),
                           [](float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; });
        }));
    }
    result.Print("8-layer blend over 1024 x 1024 cells", "BlendGenerator::Generate", "std::transform",
                 Pairs::Figure::Time, static_cast<double>(cells), "cells");
    const double ours = Sum(*node.Outputs()[0]->GetObject<Matrix>(results)->array), peer = Sum(plain);
    // A relative tolerance of 0.1%: a sum of 500,000 may differ by 500. The max keeps an absolute
    // floor of 0.001 for sums near zero.
    Check(std::fabs(ours - peer) <= 1e-3 * std::max(1.0, std::fabs(peer)), "blend sums differ");
    std::printf("  output check: sum %.3f (ours), %.3f (plain)\n", ours, peer);
    Vorex::Bench::PrintTimeGoal(result, 1.5, "the limit is a plain loop: within 1.5x");
}

void GraphRow(int pairs) {
    const int R = 512;
    GeneratorsAsset graph;
    GrassGenerator* grass = graph.GetGrassNode();
    grass->m_BaseLayers.resize(1);
    auto kind = std::make_shared<Foliage::FoliageLayer>();
    // The grass output turns a density into a count with this number; the peer's factor of 8 has
    // to match it.
    kind->m_PerUnitNum = 8;
    grass->m_BaseLayers[0].m_FoliageLayer = kind;
    grass->m_BaseLayers[0].Init(0);
    auto* noise = graph.CreateGenerator<NoiseGenerator>({0, 0});
    noise->m_Type = NoiseGenerator::Type::Perlin;
    auto* curve = graph.CreateGenerator<CurveGenerator>({0, 0});
    // Done before the timed rounds. The peer builds its evaluator from the same curve object, so
    // both sides see the reversed curve.
    curve->Reversal();
    auto* blend = graph.CreateGenerator<BlendGenerator>({0, 0});
    // The opacity stays at its default. The peer's plain n * c equals this layer only at full
    // opacity.
    blend->m_Layers[1].m_Algorithm = BlendGenerator::Algorithm::multiply;
    // The noise feeds two nodes: it is the curve's input and also the blend's base, so the blend
    // yields noise times curve(noise).
    graph.Link(curve, curve->Inputs()[0], noise, 0);
    graph.Link(blend, blend->Inputs()[0], noise, 0);
    graph.Link(blend, blend->Inputs()[1], curve, 0);
    graph.Link(grass, grass->Inputs()[0], blend, 0);

    const std::size_t cells = static_cast<std::size_t>(R) * R;
    std::vector<float> n(cells), c(cells), b(cells);
    std::vector<std::uint8_t> bytes(cells);
    Pairs result;
    for (int round = 0; round < pairs; ++round) {
        result.AddOurs(Vorex::Bench::SecondsOf([&] {
            // Cleared inside the timer, so each round evaluates the graph from empty results
            // instead of finding those of the round before.
            graph.m_Results.Clear();
            graph.Calculate(R, graph.m_Results);
        }));
        result.AddPeer(Vorex::Bench::SecondsOf([&] {
            // Built anew each round, so the set-up of the noise counts as part of the peer's time.
            const Noise source(noise->m_Seed, 16384);
            // Scales the feature size with the resolution, relative to 512. At R = 512 it equals
            // m_Size; at 256 it would be half, keeping the pattern the same over the whole map.
            const float size = noise->m_Size / 512.0f * R;
            for (int x = 0; x < R; ++x)
                for (int z = 0; z < R; ++z)
                    n[static_cast<std::size_t>(z * R + x)] =
                        std::clamp(source.LegacyFractal(x, z, size, 8, 0.5f, 0, 2), 0.0f, 1.0f);
            const Curve evaluator(curve->curve);
            for (std::size_t i = 0; i < cells; ++i)
                c[i] = evaluator.Evaluate(n[i]);
            // Each stage is a full pass over its own array, as with nodes run one after another,
            // rather than one fused loop.
            for (std::size_t i = 0; i < cells; ++i)
                b[i] = std::clamp(n[i] * c[i], 0.0f, 1.0f);
            // The conversion truncates: 0.49 * 8 = 3.92 gives 3, and only a density of 1 gives 8.
            // The clamp above keeps the value within a byte, as converting a negative or too large
            // float would be undefined.
            for (std::size_t i = 0; i < cells; ++i)
                bytes[i] = static_cast<std::uint8_t>(b[i] * 8);
        }));
    }
    result.Print("whole graph at resolution 512 (noise, curve, blend, grass output)", "GeneratorsAsset::Calculate",
                 "the same nodes' plain loops", Pairs::Figure::Time, static_cast<double>(cells), "cells");
    const auto& apply = graph.m_Results.apply;
    // An exact comparison of bytes, so even a tiny float difference fails if it crosses a whole
    // count. has_value() comes first because the tests after it read through the optional.
    Check(apply.has_value() && apply->item1.size() == 1 && apply->item1[0] == bytes, "graph counts differ");
    std::printf("  output check: count grids %s\n", apply && apply->item1[0] == bytes ? "equal" : "DIFFER");
    Vorex::Bench::PrintTimeGoal(result, 1.5, "the limit is the plain loops: within 1.5x");
}

} // namespace

int main() {
    Platform::Engine engine;
    const int pairs = Vorex::Bench::PairCount(15);
    NoiseRow(pairs);
    BlendRow(pairs);
    GraphRow(pairs);
    // The process exits with 1 if a Check failed and with 0 otherwise, so a script can tell; the
    // timing goals are printed separately.
    return Vorex::Bench::CheckFailures() != 0;
}
