/*
 * Records draw calls into one process-wide recording and copies texels between textures on the
 * CPU. Each draw validates its arguments where it has limits, then appends a record; instanced
 * draws also append their matrices to one shared array. The copy overloads narrow down to the
 * rectangle version, which does the writing and the counting. The recording lasts until the next
 * BeginFrame, while the copy count lasts until the process reset.
 */
#include "platform/render/Graphics.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/process/ProcessReset.h"
#include "platform/render/ComputeBuffer.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Texture2DArray.h"

namespace Platform {
namespace {
DrawRecording& Record() {
    static DrawRecording record;
    return record;
}
std::int64_t g_textureCopies = 0;
// Registered during static initialisation. The reset needs both steps because BeginFrame leaves
// the copy count alone.
[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(ProcessReset::Layer::Platform, "Graphics", [] {
    Graphics::BeginFrame();
    g_textureCopies = 0;
});

// One level of one element of a 2D texture or a texture array, as a copy sees it.
struct Level {
    std::span<Color> texels;
    int width;
    int height;
    TextureFormat format;
};

// Rejects other texture kinds before the whole-element copy looks up a level.
int MipCountOf(const Texture& texture) {
    if (const auto shape = ShapeOf(texture))
        return shape->mipCount;
    throw std::invalid_argument("CopyTexture: only 2D textures and texture arrays are copied");
}

// Resolves a texture, element and mip to a view of the texture's own texels, so writing through
// the result changes the texture. The const_cast lets one function serve both sides of a copy: the
// source view is only read, and the written view comes from a texture the caller passed as
// non-const.
Level LevelOf(const Texture& texture, int element, int mip) {
    if (const auto* t = dynamic_cast<const Texture2D*>(&texture)) {
        if (element != 0)
            throw std::out_of_range("CopyTexture: a 2D texture has element 0 only");
        const auto data = t->GetMipData(mip);
        return {{const_cast<Color*>(data.data()), data.size()}, t->MipWidth(mip), t->MipHeight(mip), t->Format()};
    }
    if (const auto* a = dynamic_cast<const Texture2DArray*>(&texture)) {
        const auto data = a->GetMipData(element, mip);
        return {{const_cast<Color*>(data.data()), data.size()}, a->MipWidth(mip), a->MipHeight(mip), a->Format()};
    }
    throw std::invalid_argument("CopyTexture: only 2D textures and texture arrays are copied");
}

bool Inside(const Level& level, int x, int y, int width, int height) {
    // Subtracting on the level's side avoids the overflow that x + width could cause with a large
    // x. In a level 8 wide, a rectangle 4 wide fits at x = 4 but not at x = 5. A zero width or
    // height is accepted.
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x <= level.width - width && y <= level.height - height;
}
} // namespace

std::int64_t DrawRecording::InstanceCount() const {
    std::int64_t total = 0;
    for (const auto& draw : instanced)
        total += draw.count;
    return total;
}

void Graphics::DrawMeshInstanced(std::shared_ptr<Mesh> mesh, int subMeshIndex, std::shared_ptr<Material> material,
                                 const Matrix4x4* matrices, int count,
                                 std::shared_ptr<const MaterialPropertyBlock> properties, ShadowCastingMode castShadows,
                                 bool receiveShadows, int layer, std::shared_ptr<Camera> camera,
                                 LightProbeUsage lightProbeUsage) {
    // Both checks come before the record is touched, so a refused draw leaves neither a draw nor
    // stray matrices.
    if (count < 1 || count > kMaxInstances)
        throw std::invalid_argument("DrawMeshInstanced: " + std::to_string(count) + " instances, 1 to " +
                                    std::to_string(kMaxInstances) + " allowed");
    if (!matrices)
        throw std::invalid_argument("DrawMeshInstanced: no matrices");
    DrawRecording& record = Record();
    // The draw stores an index rather than a pointer, because later draws can reallocate the
    // array. After draws of 10 and 5 instances, the next one gets firstMatrix 15.
    const std::size_t first = record.matrices.size();
    record.matrices.insert(record.matrices.end(), matrices, matrices + count);
    record.instanced.push_back({std::move(mesh), subMeshIndex, std::move(material), first, count, std::move(properties),
                                castShadows, receiveShadows, layer, std::move(camera), lightProbeUsage});
}

void Graphics::DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material,
                        int layer, std::shared_ptr<Camera> camera, int subMeshIndex,
                        std::shared_ptr<const MaterialPropertyBlock> properties, bool castShadows, bool receiveShadows,
                        bool useLightProbes) {
    Record().plain.push_back({std::move(mesh), matrix, std::move(material), layer, std::move(camera), subMeshIndex,
                              std::move(properties), castShadows, receiveShadows, useLightProbes});
}

void Graphics::DrawMeshInstancedIndirect(std::shared_ptr<Mesh> mesh, int subMeshIndex,
                                         std::shared_ptr<Material> material, const Bounds& bounds,
                                         const ComputeBuffer& bufferWithArgs, int argsOffset,
                                         std::shared_ptr<const MaterialPropertyBlock> properties,
                                         ShadowCastingMode castShadows, bool receiveShadows, int layer,
                                         std::shared_ptr<Camera> camera, LightProbeUsage lightProbeUsage) {
    if (!bufferWithArgs.IsValid() || bufferWithArgs.Type() != ComputeBufferType::IndirectArguments)
        throw std::invalid_argument("DrawMeshInstancedIndirect: not a live indirect-arguments buffer");
    const auto words = bufferWithArgs.Words();
    // The offset is in bytes and the buffer is viewed as 32-bit words: offset 8 starts at word 2
    // and needs at least 7 words. The negative test must come first, since the cast to an unsigned
    // size would turn a negative offset into a huge one.
    if (argsOffset < 0 || argsOffset % 4 != 0 || words.size() < static_cast<std::size_t>(argsOffset / 4) + 5)
        throw std::invalid_argument("DrawMeshInstancedIndirect: no five argument words at offset " +
                                    std::to_string(argsOffset));
    IndirectDrawRecord draw{std::move(mesh),   subMeshIndex,          std::move(material), bounds,         {},
                            argsOffset,        std::move(properties), castShadows,         receiveShadows, layer,
                            std::move(camera), lightProbeUsage};
    // The words are copied now, so later writes to the buffer do not alter this recorded draw.
    std::copy_n(words.begin() + argsOffset / 4, 5, draw.args.begin());
    Record().indirect.push_back(std::move(draw));
}

const DrawRecording& Graphics::Recording() {
    return Record();
}

void Graphics::BeginFrame() {
    // The instanced draws index into the matrices, so both lists must be emptied together.
    // Clearing also drops the references the records held on meshes, materials, property blocks
    // and cameras.
    DrawRecording& record = Record();
    record.instanced.clear();
    record.plain.clear();
    record.indirect.clear();
    record.matrices.clear();
}

void Graphics::CopyTexture(const Texture& src, int srcElement, int srcMip, Texture& dst, int dstElement, int dstMip) {
    const Level from = LevelOf(src, srcElement, srcMip);
    const Level to = LevelOf(dst, dstElement, dstMip);
    // Only the size is compared here; the rectangle overload compares the formats before it
    // writes.
    if (from.width != to.width || from.height != to.height)
        throw std::invalid_argument("CopyTexture: source and destination levels differ in size");
    CopyTexture(src, srcElement, srcMip, 0, 0, from.width, from.height, dst, dstElement, dstMip, 0, 0);
}

void Graphics::CopyTexture(const Texture& src, int srcElement, int srcMip, int srcX, int srcY, int srcWidth,
                           int srcHeight, Texture& dst, int dstElement, int dstMip, int dstX, int dstY) {
    const Level from = LevelOf(src, srcElement, srcMip);
    const Level to = LevelOf(dst, dstElement, dstMip);
    if (from.format != to.format)
        throw std::invalid_argument("CopyTexture: source and destination formats differ");
    // The same width and height are tested at both positions, so the row loop needs no clipping.
    if (!Inside(from, srcX, srcY, srcWidth, srcHeight) || !Inside(to, dstX, dstY, srcWidth, srcHeight))
        throw std::out_of_range("CopyTexture: the rectangle is outside the source or the destination");
    // Each side steps by its own level's width, which lets a small level be copied into part of a
    // larger one. With a destination 16 wide, dstX 2 and dstY 3, the first row starts at texel 50.
    for (int row = 0; row < srcHeight; ++row) {
        const auto* in = from.texels.data() +
                         static_cast<std::size_t>(srcY + row) * static_cast<std::size_t>(from.width) +
                         static_cast<std::size_t>(srcX);
        auto* out = to.texels.data() + static_cast<std::size_t>(dstY + row) * static_cast<std::size_t>(to.width) +
                    static_cast<std::size_t>(dstX);
        std::copy_n(in, srcWidth, out);
    }
    // Reached only after all checks pass. A whole-element copy adds one per level, so three levels
    // raise the count by 3, and an empty rectangle still counts as one.
    ++g_textureCopies;
}

void Graphics::CopyTexture(const Texture& src, int srcElement, Texture& dst, int dstElement) {
    const int levels = MipCountOf(src);
    // A destination with more levels is accepted; its extra levels keep their texels.
    if (MipCountOf(dst) < levels)
        throw std::invalid_argument("CopyTexture: the destination has fewer levels than the source");
    // Checked for every level before the first is written, so a refused copy changes nothing.
    for (int m = 0; m < levels; ++m) {
        const Level from = LevelOf(src, srcElement, m);
        const Level to = LevelOf(dst, dstElement, m);
        if (from.width != to.width || from.height != to.height || from.format != to.format)
            throw std::invalid_argument("CopyTexture: source and destination elements differ in size or format");
    }
    for (int m = 0; m < levels; ++m)
        CopyTexture(src, srcElement, m, dst, dstElement, m);
}

std::int64_t Graphics::TextureCopyCount() {
    return g_textureCopies;
}

} // namespace Platform
