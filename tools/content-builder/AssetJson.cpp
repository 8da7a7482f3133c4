/*
 * Turns JSON descriptions in a bundle folder into asset bytes. AssetsOfFile tests the visibility,
 * grass and terrain endings first, since those descriptions expand into several assets, and hands
 * other paths to FromFile. FromFile strips ".json", finds the kind by the ending that remains and
 * calls that row's writer; without a match the bytes pass through as text. Writers fill a
 * BundleFormat structure from the parsed JSON and let the Format functions encode it, reporting
 * bad input by throwing. The two entry points rethrow such errors with the file's path. Terrain
 * and splat output goes through the same texture, material and template writers.
 */
#include "tools/content-builder/AssetJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <stdexcept>

#include "framework/asset/catalogue/CatalogueText.h"
#include "platform/bundles/AssetFormat.h"
#include "platform/bundles/BundleFormat.h"
#include "tools/content-builder/GrassFiles.h"
#include "tools/content-builder/PvsCellFiles.h"

namespace Vorex::Tools::ContentBuilder::AssetJson {

namespace {

namespace Format = Platform::BundleFormat;
using nlohmann::json;

// The member, or null (which iterates as empty) when absent.
const json& Member(const json& j, const char* key) {
    // Static because the function returns a reference: the null value has to outlive the call and
    // the loops that iterate over it.
    static const json kNone;
    const auto it = j.find(key);
    return it == j.end() ? kNone : *it;
}

// Flattens a JSON value to field text. A string passes unchanged, a number or boolean takes its
// JSON spelling, and a list is joined with commas without spaces, so [1, 2.5, 0] becomes
// "1,2.5,0". An object, a null or a list holding anything but numbers throws.
std::string FieldText(const json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number() || value.is_boolean())
        return value.dump();
    if (value.is_array()) {
        std::string text;
        for (const auto& item : value) {
            if (!item.is_number())
                throw std::invalid_argument("a field list holds only numbers");
            // An empty text marks the first item; this works because a dumped number has at least
            // one character.
            text += (text.empty() ? "" : ",") + item.dump();
        }
        return text;
    }
    throw std::invalid_argument("a field is a text, a number or a list of numbers");
}

// Fields come out sorted by name, not in file order, because nlohmann's default object is an
// ordered map. A null object, which is what Member returns for an absent one, gives no fields.
std::vector<Format::TemplateField> Fields(const json& object) {
    std::vector<Format::TemplateField> fields;
    if (object.is_null())
        return fields;
    for (const auto& [key, value] : object.items())
        fields.push_back({key, FieldText(value)});
    return fields;
}

// Builds a template node and, by recursion, its whole subtree. "name" is required; a missing "tag"
// keeps the default that TemplateNode itself sets, and an absent layer is 0.
Format::TemplateNode Node(const json& j) {
    Format::TemplateNode node;
    node.name = j.at("name").get<std::string>();
    node.tag = j.value("tag", node.tag);
    const int layer = j.value("layer", 0);
    // Checked while still an int: after narrowing to a byte, a layer of 256 would read as 0 and
    // pass.
    if (layer < 0 || layer > 31)
        throw std::invalid_argument("a layer is 0..31");
    node.layer = static_cast<std::uint8_t>(layer);
    node.active = j.value("active", true);
    // Without a "transform" the node keeps TemplateNode's own transform type and an empty field
    // list.
    if (const auto t = j.find("transform"); t != j.end()) {
        node.transformType = t->value("type", "");
        node.transformFields = Fields(Member(*t, "fields"));
    }
    // Components, and the children below, keep their order from the file. A component must name
    // its type but may omit "fields".
    for (const auto& c : Member(j, "components"))
        node.components.push_back({c.at("type").get<std::string>(), Fields(Member(c, "fields"))});
    for (const auto& child : Member(j, "children"))
        node.children.push_back(Node(child));
    return node;
}

// Reads exactly N numbers. A shorter or longer list throws instead of being padded or cut, so a
// three-number colour is refused where four are expected.
template <std::size_t N> std::array<float, N> Floats(const json& list) {
    if (!list.is_array() || list.size() != N)
        throw std::invalid_argument("expected a list of " + std::to_string(N) + " numbers");
    std::array<float, N> values{};
    for (std::size_t i = 0; i < N; ++i)
        values[i] = list[i].get<float>();
    return values;
}

// A null argument yields an empty vector, which is how Mesh passes through optional lists that the
// description leaves out.
template <std::size_t N> std::vector<std::array<float, N>> FloatLists(const json& lists) {
    std::vector<std::array<float, N>> out;
    for (const auto& list : lists)
        out.push_back(Floats<N>(list));
    return out;
}

// Reads an object of N-number lists as name and value pairs, sorted by name like the fields. An
// absent (null) object gives no pairs.
template <std::size_t N> std::vector<std::pair<std::string, std::array<float, N>>> Named(const json& object) {
    std::vector<std::pair<std::string, std::array<float, N>>> out;
    for (const auto& [key, value] : object.items())
        out.emplace_back(key, Floats<N>(value));
    return out;
}

// The width and height are required; a missing name becomes an empty one. Used both for a lone
// sprite and for the entries of an atlas.
Format::SpriteData Sprite(const json& j) {
    return {j.value("name", ""), j.at("width").get<float>(), j.at("height").get<float>()};
}

// Every member is optional: an empty object still gives a material, with the shader and render
// queue that MaterialData starts with.
std::vector<std::uint8_t> Material(const json& j) {
    Format::MaterialData m;
    m.shader = j.value("shader", m.shader);
    m.renderQueue = j.value("renderQueue", m.renderQueue);
    for (const auto& [key, value] : Member(j, "floats").items())
        m.floats.emplace_back(key, value.get<float>());
    m.colors = Named<4>(Member(j, "colors"));
    m.vectors = Named<4>(Member(j, "vectors"));
    for (const auto& [key, value] : Member(j, "textures").items())
        m.textures.emplace_back(key, value.get<std::string>());
    m.keywords = j.value("keywords", std::vector<std::string>{});
    return Format::WriteMaterial(m);
}

// Only "vertices" must be present. Vertices and normals take three numbers per entry and uv takes
// two; a wrong count in any entry throws through Floats.
std::vector<std::uint8_t> Mesh(const json& j) {
    Format::MeshData mesh;
    mesh.vertices = FloatLists<3>(j.at("vertices"));
    mesh.normals = FloatLists<3>(Member(j, "normals"));
    mesh.uv = FloatLists<2>(Member(j, "uv"));
    mesh.triangles = j.value("triangles", std::vector<std::uint32_t>{});
    return Format::WriteMesh(mesh);
}

// The record is stored as the JSON object given, its member names the record's stored field names.
std::vector<std::uint8_t> DataRecord(const json& j) {
    const auto& record = j.at("record");
    if (!record.is_object())
        throw std::invalid_argument("\"record\" must be an object");
    // The record is written out again from the parsed value, so it is stored compactly with sorted
    // member names and does not keep the file's spacing or member order.
    return Format::WriteDataRecord({j.at("recordType").get<std::string>(), record.dump()});
}

// Clamps before converting, because casting a float outside the byte's range is undefined. Adding
// 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255.
std::uint8_t ColourByte(float c) {
    return static_cast<std::uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// One [r, g, b, a] colour, 0 to 1, appended as RGBA bytes.
void PutPixel(const json& pixel, std::vector<std::uint8_t>& out) {
    const auto rgba = pixel.get<std::vector<float>>();
    if (rgba.size() != 4)
        throw std::invalid_argument("a pixel is [r, g, b, a]");
    for (const float c : rgba)
        out.push_back(ColourByte(c));
}

// The next level of a w x h RGBA image: each texel the mean of the 2 x 2 texels under it (edges clamped).
std::vector<std::uint8_t> HalfLevel(const std::vector<std::uint8_t>& level, int w, int h) {
    // A side is halved rounding down but stays at least 1. From a width of 5 the next level has 2
    // texels, read from columns 0 to 3, so column 4 adds nothing.
    const int nw = std::max(1, w >> 1), nh = std::max(1, h >> 1);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(nw) * nh * 4);
    // The clamp takes effect when a side is already 1: the second sample of the pair then repeats
    // the first, so a 1-wide image is averaged along its height alone.
    const auto at = [&](int x, int y, int c) {
        return level[(static_cast<std::size_t>(std::min(y, h - 1)) * w + std::min(x, w - 1)) * 4 + c];
    };
    // The bytes are summed as ints, so four of 255 do not overflow. The added 2 rounds to nearest:
    // 10, 10, 11 and 11 make 42, then 44 / 4 = 11.
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x)
            for (int c = 0; c < 4; ++c)
                out[(static_cast<std::size_t>(y) * nw + x) * 4 + c] =
                    static_cast<std::uint8_t>((at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                                               at(2 * x + 1, 2 * y + 1, c) + 2) /
                                              4);
    return out;
}

