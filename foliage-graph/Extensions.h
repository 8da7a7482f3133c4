// foliage-graph/Extensions.h
//
// Extensions — the placement graph's view of the shared helpers: everything of the engine layer's Extensions
// (rectangles with touching edges intersecting, ClampFromLeft keeping the right edge, Parse, the texture writers,
// the pictures saved under the data folder with plain names only, UsableFields over platform/reflection), plus
// what only the graph and its tools use:
//  - BitCount sums set bits by 4-bit groups; RoundfToInt is floor(f + 0.5) (-2.5 -> -2);
//  - the grid forms of the writers: WriteToTexture01 puts a grid into a texture's alpha (row y, column x at
//    y * width + x), WriteRToTexture into an RFloat texture's raw floats; Add and Fill over grids;
//  - ParseFloat: Parse as a float ("width=2.5" -> 2.5 in any locale; "Could not parse float abc");
//  - tier names "_grasslayer" + digits, LastTierMatch finding the last occurrence in a name first;
//  - the tools' fixed paths under the content root: "foliage", "foliage/ResourcesEx" and the content root +
//    "/foliage/heightmapfile/".
// Threads: stateless; texture operations on the main thread like every texture.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/util/Extensions.h"
#include "foliage-graph/Matrix.h"

namespace FoliageGraph {

struct Extensions : ElvoraEngine::Extensions {
    using ElvoraEngine::Extensions::WriteToTexture;
    using ElvoraEngine::Extensions::WriteToTexture01;

    static std::int32_t BitCount(std::uint32_t n);
    static std::int32_t RoundfToInt(float f);

    static void Add(Matrix& data, const Matrix& m);
    static void Fill(std::vector<float>& data, const std::vector<float>& m);
    static void WriteToTexture(Platform::Texture2D& tex, const Matrix& buffer);
    static void WriteToTexture01(Platform::Texture2D& tex, const Matrix& buffer);
    static void WriteRToTexture(Platform::Texture2D& tex, const Matrix& m);

    static float ParseFloat(const std::string& s);

    static std::string TierMatchWord() { return "_grasslayer\\d+"; }
    static std::string TierReplaceWord() { return "_grasslayer"; }
    // The last "_grasslayer<digits>" in `name`, empty when there is none.
    static std::string LastTierMatch(const std::string& name);

    static std::string GetPackagePath() { return "foliage"; }
    static std::string GetResourcesPath() { return "foliage/ResourcesEx"; }
    static std::string GetSavePath();
};

} // namespace FoliageGraph
