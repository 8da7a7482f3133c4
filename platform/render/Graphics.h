// platform/render/Graphics.h
//
// Graphics — the recording back end of immediate draws: instanced draws (one mesh's sub-mesh, a shared material,
// up to kMaxInstances matrices, a property block, shadow and probe settings, a layer, a camera or every camera)
// and plain draws (one matrix, one material). Nothing is drawn; each call lands in one inspectable record that
// the host (or a test) empties at the start of its frame with BeginFrame, keeping the storage it grew, so a steady
// frame of draws allocates nothing.
// An instanced draw of more than kMaxInstances instances, or fewer than one, is refused (std::invalid_argument)
// and records nothing. The record keeps the property block and the material by reference, as the draw found them.
// Device-side texture copies (CopyTexture) move texels between 2D textures and slices of texture arrays level by
// level without a read-back: a whole level of one element, a rectangle of one level, or every level of one
// element. A copy the device cannot do (another texture kind, a slice, level or rectangle outside either texture,
// different formats or sizes) is refused with std::invalid_argument or std::out_of_range and changes nothing;
// TextureCopyCount() counts the copies done, so a test sees that none was attempted.
// Threads: main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/Renderer.h"

namespace Platform {

class Camera;
class ComputeBuffer;
class Material;
class MaterialPropertyBlock;
class Mesh;
class Texture;

struct InstancedDrawRecord {
    std::shared_ptr<Mesh> mesh;
    int subMeshIndex = 0;
    std::shared_ptr<Material> material;
    // The instances' matrices: Graphics::Recording().matrices[firstMatrix .. firstMatrix + count).
    std::size_t firstMatrix = 0;
    int count = 0;
    std::shared_ptr<const MaterialPropertyBlock> properties;
    ShadowCastingMode castShadows = ShadowCastingMode::On;
    bool receiveShadows = true;
    int layer = 0;
    std::shared_ptr<Camera> camera;
    LightProbeUsage lightProbeUsage = LightProbeUsage::BlendProbes;
};

struct MeshDrawRecord {
    std::shared_ptr<Mesh> mesh;
    Matrix4x4 matrix;
    std::shared_ptr<Material> material;
    int layer = 0;
    std::shared_ptr<Camera> camera;
    int subMeshIndex = 0;
    std::shared_ptr<const MaterialPropertyBlock> properties;
    bool castShadows = true;
    bool receiveShadows = true;
    bool useLightProbes = true;
};

// An indirect draw: the instance count and index range come from the five argument words, copied from the
// arguments buffer at `argsOffset` when the draw was issued ([index count, instance count, first index, base
// vertex, first instance]).
struct IndirectDrawRecord {
    std::shared_ptr<Mesh> mesh;
    int subMeshIndex = 0;
    std::shared_ptr<Material> material;
    Bounds bounds;
    std::array<std::uint32_t, 5> args{};
    int argsOffset = 0;
    std::shared_ptr<const MaterialPropertyBlock> properties;
    ShadowCastingMode castShadows = ShadowCastingMode::On;
    bool receiveShadows = true;
    int layer = 0;
    std::shared_ptr<Camera> camera;
    LightProbeUsage lightProbeUsage = LightProbeUsage::BlendProbes;
};

struct DrawRecording {
    std::vector<InstancedDrawRecord> instanced;
    std::vector<MeshDrawRecord> plain;
    std::vector<IndirectDrawRecord> indirect;
    std::vector<Matrix4x4> matrices;
    // Instances over every instanced draw.
    std::int64_t InstanceCount() const;
    const Matrix4x4* MatricesOf(const InstancedDrawRecord& draw) const { return matrices.data() + draw.firstMatrix; }
};

class Graphics {
public:
    static constexpr int kMaxInstances = 1023;

    static void DrawMeshInstanced(std::shared_ptr<Mesh> mesh, int subMeshIndex, std::shared_ptr<Material> material,
                                  const Matrix4x4* matrices, int count,
                                  std::shared_ptr<const MaterialPropertyBlock> properties,
                                  ShadowCastingMode castShadows, bool receiveShadows, int layer,
                                  std::shared_ptr<Camera> camera, LightProbeUsage lightProbeUsage);
    static void DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material,
                         int layer, std::shared_ptr<Camera> camera, int subMeshIndex,
                         std::shared_ptr<const MaterialPropertyBlock> properties, bool castShadows, bool receiveShadows,
                         bool useLightProbes);

    // A released buffer, one that is not of the indirect-arguments kind, or one without five words from
    // `argsOffset` (bytes, a multiple of 4) is refused with std::invalid_argument and records nothing.
    static void DrawMeshInstancedIndirect(std::shared_ptr<Mesh> mesh, int subMeshIndex,
                                          std::shared_ptr<Material> material, const Bounds& bounds,
                                          const ComputeBuffer& bufferWithArgs, int argsOffset,
                                          std::shared_ptr<const MaterialPropertyBlock> properties,
                                          ShadowCastingMode castShadows, bool receiveShadows, int layer,
                                          std::shared_ptr<Camera> camera, LightProbeUsage lightProbeUsage);

    static const DrawRecording& Recording();
    // Empties the record for a new frame.
    static void BeginFrame();

    // Level `srcMip` of element `srcElement` onto level `dstMip` of element `dstElement` (same size and format).
    static void CopyTexture(const Texture& src, int srcElement, int srcMip, Texture& dst, int dstElement, int dstMip);
    // The rectangle (srcX, srcY, srcWidth, srcHeight) of one level onto another level at (dstX, dstY).
    static void CopyTexture(const Texture& src, int srcElement, int srcMip, int srcX, int srcY, int srcWidth,
                            int srcHeight, Texture& dst, int dstElement, int dstMip, int dstX, int dstY);
    // Every level of `srcElement` onto `dstElement` (same size and format, at least as many levels).
    static void CopyTexture(const Texture& src, int srcElement, Texture& dst, int dstElement);
    // Copies done since the process reset.
    static std::int64_t TextureCopyCount();
};

} // namespace Platform
