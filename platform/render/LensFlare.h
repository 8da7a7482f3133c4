// platform/render/LensFlare.h
//
// The lens-flare library as the rendering code sees it. LensFlare — one flare of a batch: where it sits in the
// world, its up vector, the distance towards the camera its occlusion is tested at, and whether it belongs to a
// directional light (the sun or the moon, whose projected radius the library gives). LensFlareBatch — a scene
// component holding flares that are drawn together: its material, its flare camera and its own mesh renderer,
// and two meshes (made by SetUpMeshes) that the frame code fills alternately, so the mesh filled in a frame is
// never the one drawn the frame before. UpdateGeometry builds the batch's quads for a camera into a mesh: four
// vertices per flare, a camera-facing square of the flare's occlusion scale (headless nothing else is built).
// Threads: main thread only.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Platform {

class Camera;
class Material;
class Mesh;
class MeshRenderer;

struct LensFlare {
    Vector3 positionWS{};
    Vector3 up{0, 1, 0};
    float occlusionScale = 1;
    bool directionalLight = false;
};

class LensFlareBatch : public Behaviour {
public:
    // The radius, in clip units, that the library projects a celestial body's flare to.
    static constexpr float kCelestialProjectedRadius = 0.05f;

    std::vector<LensFlare> flares;
    std::shared_ptr<Material> material;
    std::shared_ptr<Camera> flareCamera;
    std::shared_ptr<MeshRenderer> meshRenderer;

    void SetUpMeshes();
    bool MeshesSetUp() const { return m_meshes[0] != nullptr && m_meshes[1] != nullptr; }
    const std::shared_ptr<Mesh>& GetMesh(int index) const { return m_meshes[static_cast<std::size_t>(index & 1)]; }
    // The mesh the batch draws (the one filled last), or none before the first fill.
    std::shared_ptr<Mesh> mesh;
    bool pingPong = false;

    void UpdateGeometry(const Camera& camera, Mesh& target) const;
    int GeometryUpdateCount() const { return m_geometryUpdates; }

private:
    std::array<std::shared_ptr<Mesh>, 2> m_meshes;
    mutable int m_geometryUpdates = 0;
};

} // namespace Platform
