// water/runtime/PlanarReflections.h
//
// PlanarReflections — the planar-reflection component of a water object: at the start of each camera's rendering it
// renders the scene once from a camera mirrored at the water plane into a reflection texture and hands it to the
// water material as "_PlanarReflectionTexture".
// Promises:
// - One hidden mirror camera ("Planar Reflections") serves every component; each camera is reflected at most once per
//   frame: a second water in view of the same camera takes the first one's texture (the cache is emptied at frame
//   end).
// - Cameras reflected: the scene view; a game camera when no target camera is set and it is a base camera (a camera
//   without pipeline camera data counts as one), or when it is exactly the target camera. Nothing else.
// - The texture is ReflectionResolution(camera, render scale) in the 11-11-10 float format with 16 depth bits, from
//   the temporary pool, taken again only on a size change. A mirror camera looking exactly horizontally skips the
//   render but the texture is still assigned.
// - The reflection renders with culling inverted, fog off, maximum level of detail 1 and half the LOD bias; the
//   saved state is put back afterwards.
// - Disabling or destroying a component unsubscribes it, destroys the mirror camera (made again on the next
//   reflection) and gives its texture back to the pool.
// Bind is what the reflection setting calls through PlanarReflectionBinding (installed by the water component).
// Threads: main thread only.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/engine/Behaviour.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ScriptableRenderer.h"
#include "water/data/WaterSettingsData.h"

namespace WaterSystem {

class PlanarReflections : public Platform::Behaviour {
public:
    static constexpr const char* kMirrorName = "Planar Reflections";
    static constexpr const char* kTextureProperty = "_PlanarReflectionTexture";

    struct WaterData {
        std::shared_ptr<Platform::Material> material;
        float waverLevel = 0;
        std::shared_ptr<Platform::RenderTexture> reflectRt;
        std::string name;
    };

    // The global render state a reflection changes, captured when made.
    struct PlanarReflectionSettingData {
        PlanarReflectionSettingData();
        void Set() const;
        void Restore() const;
        bool _fog;
        int _maxLod;
        float _lodBias;
    };

    std::shared_ptr<WaterData> waterData = std::make_shared<WaterData>();
    std::optional<Data::PlanarReflectionSettings> m_settings;
    std::shared_ptr<Platform::SceneObject> plane;
    float m_planeOffset = 0;

    static std::pair<int, int> ReflectionResolution(const Platform::Camera& camera, float scale,
                                                    Data::ResolutionMulltiplier multiplier);
    void ExecutePlanarReflections(Platform::ScriptableRenderContext& context,
                                  const std::shared_ptr<Platform::Camera>& camera);
    // The shared mirror camera, or null while none exists.
    static std::shared_ptr<Platform::Camera> MirrorCamera();
    const std::shared_ptr<Platform::RenderTexture>& ReflectionTexture() const { return m_ReflectionTexture; }

    // enable: find or add the component on `object`, give it the settings and the water's material, height and name,
    // and enable it; otherwise disable the object's component if it has one.
    static void Bind(Platform::SceneObject& object, const Data::PlanarReflectionSettings* settings,
                     const std::shared_ptr<Platform::Material>& material, bool enable);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void UpdateReflectionCamera(const Platform::Camera& realCamera);
    void Unsubscribe();

    std::shared_ptr<Platform::RenderTexture> m_ReflectionTexture;
    int m_beginCameraHandler = 0;
    int m_frameEndHandler = 0;
    Platform::Vector3 m_mirrorForward{0, 0, 1};
};

} // namespace WaterSystem
