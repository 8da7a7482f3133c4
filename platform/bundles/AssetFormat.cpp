/*
 * Converts asset structures to bundle bytes and back, one writer and one parser per asset kind. A
 * writer starts its buffer with the kind's magic and appends fields in a fixed order; its parser
 * checks the magic, then reads the same order through a cursor. No type tags or field names
 * separate the values, so a change on one side needs the matching change on the other. Parsers set
 * the damaged error first and clear it only on full success, so an early return needs no error
 * handling of its own. Nothing is shared between calls except constants.
 */
#include "platform/bundles/AssetFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "platform/bundles/detail/ByteCodec.h"

namespace Platform::BundleFormat {

namespace {

using detail::Cursor;
using detail::Put;
using detail::PutFloat;
using detail::PutLongText;
using detail::PutText;
using Bytes = std::vector<std::uint8_t>;

// The kinds differ only in the last two bytes, and three of them share "VXT", so all four bytes
// have to be compared.
constexpr std::uint8_t kTemplateMagic[4] = {'V', 'X', 'T', 'P'};
constexpr std::uint8_t kSceneMagic[4] = {'V', 'X', 'S', 'C'};
constexpr std::uint8_t kSpriteMagic[4] = {'V', 'X', 'S', 'P'};
constexpr std::uint8_t kAtlasMagic[4] = {'V', 'X', 'S', 'A'};
constexpr std::uint8_t kMaterialMagic[4] = {'V', 'X', 'M', 'T'};
constexpr std::uint8_t kMeshMagic[4] = {'V', 'X', 'M', 'S'};
constexpr std::uint8_t kShaderMagic[4] = {'V', 'X', 'S', 'H'};
constexpr std::uint8_t kDataMagic[4] = {'V', 'X', 'D', 'A'};
constexpr std::uint8_t kTextureArrayMagic[4] = {'V', 'X', 'T', 'A'};
constexpr std::uint8_t kTextureMagic[4] = {'V', 'X', 'T', '2'};

// Smallest records, for checking counts against the bytes left.
constexpr std::size_t kMinField = 2 + 2;
// An empty type name and a zero field count: 6 bytes.
constexpr std::size_t kMinComponent = 2 + 4;
// Empty name and tag, layer, active, empty transform type, then zero field, component and child
// counts: 20 bytes. With 100 bytes left, a count above 5 cannot be true. A new stored node field
// must be added here too.
constexpr std::size_t kMinNode = 2 + 2 + 1 + 1 + 2 + 4 + 4 + 4;

// Taking the array by reference keeps its length, which std::end needs; a plain pointer would lose
// it.
Bytes Begin(const std::uint8_t (&magic)[4]) {
    return Bytes(std::begin(magic), std::end(magic));
}

// Counts are u32 throughout the format, whatever the width of size_t on the building machine.
template <class T> void PutCount(Bytes& out, const T& list) {
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(list.size()));
}

// A cursor past the magic, or none when the bytes do not start with it.
std::optional<Cursor> Open(std::span<const std::uint8_t> bytes, const std::uint8_t (&magic)[4]) {
    // The length test comes first, so memcmp does not read past the end of short or empty input.
    if (bytes.size() < sizeof(magic) || std::memcmp(bytes.data(), magic, sizeof(magic)) != 0)
        return std::nullopt;
    return Cursor(bytes.subspan(sizeof(magic)));
}

// Last step of the cursor-based parsers: the value is handed out only if the cursor is used up,
// and only here does the error they set at their start get cleared.
template <class T> std::optional<T> Done(const Cursor& c, T value, std::string& error) {
    if (c.Left() != 0) { // trailing bytes: not what the writer made
        error = kDamagedAsset;
        return std::nullopt;
    }
    error.clear();
    return value;
}

// Fields keep their list order, and repeated keys are written as they stand.
void PutFields(Bytes& out, const std::vector<TemplateField>& fields) {
    PutCount(out, fields);
    for (const auto& f : fields) {
        PutText(out, f.key);
        PutText(out, f.value);
    }
}

// On failure the list may be partly filled; the callers pass the false up and drop the whole
// result.
bool GetFields(Cursor& c, std::vector<TemplateField>& fields) {
    std::uint32_t count = 0;
    // The count is held against the bytes left before the resize, so a damaged count cannot ask
    // for a huge allocation. With 40 bytes left, at most 10 fields can follow.
    if (!c.GetCount(count, kMinField))
        return false;
    fields.resize(count);
    for (auto& f : fields)
        if (!c.GetText(f.key) || !c.GetText(f.value))
            return false;
    return true;
}

// Writes the node itself, then its components, then each child's whole branch, depth first. No
// branch length is stored: a reader finds the next sibling only by reading through the current
// one.
void PutNode(Bytes& out, const TemplateNode& node) {
    PutText(out, node.name);
    PutText(out, node.tag);
    Put<std::uint8_t>(out, node.layer);
    Put<std::uint8_t>(out, node.active ? 1 : 0);
    PutText(out, node.transformType);
    PutFields(out, node.transformFields);
    PutCount(out, node.components);
    for (const auto& component : node.components) {
        PutText(out, component.type);
        PutFields(out, component.fields);
    }
    PutCount(out, node.children);
    for (const auto& child : node.children)
        PutNode(out, child);
}

// Mirror of PutNode. The root enters at depth 0 and each child one deeper, so depth 64 is still
// read and 65 is refused; this bounds the recursion, and with it the stack, on damaged input.
bool GetNode(Cursor& c, TemplateNode& node, int depth) {
    if (depth > kMaxTemplateDepth)
        return false;
    // Read as a byte rather than a bool, so that a value such as 2 is refused instead of passing
    // for true.
    std::uint8_t active = 0;
    std::uint32_t count = 0;
    // The order of these conditions is the byte order of the record. Each call moves the cursor
    // and a failure stops the chain, so the reads must not be rearranged; the range tests may
    // follow only once their value has been read.
    if (!c.GetText(node.name) || !c.GetText(node.tag) || !c.Get(node.layer) || !c.Get(active) || active > 1 ||
        node.layer > 31 || !c.GetText(node.transformType) || !GetFields(c, node.transformFields) ||
        !c.GetCount(count, kMinComponent))
        return false;
    node.active = active == 1;
    node.components.resize(count);
    for (auto& component : node.components)
        if (!c.GetText(component.type) || !GetFields(c, component.fields))
            return false;
    // The count variable is reused for the children, which is possible because the component list
    // is already sized and read.
    if (!c.GetCount(count, kMinNode))
        return false;
    // Sized once before the loop, so the references to the children stay valid while their
    // branches are read in place.
    node.children.resize(count);
    for (auto& child : node.children)
        if (!GetNode(c, child, depth + 1))
            return false;
    return true;
}

// Writes no count: the reader knows the number of floats from the array type it fills.
void PutFloats(Bytes& out, std::span<const float> values) {
    for (float v : values)
        PutFloat(out, v);
}

bool GetFloats(Cursor& c, std::span<float> values) {
    for (float& v : values)
        if (!c.GetFloat(v))
            return false;
    return true;
}

// Each entry is a name followed by exactly N floats. N comes from the list's type and is not
// stored, so changing an array's length changes the format.
template <std::size_t N>
void PutNamed(Bytes& out, const std::vector<std::pair<std::string, std::array<float, N>>>& list) {
    PutCount(out, list);
    for (const auto& [name, value] : list) {
        PutText(out, name);
        PutFloats(out, value);
    }
}

template <std::size_t N> bool GetNamed(Cursor& c, std::vector<std::pair<std::string, std::array<float, N>>>& list) {
    std::uint32_t count = 0;
    // An empty name plus N floats is the smallest entry: 18 bytes for N = 4.
    if (!c.GetCount(count, 2 + 4 * N))
        return false;
    list.resize(count);
    for (auto& [name, value] : list)
        if (!c.GetText(name) || !GetFloats(c, value))
            return false;
    return true;
}

// Like PutNamed without the names, for lists whose entries are told apart by position alone.
template <std::size_t N> void PutArrays(Bytes& out, const std::vector<std::array<float, N>>& list) {
    PutCount(out, list);
    for (const auto& value : list)
        PutFloats(out, value);
}

template <std::size_t N> bool GetArrays(Cursor& c, std::vector<std::array<float, N>>& list) {
    std::uint32_t count = 0;
    // Entries have a fixed size here: 12 bytes for three floats, 8 for two.
    if (!c.GetCount(count, 4 * N))
        return false;
    list.resize(count);
    for (auto& value : list)
        if (!GetFloats(c, value))
            return false;
    return true;
}

} // namespace

