// platform/bundles/AssetFormat.h
//
// The bytes of the structured asset kinds inside a bundle (BundleFormat.h holds the container). Shared by the
// build-side writer and Platform::AssetBundle; pure functions, no engine objects. Little-endian, texts as u16
// length + UTF-8 (detail/ByteCodec.h). Each kind starts with its own four-byte magic:
//
//   template  "VXTP" node                        a scene object with its branch (kTemplateAsset)
//   scene     "VXSC" u32 rootCount, node...      the root objects of one scene (kSceneAsset)
//   node      name, tag, u8 layer, u8 active, transformType, fields, u32 componentCount (type, fields)...,
//             u32 childCount, node...            fields: u32 count, (key, value)...
//   sprite    "VXSP" f32 width, f32 height
//   atlas     "VXSA" u32 count, (name, f32 width, f32 height)...
//   material  "VXMT" shader, i32 renderQueue, u32 n (name, f32)..., u32 n (name, f32 r g b a)...,
//             u32 n (name, f32 x y z w)..., u32 n (property, texture asset name)..., u32 n keyword...
//   mesh      "VXMS" u32 vertexCount, f32 x y z..., u32 normalCount (0 or vertexCount), f32 x y z...,
//             u32 uvCount (0 or vertexCount), f32 u v..., u32 indexCount (a multiple of 3), u32 index...
//   shader    "VXSH" name, u32 passCount, kernel name...   the shader's name as content gives it
//             ("Hidden/UIBlurLayer") and, per pass in order, the name of the CPU kernel that runs it
//             (Platform::Shader::FindPassKernel); a name the build has no kernel for is refused at load
//   data      "VXDA" recordType, u32 length, JSON text   a typed record (kDataAsset): one JSON object whose
//             members carry the record's stored field names, made at load by the factory registered for
//             recordType (Platform::DataAssets), which checks its shape
//   texture array  "VXTA" u16 width, u16 height, u16 depth, u8 mipCount, then per level (0 first) per slice
//             (0 first) RGBA bytes per texel, row 0 first; level m is max(1, width >> m) by max(1, height >> m)
//             (kTexture2DArrayAsset, made as a Platform::Texture2DArray of RGBA32 texels)
//   texture   "VXT2" u16 width, u16 height, u8 mipCount, then the levels as a texture array's of one slice: a
//             Texture2D entry's explicit form (kTexture2DAsset, made as a Platform::Texture2D of RGBA32 texels
//             with exactly mipCount levels). An entry without the magic is the headerless form of one level
//             (BundleFormat.h); the two never meet, as this form's length is never a multiple of 4.
//
// Parsing is bounds-checked: counts are checked against the bytes left before anything is sized by them, a
// template nests at most kMaxTemplateDepth levels, mesh indices lie below the vertex count, a texture's or texture
// array's levels lie within its full chain and its texels fill the rest exactly; anything else is
// refused with kDamagedAsset.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Platform::BundleFormat {

// Asset kinds (BundleFormat::AssetEntry::type) of this file.
inline constexpr const char* kTemplateAsset = "SceneObject";
inline constexpr const char* kSceneAsset = "Scene";
inline constexpr const char* kSpriteAsset = "Sprite";
inline constexpr const char* kSpriteAtlasAsset = "SpriteAtlas";
inline constexpr const char* kMaterialAsset = "Material";
inline constexpr const char* kMeshAsset = "Mesh";
inline constexpr const char* kShaderAsset = "Shader";
inline constexpr const char* kDataAsset = "DataAsset";
inline constexpr const char* kTexture2DArrayAsset = "Texture2DArray";

inline constexpr const char* kDamagedAsset = "asset data damaged";
inline constexpr int kMaxTemplateDepth = 64;

struct TemplateField {
    std::string key;
    std::string value;
};

struct TemplateComponent {
    std::string type;
    std::vector<TemplateField> fields;
};

// One scene object of a template or a scene. The transform's "localPosition", "localEulerAngles" and
// "localScale" fields are "x,y,z"; other transform fields and the components' fields are for the factory
// registered under their type (Platform::TemplateComponents).
struct TemplateNode {
    std::string name;
    std::string tag = "Untagged";
    std::uint8_t layer = 0;
    bool active = true;
    std::string transformType; // empty: the plain transform
    std::vector<TemplateField> transformFields;
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
};