// The levels of a w x h RGBA image, each appended to its entry of `levels` (one per level wanted, level 0 first):
// the image, then each level the 2 x 2 mean of the one above.
void AppendChain(std::vector<std::uint8_t> image, int w, int h, std::vector<std::vector<std::uint8_t>>& levels) {
    // Appending instead of assigning lets TextureArray call this once per slice with the same
    // `levels`, collecting the slices of one level side by side. The caller's `levels` size
    // decides how many levels are made; nothing is halved after the last.
    for (std::size_t m = 0; m < levels.size(); ++m) {
        levels[m].insert(levels[m].end(), image.begin(), image.end());
        if (m + 1 < levels.size()) {
            image = HalfLevel(image, w, h);
            w = std::max(1, w >> 1);
            h = std::max(1, h >> 1);
        }
    }
}

// The bit width of the longer side counts the halvings down to 1, including the full size: 256
// gives 9 levels and 5 gives 3 (5, 2, 1). Without "mipChain", or with it false, the answer is 1.
int ChainLength(const json& j, int width, int height) {
    return j.value("mipChain", false) ? static_cast<int>(std::bit_width(static_cast<unsigned>(std::max(width, height))))
                                      : 1;
}

// A texture (BundleFormat.h): {"width", "height", "pixels", "mipChain"}; colours 0..1, row 0 first. Without
// "mipChain" the headerless form of one level; with it the explicit form (AssetFormat.h) of one level (false) or
// the full chain (true), each level the 2 x 2 mean of the one above.
std::vector<std::uint8_t> Texture(const json& j) {
    const int width = j.at("width").get<int>(), height = j.at("height").get<int>();
    const auto& pixels = j.at("pixels");
    // The sides are tested before the product, so a negative side is rejected before its cast to
    // an unsigned size. The upper bound is what fits the two bytes per side written below.
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("\"pixels\" must hold width x height colours");
    std::vector<std::uint8_t> image;
    for (const auto& pixel : pixels)
        PutPixel(pixel, image);
    // The presence of the member picks the form, not its value: "mipChain": false still takes the
    // explicit path further down, with one level.
    if (!j.contains("mipChain")) {
        // Four leading bytes hold width then height, low byte first: a width of 300 is stored as
        // 44, 1. The level 0 pixels follow directly.
        std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
                                         static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8)};
        out.insert(out.end(), image.begin(), image.end());
        return out;
    }
    // A plain texture is carried as an array of depth 1. A 4 x 4 image with its full chain ends up
    // as 64 + 16 + 4 = 84 bytes, largest level first.
    Format::TextureArrayData t{width, height, 1, ChainLength(j, width, height), {}};
    std::vector<std::vector<std::uint8_t>> levels(static_cast<std::size_t>(t.mipCount));
    AppendChain(std::move(image), width, height, levels);
    for (const auto& level : levels)
        t.rgba.insert(t.rgba.end(), level.begin(), level.end());
    return Format::WriteTextureWithLevels(t);
}