Bytes WriteTemplate(const TemplateNode& root) {
    auto out = Begin(kTemplateMagic);
    PutNode(out, root);
    return out;
}

// A missing magic, a bad node or bytes left after the root all give nullopt with the same error
// text.
std::optional<TemplateNode> ParseTemplate(std::span<const std::uint8_t> bytes, std::string& error) {
    error = kDamagedAsset;
    auto c = Open(bytes, kTemplateMagic);
    TemplateNode root;
    if (!c || !GetNode(*c, root, 0))
        return std::nullopt;
    return Done(*c, std::move(root), error);
}

// Roots are written one after another in the node layout templates use; only the magic and the
// leading count differ.
Bytes WriteScene(const std::vector<TemplateNode>& roots) {
    auto out = Begin(kSceneMagic);
    PutCount(out, roots);
    for (const auto& root : roots)
        PutNode(out, root);
    return out;
}

// A scene without roots is valid and returns an empty vector, which is not the same as nullopt.
std::optional<std::vector<TemplateNode>> ParseScene(std::span<const std::uint8_t> bytes, std::string& error) {
    error = kDamagedAsset;
    auto c = Open(bytes, kSceneMagic);
    std::uint32_t count = 0;
    if (!c || !c->GetCount(count, kMinNode))
        return std::nullopt;
    std::vector<TemplateNode> roots(count);
    // Each root starts again at depth 0, so the nesting limit applies per root and not to the
    // scene as a whole.
    for (auto& root : roots)
        if (!GetNode(*c, root, 0))
            return std::nullopt;
    return Done(*c, std::move(roots), error);
}

