// vorex-foliage-noise-table — prints the placement graph's noise and blend values on a fixed table of points, one
// "name args... = value" line each, for the independent transcription in tests/noise_table.py to compare.
#include <cstdio>
#include <memory>

#include "foliage-graph/BlendGenerator.h"
#include "foliage-graph/Noise.h"

namespace {

using FoliageGraph::BlendGenerator;
using FoliageGraph::Matrix;
using FoliageGraph::Noise;

// Runs the real node on two grids of one cell each, so the printed value passes through the same
// merging and clamping as a full graph.
float Blend(int algorithm, float opacity, float a, float b) {
    BlendGenerator node;
    node.m_Layers[1].m_Algorithm = static_cast<BlendGenerator::Algorithm>(algorithm);
    node.m_Layers[1].m_Opacity = opacity;
    FoliageGraph::Results results;
    FoliageGraph::OutputNode base, layer;
    auto ga = std::make_shared<Matrix>(1), gb = std::make_shared<Matrix>(1);
    (*ga)(0, 0) = a;
    (*gb)(0, 0) = b;
    base.SetObject(results, ga);
    layer.SetObject(results, gb);
    auto inputs = node.Inputs();
    // The links own nothing: the empty owner keeps a shared_ptr from deleting connectors that live
    // on the stack. They are valid only until this function returns.
    inputs[0]->link = std::shared_ptr<FoliageGraph::OutputNode>(std::shared_ptr<void>(), &base);
    inputs[1]->link = std::shared_ptr<FoliageGraph::OutputNode>(std::shared_ptr<void>(), &layer);
    node.Generate(1, results);
    return (*node.Outputs()[0]->GetObject<Matrix>(results))(0, 0);
}

} // namespace

int main() {
    for (int seed : {0, 1, 12345}) {
        const Noise noise(seed, 16384);
        for (int i : {0, 1, 2, 100, 16383})
            std::printf("perm %d %d = %d\n", seed, i, noise.permutation[static_cast<std::size_t>(i)]);
        // The points include whole and zero coordinates and negative ones, where rounding down and
        // cutting off differ: -2.45 gives -3 or -2.
        const float points[][2] = {{0, 0},         {0.3f, 0.7f},    {1.7f, 2.2f}, {-2.45f, 0.6f},
                                   {5.1f, -3.3f},  {0, 0.4f},       {0.25f, 0},   {12.6f, 7.35f},
                                   {-0.3f, -0.8f}, {100.2f, 40.7f}, {0.01f, 0.9f}};
        for (const auto& p : points) {
            // Nine significant digits are enough to recover a float exactly, so the arguments read
            // back are the ones used here: 0.3f prints as 0.300000012.
            std::printf("linear %d %.9g %.9g = %.9g\n", seed, p[0], p[1], noise.Linear(p[0], p[1]));
            std::printf("perlin %d %.9g %.9g = %.9g\n", seed, p[0], p[1], noise.Perlin(p[0], p[1]));
            std::printf("simplex %d %.9g %.9g = %.9g\n", seed, p[0], p[1], noise.Simplex(p[0], p[1]));
        }
        // One cell has a negative coordinate. Each seed prints 5 cells x 3 types x 3 turbulences =
        // 45 lines.
        const int cells[][2] = {{0, 0}, {3, 4}, {17, 250}, {-5, 9}, {511, 511}};
        for (const auto& c : cells)
            for (int type = 1; type <= 3; ++type)
                for (float turbulence : {0.0f, 0.4f, -0.6f})
                    std::printf("fractal %d %d %d %d %.9g = %.9g\n", seed, c[0], c[1], type, turbulence,
                                noise.LegacyFractal(c[0], c[1], 200, 8, 0.5f, turbulence, type));
    }
    // Zero reaches division by zero, and 0.5 and 0.6 fall on either side of the overlay and
    // hardLight switch. The loops print 11 x 2 x 25 = 550 lines.
    const float values[] = {0.0f, 0.25f, 0.5f, 0.6f, 1.0f};
    for (int algorithm = 0; algorithm <= 10; ++algorithm)
        for (float opacity : {1.0f, 0.5f})
            for (float a : values)
                for (float b : values)
                    std::printf("blend %d %.9g %.9g %.9g = %.9g\n", algorithm, opacity, a, b,
                                Blend(algorithm, opacity, a, b));
    return 0;
}