// A texture array (AssetFormat.h): {"width", "height", "mipChain" (default false), "slices": [{"fill": [r,g,b,a]}
// or {"pixels": [[r,g,b,a]...]} (width x height, row 0 first)]}; with "mipChain" every slice gets the full chain,
// each level the 2 x 2 mean of the one above. Errors name the field.
std::vector<std::uint8_t> TextureArray(const json& j) {
    Format::TextureArrayData a;
    // Reads one side and puts its key in the range error, so the message tells width from height.
    const auto side = [&](const char* key) {
        const int v = j.at(key).get<int>();
        if (v < 1 || v > 0xFFFF)
            throw std::invalid_argument(std::string("\"") + key + "\" must be 1..65535");
        return v;
    };
    a.width = side("width");
    a.height = side("height");
    const auto& slices = j.at("slices");
    if (!slices.is_array() || slices.empty() || slices.size() > 0xFFFF)
        throw std::invalid_argument("\"slices\" must list 1..65535 slices");
    a.depth = static_cast<int>(slices.size());
    a.mipCount = ChainLength(j, a.width, a.height);
    const std::size_t texels = static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height);
    // Grouped by level first because the final bytes hold all slices of level 0, then all slices
    // of level 1, and so on. Two 2 x 2 slices with a full chain give 32 bytes and then 8.
    std::vector<std::vector<std::uint8_t>> levels(static_cast<std::size_t>(a.mipCount)); // slices back to back
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const std::string field = "slices[" + std::to_string(i) + "]";
        const auto& slice = slices[i];
        std::vector<std::uint8_t> image;
        try {
            // "fill" wins when a slice has both members. Its colour is converted to bytes once and
            // then repeated for each texel.
            if (slice.contains("fill")) {
                std::vector<std::uint8_t> one;
                PutPixel(slice.at("fill"), one);
                for (std::size_t t = 0; t < texels; ++t)
                    image.insert(image.end(), one.begin(), one.end());
            } else if (slice.contains("pixels") && slice.at("pixels").size() == texels) {
                for (const auto& pixel : slice.at("pixels"))
                    PutPixel(pixel, image);
            } else {
                throw std::invalid_argument("a \"fill\" colour or \"pixels\" of width x height colours");
            }
        } catch (const std::exception& e) {
            // Adds the slice's index to the reason, for example "slices[2]: a pixel is [r, g, b,
            // a]". The callers put their own context in front of it.
            throw std::invalid_argument(field + ": " + e.what());
        }
        AppendChain(std::move(image), a.width, a.height, levels);
    }
    for (const auto& level : levels)
        a.rgba.insert(a.rgba.end(), level.begin(), level.end());
    return Format::WriteTextureArray(a);
}