Bytes WriteSprite(const SpriteData& sprite) {
    auto out = Begin(kSpriteMagic);
    PutFloat(out, sprite.width);
    PutFloat(out, sprite.height);
    return out;
}

// The returned sprite's name stays empty, for the caller to fill in.
std::optional<SpriteData> ParseSprite(std::span<const std::uint8_t> bytes, std::string& error) {
    error = kDamagedAsset;
    auto c = Open(bytes, kSpriteMagic);
    SpriteData sprite;
    if (!c || !c->GetFloat(sprite.width) || !c->GetFloat(sprite.height))
        return std::nullopt;
    return Done(*c, std::move(sprite), error);
}

Bytes WriteSpriteAtlas(const std::vector<SpriteData>& sprites) {
    auto out = Begin(kAtlasMagic);
    PutCount(out, sprites);
    for (const auto& s : sprites) {
        PutText(out, s.name);
        PutFloat(out, s.width);
        PutFloat(out, s.height);
    }
    return out;
}

std::optional<std::vector<SpriteData>> ParseSpriteAtlas(std::span<const std::uint8_t> bytes, std::string& error) {
    error = kDamagedAsset;
    auto c = Open(bytes, kAtlasMagic);
    std::uint32_t count = 0;
    // The smallest atlas entry is an empty name and two floats, 10 bytes.
    if (!c || !c->GetCount(count, 2 + 4 + 4))
        return std::nullopt;
    std::vector<SpriteData> sprites(count);
    for (auto& s : sprites)
        if (!c->GetText(s.name) || !c->GetFloat(s.width) || !c->GetFloat(s.height))
            return std::nullopt;
    return Done(*c, std::move(sprites), error);
}