struct SpriteData {
    std::string name;
    float width = 0;
    float height = 0;
};

struct MaterialData {
    std::string shader = "Standard";
    std::int32_t renderQueue = 2000;
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, std::array<float, 4>>> colors;
    std::vector<std::pair<std::string, std::array<float, 4>>> vectors;
    // Property name, and the name of a texture asset of the same bundle.
    std::vector<std::pair<std::string, std::string>> textures;
    std::vector<std::string> keywords;
};

struct MeshData {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::array<float, 2>> uv;
    std::vector<std::uint32_t> triangles;
};

// A texture array's levels, or a 2D texture's (depth 1).
struct TextureArrayData {
    int width = 1;
    int height = 1;
    int depth = 1;
    int mipCount = 1;
    // Every level's slices one after another (see the header), 4 bytes per texel.
    std::vector<std::uint8_t> rgba;
};

// The bytes of level `mip` of one slice of a width x height array.
std::size_t TextureArraySliceBytes(int width, int height, int mip);

struct ShaderData {
    std::string name;
    std::vector<std::string> passes; // kernel names, pass 0 first
};

std::vector<std::uint8_t> WriteTemplate(const TemplateNode& root);
std::optional<TemplateNode> ParseTemplate(std::span<const std::uint8_t> bytes, std::string& error);

std::vector<std::uint8_t> WriteScene(const std::vector<TemplateNode>& roots);
std::optional<std::vector<TemplateNode>> ParseScene(std::span<const std::uint8_t> bytes, std::string& error);

// The sprite's name is the asset's (not stored).
std::vector<std::uint8_t> WriteSprite(const SpriteData& sprite);
std::optional<SpriteData> ParseSprite(std::span<const std::uint8_t> bytes, std::string& error);

std::vector<std::uint8_t> WriteSpriteAtlas(const std::vector<SpriteData>& sprites);
std::optional<std::vector<SpriteData>> ParseSpriteAtlas(std::span<const std::uint8_t> bytes, std::string& error);

std::vector<std::uint8_t> WriteMaterial(const MaterialData& material);
std::optional<MaterialData> ParseMaterial(std::span<const std::uint8_t> bytes, std::string& error);

// Throws std::invalid_argument for a mesh the format cannot hold (normals or uv not per vertex, a triangle list
// not a multiple of 3, an index past the vertices).
std::vector<std::uint8_t> WriteMesh(const MeshData& mesh);
std::optional<MeshData> ParseMesh(std::span<const std::uint8_t> bytes, std::string& error);

// Throws std::invalid_argument for sizes or a depth outside 1..65535, a level count outside the full chain, or
// texels that do not fill the levels exactly.
std::vector<std::uint8_t> WriteTextureArray(const TextureArrayData& array);
std::optional<TextureArrayData> ParseTextureArray(std::span<const std::uint8_t> bytes, std::string& error);

// A Texture2D entry's explicit form: whether the bytes carry its magic, and its writer and parser (the same checks
// as a texture array's; the writer also throws for a depth other than 1).
bool IsTextureWithLevels(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> WriteTextureWithLevels(const TextureArrayData& texture);
std::optional<TextureArrayData> ParseTextureWithLevels(std::span<const std::uint8_t> bytes, std::string& error);

// A typed record: the name its type is registered under and its JSON text (not checked here: the shape is the
// registered type's to check when the bundle makes the asset).
struct DataRecord {
    std::string recordType;
    std::string json;
};

std::vector<std::uint8_t> WriteShader(const ShaderData& shader);
std::optional<ShaderData> ParseShader(std::span<const std::uint8_t> bytes, std::string& error);

// Throws std::invalid_argument for a record without a type name.
std::vector<std::uint8_t> WriteDataRecord(const DataRecord& record);
std::optional<DataRecord> ParseDataRecord(std::span<const std::uint8_t> bytes, std::string& error);

} // namespace Platform::BundleFormat