// One row of the table below: the ending left after ".json" is removed, the asset type, and the
// writer. A plain function pointer is enough because the lambdas used as writers capture nothing.
struct Kind {
    const char* extension;
    const char* type;
    std::vector<std::uint8_t> (*write)(const json&);
};

// FromFile takes the first row whose ending fits. Each ending starts with its only dot, so no path
// can fit two different rows and the order does not matter: "x.spriteatlas" does not end with
// ".sprite".
const Kind kKinds[] = {
    {".template", Format::kTemplateAsset, [](const json& j) { return Format::WriteTemplate(Node(j)); }},
    // The engine's name for a template asked for by file name ("TarselHotfixController.prefab").
    {".prefab", Format::kTemplateAsset, [](const json& j) { return Format::WriteTemplate(Node(j)); }},
    {".scene", Format::kSceneAsset,
     [](const json& j) {
         // "roots" is required, though it may be an empty list; each root is read as a full
         // template tree.
         std::vector<Format::TemplateNode> roots;
         for (const auto& root : j.at("roots"))
             roots.push_back(Node(root));
         return Format::WriteScene(roots);
     }},
    {".sprite", Format::kSpriteAsset, [](const json& j) { return Format::WriteSprite(Sprite(j)); }},
    {".spriteatlas", Format::kSpriteAtlasAsset,
     [](const json& j) {
         std::vector<Format::SpriteData> sprites;
         for (const auto& s : j.at("sprites"))
             sprites.push_back(Sprite(s));
         return Format::WriteSpriteAtlas(sprites);
     }},
    {".mat", Format::kMaterialAsset, Material},
    {".tex", Format::kTexture2DAsset, Texture},
    {".texarray", Format::kTexture2DArrayAsset, TextureArray},
    {".mesh", Format::kMeshAsset, Mesh},
    {".data", Format::kDataAsset, DataRecord},
    // The engine's name for a data asset asked for by file name ("W_lightmapData.asset").
    {".asset", Format::kDataAsset, DataRecord},
    {".shader", Format::kShaderAsset,
     [](const json& j) {
         return Format::WriteShader({j.at("name").get<std::string>(), j.at("passes").get<std::vector<std::string>>()});
     }},
};