Bytes WriteMaterial(const MaterialData& m) {
    auto out = Begin(kMaterialMagic);
    PutText(out, m.shader);
    // The signed queue travels as its 32-bit pattern: -1 is stored as 0xFFFFFFFF, and the cast in
    // ParseMaterial turns it back into -1.
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(m.renderQueue));
    PutCount(out, m.floats);
    for (const auto& [name, value] : m.floats) {
        PutText(out, name);
        PutFloat(out, value);
    }
    // Colors and vectors have the same layout, so only their order tells them apart; swapping
    // these two calls would swap the lists on reading without any error.
    PutNamed(out, m.colors);
    PutNamed(out, m.vectors);
    PutCount(out, m.textures);
    for (const auto& [property, texture] : m.textures) {
        PutText(out, property);
        PutText(out, texture);
    }
    PutCount(out, m.keywords);
    for (const auto& keyword : m.keywords)
        PutText(out, keyword);
    return out;
}

// Reads the sections in WriteMaterial's order. The count variable serves floats, textures and
// keywords in turn, each list being sized from it before the next count is read.
std::optional<MaterialData> ParseMaterial(std::span<const std::uint8_t> bytes, std::string& error) {
    error = kDamagedAsset;
    auto c = Open(bytes, kMaterialMagic);
    MaterialData m;
    std::uint32_t queue = 0, count = 0;
    if (!c || !c->GetText(m.shader) || !c->Get(queue) || !c->GetCount(count, 2 + 4))
        return std::nullopt;
    m.renderQueue = static_cast<std::int32_t>(queue);
    m.floats.resize(count);
    for (auto& [name, value] : m.floats)
        if (!c->GetText(name) || !c->GetFloat(value))
            return std::nullopt;
    if (!GetNamed(*c, m.colors) || !GetNamed(*c, m.vectors) || !c->GetCount(count, 2 + 2))
        return std::nullopt;
    m.textures.resize(count);
    for (auto& [property, texture] : m.textures)
        if (!c->GetText(property) || !c->GetText(texture))
            return std::nullopt;
    if (!c->GetCount(count, 2))
        return std::nullopt;
    m.keywords.resize(count);
    for (auto& keyword : m.keywords)
        if (!c->GetText(keyword))
            return std::nullopt;
    return Done(*c, std::move(m), error);
}

// Refuses the meshes ParseMesh would refuse, so that a bad mesh fails at build time and not at
// load. Empty normals or uv mean the mesh has none.
Bytes WriteMesh(const MeshData& mesh) {
    const auto vertices = mesh.vertices.size();
    if ((!mesh.normals.empty() && mesh.normals.size() != vertices) || (!mesh.uv.empty() && mesh.uv.size() != vertices))
        throw std::invalid_argument("mesh normals and uv must be given per vertex");
    if (mesh.triangles.size() % 3 != 0)
        throw std::invalid_argument("mesh triangle list is not a multiple of 3");
    auto out = Begin(kMeshMagic);
    PutArrays(out, mesh.vertices);
    PutArrays(out, mesh.normals);
    PutArrays(out, mesh.uv);
    PutCount(out, mesh.triangles);
    for (auto index : mesh.triangles) {
        // Checked while writing; a throw discards the partial buffer, which is local. A mesh
        // without vertices can only have an empty triangle list, since even index 0 is past its
        // end.
        if (index >= vertices)
            throw std::invalid_argument("mesh index past the vertices: " + std::to_string(index));
        Put<std::uint32_t>(out, index);
    }
    return out;
}

