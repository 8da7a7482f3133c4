// Feeds the structured asset kinds of a bundle (platform/bundles/AssetFormat.h) to their parsers; the first byte
// picks the kind. Invariants: a refusal carries the reason; a parsed template nests within the limit and writes
// back to the very bytes it came from, and so do a shader, a texture array and a texture with its levels (of one
// slice); a parsed mesh's indices lie below its vertex count and its normals and uv are per vertex.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "platform/bundles/AssetFormat.h"

namespace Format = Platform::BundleFormat;

namespace {

int Depth(const Format::TemplateNode& node) {
    int deepest = 0;
    for (const auto& child : node.children)
        deepest = std::max(deepest, Depth(child) + 1);
    return deepest;
}

void CheckTemplate(const Format::TemplateNode& node) {
    Vorex::Fuzz::Check(Depth(node) <= Format::kMaxTemplateDepth, "a template nests past the limit");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    std::string error;
    bool parsed = false;
    switch (data[0] % 9) {
    case 0:
        if (const auto node = Format::ParseTemplate(bytes, error)) {
            parsed = true;
            CheckTemplate(*node);
            const auto again = Format::WriteTemplate(*node);
            Vorex::Fuzz::Check(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()),
                               "a template does not write back to its bytes");
        }
        break;
    case 1:
        if (const auto roots = Format::ParseScene(bytes, error)) {
            parsed = true;
            for (const auto& root : *roots)
                CheckTemplate(root);
        }
        break;
    case 2:
        parsed = Format::ParseSprite(bytes, error).has_value();
        break;
    case 3:
        parsed = Format::ParseSpriteAtlas(bytes, error).has_value();
        break;
    case 4:
        parsed = Format::ParseMaterial(bytes, error).has_value();
        break;
    case 6:
        if (const auto shader = Format::ParseShader(bytes, error)) {
            parsed = true;
            const auto again = Format::WriteShader(*shader);
            Vorex::Fuzz::Check(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()),
                               "a shader does not write back to its bytes");
        }
        break;
    case 7:
        if (const auto array = Format::ParseTextureArray(bytes, error)) {
            parsed = true;
            const auto again = Format::WriteTextureArray(*array); // throws for a shape the format cannot hold
            Vorex::Fuzz::Check(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()),
                               "a texture array does not write back to its bytes");
        }
        break;
    case 8:
        if (const auto texture = Format::ParseTextureWithLevels(bytes, error)) {
            parsed = true;
            Vorex::Fuzz::Check(texture->depth == 1, "a texture with more than one slice");
            const auto again = Format::WriteTextureWithLevels(*texture);
            Vorex::Fuzz::Check(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()),
                               "a texture does not write back to its bytes");
        }
        break;
    default:
        if (const auto mesh = Format::ParseMesh(bytes, error)) {
            parsed = true;
            const auto n = mesh->vertices.size();
            Vorex::Fuzz::Check(mesh->normals.empty() || mesh->normals.size() == n, "normals not per vertex");
            Vorex::Fuzz::Check(mesh->uv.empty() || mesh->uv.size() == n, "uv not per vertex");
            Vorex::Fuzz::Check(mesh->triangles.size() % 3 == 0, "a triangle list not a multiple of 3");
            for (auto index : mesh->triangles)
                Vorex::Fuzz::Check(index < n, "a mesh index past the vertices");
        }
    }
    Vorex::Fuzz::Check(parsed || !error.empty(), "a refusal without a reason");
    return 0;
}
