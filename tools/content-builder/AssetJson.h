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
//   ".tex"         {"width", "height", "pixels": [[r, g, b, a]...]}: a texture, row 0 first, colours 0 to 1
//   ".mesh"        {"vertices": [[x,y,z]...], "normals": [...], "uv": [[u,v]...], "triangles": [...]}
//   ".shader"      {"name", "passes": [kernel name...]}
//   ".data"        {"recordType", "record": {...}}: a typed record, the record object stored as given (its members
//   ".asset"       the record's stored field names), its shape checked by the registered type when loaded
// Any other file is a text asset holding its bytes.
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

} // namespace Vorex::Tools::ContentBuilder::AssetJson
