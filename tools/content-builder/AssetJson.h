// tools/content-builder/AssetJson.h
//
// AssetJson — the structured asset kinds of a bundle described as JSON files in a bundle folder
// (BundleBuilder::ReadBundleFolder). A file "<name><kind extension>.json" becomes the asset "<name><kind
// extension>" of that kind, its bytes in the bundle format (platform/bundles/AssetFormat.h):
//   ".template"    {"name", "tag", "layer", "active", "transform": {"type", "fields"}, "components": [{"type",
//                  "fields"}], "children": [...]}; "fields" is an object of texts (numbers and [x,y,z] lists are
//                  written as the text the engine parses)
//   ".scene"       {"roots": [template object...]}
//   ".sprite"      {"width", "height"}
//   ".spriteatlas" {"sprites": [{"name", "width", "height"}]}
//   ".mat"         {"shader", "renderQueue", "floats": {}, "colors": {name: [r,g,b,a]}, "vectors": {...},
//                  "textures": {property: texture asset name}, "keywords": []}
//   ".tex"         {"width", "height", "pixels": [[r, g, b, a]...], "mipChain"}: a texture, row 0 first, colours 0
//                  to 1; with "mipChain" its levels are stored: one (false) or the full chain (true), each level
//                  the 2 x 2 mean of the one above; without it the headerless form of one level
//   ".texarray"    {"width", "height", "mipChain", "slices": [{"fill": [r,g,b,a]} or {"pixels": [...]}]}: a
//                  texture array, each slice a colour fill or an image; "mipChain" (default false) adds the full
//                  chain, each level the 2 x 2 mean of the one above
//   ".mesh"        {"vertices": [[x,y,z]...], "normals": [...], "uv": [[u,v]...], "triangles": [...]}
//   ".shader"      {"name", "passes": [kernel name...]}
//   ".data"        {"recordType", "record": {...}}: a typed record, the record object stored as given (its members
//   ".asset"       the record's stored field names), its shape checked by the registered type when loaded
// Any other file is a text asset holding its bytes.
// A terrain description "<name>.terrain.json" becomes several assets in its folder (AssetsOfFile):
//   {"sceneName", "setting": {"WorldSize", "RootLOD", "MinLOD", "MaxLOD", "MaxSLMatLOD"}, "tiles": [[x,y,z,w]...],
//    "textureNames": [...], "isDynamicSL", "codedIDs" (default: a 0 count for every leaf block),
//    "tile": {"mesh", "material"}, "splat": {"size", "shader", "layers": [{"albedo": [r,g,b,a], "normal": [...]}]}}
//   gives the terrain runtime asset "<scene>_terrainRuntime.asset" (a "TerrainLODData" record with those fields)
//   and one tile template "SLTerrain3<scene>_<NN>_LOD<k>.prefab" for each block of each level whose LOD is in
//   MinLOD..MaxLOD (NN the block's index in its level, from 01, two digits at least): the block's corner as its
//   position relative to the terrain root, the block's edge as its x and z scale of the unit tile mesh.
//   With "splat" ("isDynamicSL" then defaults to true) it also gives the streaming splat-layer material and its
//   sources under the names the material manager asks for: per texture name (one layer each, in order) the albedo
//   "Texture/<name>" and normal "Normal/<name>_normal" arrays, per leaf block (x, y) "IDMaps/MixID_<x>_<y>" and
//   "WeightMaps/MixWeight_<x>_<y>" (size x size; the block's first four ids over 255, equal weights), and
//   "<scene>_SLTerrainMat.mat" over 16-slice arrays and 4 x 4 atlases (the maps and atlases of one level, the
//   arrays with the full chain); the coded ids must decode over the leaf
//   blocks, each id naming a texture, and "tiles" give a tiling per texture name.
// A visibility description "<name>.pvs.json" (PvsCellFiles' form) becomes a text asset in its folder for each file
// it names ("<file name>", e.g. "World_pvs_base.bytes"), holding the file's bytes as the runtime reads them.
// A grass description "<name>.grass.json" (GrassFiles' form) becomes, in its folder, a text asset holding the data
// file ("foliagedata_<guid>.bytes") and one "FoliageLayer" data asset per layer record ("<m_Name>.asset", the
// record as given): what a world block's grass component names in its template.
// Errors: std::invalid_argument naming the file for JSON that does not describe its kind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content-builder/BundleBuilder.h"

namespace Vorex::Tools::ContentBuilder::AssetJson {

inline constexpr const char* kJsonExtension = ".json";

// The asset of the file at `relativePath` (relative to its bundle's folder) holding `bytes`.
BundleAssetDescription FromFile(const std::string& relativePath, const std::vector<std::uint8_t>& bytes);
// Every asset the file at `relativePath` describes: its one asset, a terrain's runtime asset and tiles, the
// visibility files of a PVS description, or the data file and layer records of a grass description.
std::vector<BundleAssetDescription> AssetsOfFile(const std::string& relativePath,
                                                 const std::vector<std::uint8_t>& bytes);

} // namespace Vorex::Tools::ContentBuilder::AssetJson