// These three also end with ".json", so AssetsOfFile has to test them before it falls back to
// FromFile, which knows no such kinds and would store the description as plain text.
constexpr const char* kTerrainExtension = ".terrain.json";
constexpr const char* kPvsExtension = ".pvs.json";
constexpr const char* kGrassExtension = ".grass.json";
constexpr const char* kFoliageLayerRecord = "FoliageLayer";

// The data file and layer records of a grass description (see the header), in its folder.
std::vector<BundleAssetDescription> Grass(const std::string& folder, const json& description) {
    std::vector<BundleAssetDescription> assets;
    for (auto& f : EncodeGrassFiles(description)) {
        // Keeps what follows the last slash. With no slash, npos + 1 wraps to 0 and the whole path
        // is the name.
        const std::string name = f.virtualPath.substr(f.virtualPath.find_last_of('/') + 1);
        const std::string_view layerExtension = kJsonExtension;
        // The ending separates the two outputs: a file without ".json" is the data file and keeps
        // its name, while a ".json" file is a layer record.
        if (!name.ends_with(layerExtension)) {
            assets.push_back({folder + name, std::move(f.bytes), Format::kTextAsset});
            continue;
        }
        // A record file "Fern.json" becomes the asset "Fern.asset". Its bytes go into the data
        // record as they are, without another parse here.
        const std::string stem = name.substr(0, name.size() - layerExtension.size());
        assets.push_back({folder + stem + ".asset",
                          Format::WriteDataRecord({kFoliageLayerRecord, std::string(f.bytes.begin(), f.bytes.end())}),
                          Format::kDataAsset});
    }
    return assets;
}

// An asset's name in its bundle, as a material's slot names it: the file name lower-cased as the builder does.
std::string Lower(const std::string& text) {
    return Vorex::Framework::Asset::CatalogueText::LowerAscii(text);
}

// The texture ids of each leaf block from a terrain's coded ids (a count, then that many ids; a count of 0 or less
// stands alone), each id below `textures`.
std::vector<std::vector<int>> LeafTextureIds(const json& codedIDs, std::size_t leaves, std::size_t textures) {
    // Decodes one flat list into a list per block. For three blocks and at least four textures,
    // [2, 0, 3, 0, 1, 1] gives {0, 3}, {} and {1}.
    std::vector<std::vector<int>> blocks(leaves);
    std::size_t at = 0;
    // The read position is shared by all blocks, as a block's start is known only once the
    // previous one has been read. Running out of entries throws with the block being read.
    const auto next = [&](std::size_t block) {
        if (at >= codedIDs.size())
            throw std::invalid_argument("codedIDs: ends before leaf block " + std::to_string(block));
        return codedIDs[at++].get<int>();
    };
    for (std::size_t b = 0; b < leaves; ++b)
        for (int n = next(b); n > 0; --n) {
            const int id = next(b);
            if (id < 0 || static_cast<std::size_t>(id) >= textures)
                throw std::invalid_argument("codedIDs: texture id " + std::to_string(id) + " of leaf block " +
                                            std::to_string(b) + " names no texture");
            blocks[b].push_back(id);
        }
    return blocks;
}

