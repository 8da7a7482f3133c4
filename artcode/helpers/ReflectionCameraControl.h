// artcode/helpers/ReflectionCameraControl.h
//
// ReflectionCameraControl — a planar reflection for one horizontal plane, placed on the main camera. At start it
// takes the camera on its own object (else logs kNotOnCamera and stops), makes a reflection camera when none is
// set, copies the culling mask and field of view, gives it a screen-sized target "ReflectionCameraRT" with a 16-bit
// depth, and puts that target as "_MainTex" on the plane's material (made from "Tev/PlaneReflection" when none is
// set; kNoShader and stop when that shader is missing). After every frame's updates it mirrors the main camera in
// the plane through the plane's world height h: position (x, 2h - y, z), angles (-pitch, yaw, roll), the same field
// of view (kNoReflectionCamera / kNoPlane and nothing when either is missing). Both cameras are taken to stand at
// the root, so their local angles are their world angles.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Behaviour.h"

namespace Platform {
class Camera;
class Material;
class RenderTexture;
class SceneObject;
class Shader;
} // namespace Platform

namespace ArtCode::TATools {

class ReflectionCameraControl : public Platform::Behaviour {
public:
    static constexpr const char* kNotOnCamera = "脚本需要放到摄像机上，或者没有正确配置摄像机";
    static constexpr const char* kNoShader = "没有对应的shader";
    static constexpr const char* kNoReflectionCamera = "没有反射摄像机";
    static constexpr const char* kNoPlane = "没有反射平面";
    static constexpr const char* kShaderName = "Tev/PlaneReflection";
    static constexpr const char* kTargetName = "ReflectionCameraRT";

    std::shared_ptr<Platform::Camera> reflectionCamera;
    std::shared_ptr<Platform::Camera> mainCamera;
    std::shared_ptr<Platform::SceneObject> reflectionPlane;
    std::shared_ptr<Platform::RenderTexture> reflectionRT;
    std::shared_ptr<Platform::Shader> reflectionShader;
    std::shared_ptr<Platform::Material> reflectionMaterial;

    void Start() override { InitializeReflection(); }
    void LateUpdate() override;
    void InitializeReflection();
};

} // namespace ArtCode::TATools