// The vertex list has to be read before the rest can be judged: the sizes of normals and uv, and
// each index, are compared with its length.
std::optional<MeshData> ParseMesh(std::span<const std::uint8_t> bytes, std::string& error) {
    error = kDamagedAsset;
    auto c = Open(bytes, kMeshMagic);
    MeshData mesh;
    std::uint32_t count = 0;
    if (!c || !GetArrays(*c, mesh.vertices) || !GetArrays(*c, mesh.normals) || !GetArrays(*c, mesh.uv))
        return std::nullopt;
    const auto vertices = mesh.vertices.size();
    // GetCount sits in the middle of this chain because the index count follows the uv data; the
    // test for whole triangles needs its result. A count of 6 is two triangles, while 7 is
    // refused.
    if ((!mesh.normals.empty() && mesh.normals.size() != vertices) ||
        (!mesh.uv.empty() && mesh.uv.size() != vertices) || !c->GetCount(count, 4) || count % 3 != 0)
        return std::nullopt;
    mesh.triangles.resize(count);
    for (auto& index : mesh.triangles)
        if (!c->Get(index) || index >= vertices)
            return std::nullopt;
    return Done(*c, std::move(mesh), error);
}

Bytes WriteShader(const ShaderData& shader) {
    auto out = Begin(kShaderMagic);
    PutText(out, shader.name);
    PutCount(out, shader.passes);
    for (const auto& pass : shader.passes)
        PutText(out, pass);
    return out;
}

// Checks only the layout: a shader with no passes, or with unknown kernel names, parses here.
std::optional<ShaderData> ParseShader(std::span<const std::uint8_t> bytes, std::string& error) {
    error = kDamagedAsset;
    auto c = Open(bytes, kShaderMagic);
    ShaderData shader;
    std::uint32_t count = 0;
    if (!c || !c->GetText(shader.name) || !c->GetCount(count, 2))
        return std::nullopt;
    shader.passes.resize(count);
    for (auto& pass : shader.passes)
        if (!c->GetText(pass))
            return std::nullopt;
    return Done(*c, std::move(shader), error);
}

// The JSON goes through PutLongText because it has a u32 length, whereas the other texts have a
// u16 one.
Bytes WriteDataRecord(const DataRecord& record) {
    if (record.recordType.empty())
        throw std::invalid_argument("a data record needs a record type");
    auto out = Begin(kDataMagic);
    PutText(out, record.recordType);
    PutLongText(out, record.json);
    return out;
}

// An empty record type is refused here as it is in the writer.
std::optional<DataRecord> ParseDataRecord(std::span<const std::uint8_t> bytes, std::string& error) {
    error = kDamagedAsset;
    auto c = Open(bytes, kDataMagic);
    DataRecord record;
    if (!c || !c->GetText(record.recordType) || record.recordType.empty() || !c->GetLongText(record.json))
        return std::nullopt;
    return Done(*c, std::move(record), error);
}

// Each side is halved per level, rounded down and kept at 1 or more. For 5 x 3, level 0 takes 60
// bytes, level 1 is 2 x 1 and takes 8, level 2 is 1 x 1 and takes 4.
std::size_t TextureArraySliceBytes(int width, int height, int mip) {
    // Widened to size_t before multiplying, since 65535 x 65535 x 4 does not fit an int. The mip
    // must be a valid shift for an int; TextureArrayShape keeps it below 16.
    const auto side = [mip](int size) { return static_cast<std::size_t>(std::max(1, size >> mip)); };
    return side(width) * side(height) * 4;
}