// The splat-layer material of a terrain description's "splat" member and its sources, under the names the
// streaming material manager asks for (relative to the description's folder, the world's terrainMaterialPath):
// per texture name its albedo "Texture/<name>" and normal "Normal/<name>_normal" (one-slice arrays with mips, the
// layer's colours), per leaf block (x, y) its ID map "IDMaps/MixID_<x>_<y>" (the block's first four texture ids as
// the channels, over 255) and weight map "WeightMaps/MixWeight_<x>_<y>" (equal weights in those channels), and
// "<scene>_SLTerrainMat.mat" with the 16-slice arrays and the 4 x 4 atlases it is drawn with.
// `j` is the runtime record (its names, tilings and coded ids with their defaults).
void Splat(const std::string& folder, const std::string& scene, const json& splat, const json& j, int leavesPerSide,
           std::vector<BundleAssetDescription>& out) {
    // The size is the side of a layer texture and of a block's map. The atlases are four times as
    // wide, so the limit of 256 keeps them within 1024.
    const int size = splat.at("size").get<int>();
    if (size < 1 || size > 256)
        throw std::invalid_argument("splat.size: must be 1 to 256");
    const auto names = j.at("textureNames").get<std::vector<std::string>>();
    const auto& layers = splat.at("layers");
    if (names.empty() || !layers.is_array() || layers.size() != names.size())
        throw std::invalid_argument("splat.layers: one per texture name");
    // Extra tilings are accepted, unlike layers, whose count has to equal the number of names.
    if (j.at("tiles").size() < names.size())
        throw std::invalid_argument("tiles: one tiling per texture name");
    // Builds a description and sends it through TextureArray, so these arrays get the same colour
    // checks and level chain as a ".texarray" file. The asset type is given outright because names
    // such as "Texture/<name>" have no ending to derive it from.
    const auto array = [&](const std::string& path, const json& fill, int slices) {
        const json description = {{"width", size},
                                  {"height", size},
                                  {"mipChain", true},
                                  {"slices", json(std::vector<json>(std::size_t(slices), {{"fill", fill}}))}};
        out.push_back({folder + path, TextureArray(description), Format::kTexture2DArrayAsset});
    };
    // Ids cannot be averaged, nor weights apart from them: the maps and their atlases keep one level, so a copy
    // from map to atlas cell matches level for level.
    const auto image = [&](const std::string& path, int side, const json& fill) {
        // "mipChain" is given as false, not left out, so that Texture writes the explicit
        // one-level form instead of the headerless one.
        const json description = {{"width", side},
                                  {"height", side},
                                  {"mipChain", false},
                                  {"pixels", json(std::vector<json>(std::size_t(side) * side, fill))}};
        out.push_back({folder + path, Texture(description), Format::kTexture2DAsset});
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string field = "splat.layers[" + std::to_string(i) + "]";
        try {
            array("Texture/" + names[i], layers[i].at("albedo"), 1);
            array("Normal/" + names[i] + "_normal", layers[i].at("normal"), 1);
        } catch (const std::exception& e) {
            throw std::invalid_argument(field + ": " + e.what());
        }
    }
    const auto leaves = static_cast<std::size_t>(leavesPerSide) * static_cast<std::size_t>(leavesPerSide);
    // Decoded against the number of names, so an id that matches no texture stops the build before
    // any map is written for it.
    const auto ids = LeafTextureIds(j.at("codedIDs"), leaves, names.size());
    for (std::size_t b = 0; b < leaves; ++b) {
        // For ids {2, 5} the map's bytes are 2, 5, 0, 0 and the weights 128, 128, 0, 0. An unused
        // channel also has id 0, so its zero weight is what sets it apart from texture 0. A block
        // without ids gets both maps clear.
        json id = {0, 0, 0, 0}, weight = {0, 0, 0, 0};
        const std::size_t used = std::min<std::size_t>(ids[b].size(), 4);
        for (std::size_t c = 0; c < used; ++c) {
            id[c] = ids[b][c] / 255.0f;
            weight[c] = 1.0f / static_cast<float>(used);
        }
        // Blocks run row by row with x fastest: with 4 blocks per side, block 5 is "1_1". This has
        // to agree with the order of the coded ids.
        const std::string cell = std::to_string(b % leavesPerSide) + "_" + std::to_string(b / leavesPerSide);
        image("IDMaps/MixID_" + cell, size, id);
        image("WeightMaps/MixWeight_" + cell, size, weight);
    }
    const json clear = {0, 0, 0, 0};
    // The arrays and atlases are filled with zeros and have a fixed number of slices or cells,
    // whatever the number of texture names.
    array(scene + "_SLAlbedoArray.texarray", clear, 16);
    array(scene + "_SLNormalArray.texarray", clear, 16);
    image(scene + "_SLIDAtlas.tex", 4 * size, clear);
    image(scene + "_SLWeightAtlas.tex", 4 * size, clear);
    Format::MaterialData material;
    material.shader = splat.value("shader", material.shader);
    // The slots hold lower-cased file names without the folder, while the assets above are pushed
    // under their original case. Renaming one of those files means changing its slot too.
    material.textures = {{"_TexArray", Lower(scene + "_SLAlbedoArray.texarray")},
                         {"_NormalArray", Lower(scene + "_SLNormalArray.texarray")},
                         {"_IDMap", Lower(scene + "_SLIDAtlas.tex")},
                         {"_WeightMap", Lower(scene + "_SLWeightAtlas.tex")}};
    out.push_back({folder + scene + "_SLTerrainMat.mat", Format::WriteMaterial(material), Format::kMaterialAsset});
}

