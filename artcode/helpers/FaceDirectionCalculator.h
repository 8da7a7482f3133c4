// artcode/helpers/FaceDirectionCalculator.h
//
// FaceDirectionCalculator — face-shading values for a character's face renderer. Before the face is rendered
// (OnWillRenderObject; headless, each frame's late update stands for it), while playing or in editorPreviewMode,
// UpdateMaterial projects the view direction (the main camera's forward with useSdfForRimLight, else towards the
// light: minus the main light's forward) onto the head's plane perpendicular to its up axis, and writes to the
// target material "_PrecomputeArccosine" = arccos(forward . projected) / pi, "_PrecomputeFaceSign" = 1 when the
// head's right axis . direction >= 0 else 0, and "_HeadDirectionTransformPos" = (head position, 0). The main light,
// when not set, is the scene's sun, else the light of the object named "sun", else of "Directional Light". While
// playing the target is a copy "<name>_runtime" of the renderer's shared material at materialSlot, put back into
// that slot; in the editor the shared material itself. Without a head transform it logs kNoHead when enabled and
// does nothing; without a light (or, with useSdfForRimLight, a main camera) it does nothing.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace Platform {
class Light;
class Material;
class Renderer;
class Transform;
} // namespace Platform

namespace ArtCode::TATools {

class FaceDirectionCalculator : public Platform::Behaviour {
public:
    static constexpr const char* kNoHead = "没有配置头部方向";

    std::shared_ptr<Platform::Transform> headDirectionTransform;
    bool editorPreviewMode = false;
    bool useSdfForRimLight = true;
    std::shared_ptr<Platform::Light> mainLight;
    std::int32_t materialSlot = 0;
    std::shared_ptr<Platform::Renderer> currentRenderer;
    std::shared_ptr<Platform::Material> targetMaterial;
    Platform::Vector3 inputProjectDir{};
    int hash_PrecomputeArccosine = 0;
    int hash_PrecomputeFaceSign = 0;
    int hash_HeadDirectionTransformPos = 0;

    void OnEnable() override;
    void LateUpdate() override { OnWillRenderObject(); }
    void OnWillRenderObject();
    void UpdateMaterial();

private:
    void ResolveIds();
    void ResetTargetMaterial();
};

} // namespace ArtCode::TATools