namespace {

// Whether the sizes fit the format, and the bytes every level of every slice takes.
bool TextureArrayShape(const TextureArrayData& a, std::size_t& bytes) {
    // The upper bound is what the u16 header fields can hold.
    const auto inRange = [](int v) { return v >= 1 && v <= 0xFFFF; };
    // The full chain has as many levels as the longer side has bits: 5 needs 3 bits and gives
    // levels of 5, 2 and 1. The side checks come first so bit_width sees a positive number. At
    // most 16 levels can pass, which fits the u8 field.
    if (!inRange(a.width) || !inRange(a.height) || !inRange(a.depth) || a.mipCount < 1 ||
        a.mipCount > static_cast<int>(std::bit_width(static_cast<unsigned>(std::max(a.width, a.height)))))
        return false;
    bytes = 0;
    // Depth does not shrink from level to level, so every level holds all slices. A 5 x 3 array of
    // 2 slices with 3 levels takes (60 + 8 + 4) x 2 = 144 bytes.
    for (int m = 0; m < a.mipCount; ++m)
        bytes += TextureArraySliceBytes(a.width, a.height, m) * static_cast<std::size_t>(a.depth);
    return true;
}

// The array and the 2D texture share their level layout; the 2D form stores no depth (it is 1).
Bytes WriteLevels(const std::uint8_t (&magic)[4], const TextureArrayData& a, bool withDepth) {
    const std::string kind = withDepth ? "texture array" : "texture";
    std::size_t texels = 0;
    // The shape is checked before the narrowing casts below, which would otherwise cut off sizes
    // silently.
    if (!TextureArrayShape(a, texels))
        throw std::invalid_argument(kind + " sizes and depth are 1..65535, its levels within the full chain");
    // Without a stored depth, the reader takes it as 1, so extra slices could not be read back.
    if (!withDepth && a.depth != 1)
        throw std::invalid_argument("a texture has one slice, not " + std::to_string(a.depth));
    if (a.rgba.size() != texels)
        throw std::invalid_argument(kind + " texels do not fill its levels: " + std::to_string(a.rgba.size()) +
                                    " bytes for " + std::to_string(texels));
    auto out = Begin(magic);
    Put<std::uint16_t>(out, static_cast<std::uint16_t>(a.width));
    Put<std::uint16_t>(out, static_cast<std::uint16_t>(a.height));
    if (withDepth)
        Put<std::uint16_t>(out, static_cast<std::uint16_t>(a.depth));
    Put<std::uint8_t>(out, static_cast<std::uint8_t>(a.mipCount));
    out.insert(out.end(), a.rgba.begin(), a.rgba.end());
    return out;
}

// Needs no call to Done: the texel count must equal the bytes left, which already rules out both
// missing and trailing data.
std::optional<TextureArrayData> ParseLevels(std::span<const std::uint8_t> bytes, const std::uint8_t (&magic)[4],
                                            bool withDepth, std::string& error) {
    error = kDamagedAsset;
    auto c = Open(bytes, magic);
    // Depth keeps its 1 when the form stores none, so the shape check works for both forms.
    std::uint16_t width = 0, height = 0, depth = 1;
    std::uint8_t mips = 0;
    if (!c || !c->Get(width) || !c->Get(height) || (withDepth && !c->Get(depth)) || !c->Get(mips))
        return std::nullopt;
    TextureArrayData a{width, height, depth, mips, {}};
    std::size_t texels = 0;
    // Sized only once the header's sizes are known to match the bytes left exactly.
    if (!TextureArrayShape(a, texels) || c->Left() != texels)
        return std::nullopt;
    // With the sizes matched, the last texels bytes of the input are exactly the unread part.
    const auto rest = bytes.subspan(bytes.size() - texels);
    a.rgba.assign(rest.begin(), rest.end());
    error.clear();
    return a;
}

} // namespace

Bytes WriteTextureArray(const TextureArrayData& a) {
    return WriteLevels(kTextureArrayMagic, a, true);
}

std::optional<TextureArrayData> ParseTextureArray(std::span<const std::uint8_t> bytes, std::string& error) {
    return ParseLevels(bytes, kTextureArrayMagic, true, error);
}

// Looks at the magic alone, so true does not promise that the data parses. The header of this form
// is 9 bytes and texels add multiples of 4, so a full entry's length leaves a remainder of 1 when
// divided by 4.
bool IsTextureWithLevels(std::span<const std::uint8_t> bytes) {
    return Open(bytes, kTextureMagic).has_value();
}

Bytes WriteTextureWithLevels(const TextureArrayData& texture) {
    return WriteLevels(kTextureMagic, texture, false);
}

std::optional<TextureArrayData> ParseTextureWithLevels(std::span<const std::uint8_t> bytes, std::string& error) {
    return ParseLevels(bytes, kTextureMagic, false, error);
}

} // namespace Platform::BundleFormat