// The runtime asset and the tile templates of a terrain description (see the header).
std::vector<BundleAssetDescription> Terrain(const std::string& folder, const json& j) {
    const std::string scene = j.at("sceneName").get<std::string>();
    const auto& setting = j.at("setting");
    const int worldSize = setting.at("WorldSize").get<int>(), rootLOD = setting.at("RootLOD").get<int>();
    const int minLOD = setting.at("MinLOD").get<int>(), maxLOD = setting.at("MaxLOD").get<int>();
    // The conditions are tested left to right, so RootLOD is known to be 0 to 12 before it is used
    // as a shift count. The same bound keeps the block grid to at most 4096 per side.
    if (worldSize < 1 || rootLOD < 0 || rootLOD > 12 || minLOD < 0 || minLOD > rootLOD || maxLOD < minLOD ||
        (worldSize >> rootLOD) < 1)
        throw std::invalid_argument("setting: WorldSize >> RootLOD at least 1, 0 <= MinLOD <= RootLOD <= 12, "
                                    "MaxLOD >= MinLOD");
    // The number of tree levels from RootLOD down to MinLOD, both included. RootLOD 3 with MinLOD
    // 1 gives a depth of 3 and 1 << 2 = 4 leaf blocks per side.
    const int depth = rootLOD - minLOD + 1;
    const int leaves = 1 << (depth - 1);
    const bool splat = j.contains("splat");
    // Defaults are settled here once, and Splat reads this record instead of the raw description,
    // so the maps it bakes agree with what the runtime asset stores.
    json record = {{"setting", setting},
                   {"tiles", j.value("tiles", json::array())},
                   {"textureNames", j.value("textureNames", json::array())},
                   {"isDynamicSL", j.value("isDynamicSL", splat)},
                   {"codedIDs", j.value("codedIDs", json(std::vector<int>(std::size_t(leaves) * leaves, 0)))}};
    std::vector<BundleAssetDescription> out;
    if (splat)
        Splat(folder, scene, j.at("splat"), record, leaves, out);
    out.push_back({folder + scene + "_terrainRuntime.asset", Format::WriteDataRecord({"TerrainLODData", record.dump()}),
                   Format::kDataAsset});
    const auto& tile = j.at("tile");
    const std::string mesh = tile.at("mesh").get<std::string>(), material = tile.at("material").get<std::string>();
    // The edge of a leaf block in world units. WorldSize 1024, RootLOD 3 and MinLOD 1 give (1024
    // >> 3) << 1 = 256, and four such blocks span the world.
    const float leaf = static_cast<float>((worldSize >> rootLOD) << minLOD);
    for (int level = 1; level <= depth; ++level) {
        // Level 1 is the whole terrain at RootLOD and the last level is the leaves at MinLOD; with
        // depth 3 and MinLOD 1 the levels have LOD 3, 2 and 1.
        const int lod = depth + minLOD - level;
        if (lod > maxLOD)
            continue; // coarser than any tile the tree loads
        // Going down a level doubles the blocks per side and halves their edge. In the same
        // example level 2 has 2 x 2 blocks of 256 * 2 = 512.
        const int n = 1 << (level - 1);
        const float size = leaf * static_cast<float>(1 << (depth - level));
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                char name[96];
                // Numbers count row by row from 1 and restart at each level; in a 2 x 2 level the
                // block at x 1, z 1 is "04". The LOD in the name keeps equal numbers of different
                // levels apart.
                std::snprintf(name, sizeof name, "SLTerrain3%s_%02d_LOD%d", scene.c_str(), x + z * n + 1, lod);
                Format::TemplateNode node;
                node.name = name;
                // Goes through FieldText so the vectors have the same comma-joined form as fields
                // read from a file. The y position is 0 and the y scale 1, so blocks differ in x
                // and z alone.
                node.transformFields = {{"localPosition", FieldText(json{x * size, 0, z * size})},
                                        {"localScale", FieldText(json{size, 1, size})}};
                node.components = {{"MeshFilter", {{"mesh", mesh}}}, {"MeshRenderer", {{"materials", material}}}};
                out.push_back({folder + name + ".prefab", Format::WriteTemplate(node), Format::kTemplateAsset});
            }
    }
    return out;
}

} // namespace

std::vector<BundleAssetDescription> AssetsOfFile(const std::string& relativePath,
                                                 const std::vector<std::uint8_t>& bytes) {
    const auto slash = relativePath.find_last_of('/');
    // The folder keeps its trailing slash, so names can be appended directly; a file at the top of
    // the bundle gets an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : relativePath.substr(0, slash + 1);
    if (relativePath.ends_with(kPvsExtension)) {
        // Covers parsing, encoding and wrong member types alike: nlohmann's exceptions derive from
        // std::exception, so callers see one exception type that names the file.
        try {
            std::vector<BundleAssetDescription> assets;
            for (auto& f : EncodePvsFiles(json::parse(bytes.begin(), bytes.end())))
                assets.push_back({folder + f.name, std::move(f.bytes), Format::kTextAsset});
            return assets;
        } catch (const std::exception& e) {
            throw std::invalid_argument("bad visibility description " + relativePath + ": " + e.what());
        }
    }
    if (relativePath.ends_with(kGrassExtension)) {
        try {
            return Grass(folder, json::parse(bytes.begin(), bytes.end()));
        } catch (const std::exception& e) {
            throw std::invalid_argument("bad grass description " + relativePath + ": " + e.what());
        }
    }
    // Left outside a try block because FromFile already adds the path to its errors; wrapping it
    // here would name the file twice.
    if (!relativePath.ends_with(kTerrainExtension))
        return {FromFile(relativePath, bytes)};
    try {
        return Terrain(folder, json::parse(bytes.begin(), bytes.end()));
    } catch (const std::exception& e) {
        throw std::invalid_argument("bad terrain description " + relativePath + ": " + e.what());
    }
}

BundleAssetDescription FromFile(const std::string& relativePath, const std::vector<std::uint8_t>& bytes) {
    const std::string_view jsonExtension = kJsonExtension;
    if (relativePath.ends_with(jsonExtension)) {
        // The asset keeps its folder and kind ending: "Rock.mat.json" becomes "Rock.mat".
        const std::string path = relativePath.substr(0, relativePath.size() - jsonExtension.size());
        for (const auto& kind : kKinds) {
            if (!path.ends_with(kind.extension))
                continue;
            // Parsing waits until a kind has matched, so a ".json" file of no known kind is not
            // required to be valid JSON.
            try {
                return {path, kind.write(json::parse(bytes.begin(), bytes.end())), kind.type};
            } catch (const std::exception& e) {
                throw std::invalid_argument("bad " + std::string(kind.type) + " description " + relativePath + ": " +
                                            e.what());
            }
        }
    }
    // Reached by files without ".json" and by those whose inner ending fits no row; the full path,
    // including any ".json", stays the asset's name.
    return {relativePath, bytes, Format::kTextAsset};
}

} // namespace Vorex::Tools::ContentBuilder::AssetJson
