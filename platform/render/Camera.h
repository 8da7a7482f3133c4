// platform/render/Camera.h
//
// Camera — a camera as the UI and rendering layers drive it: the layers it renders (culling mask) and their
// per-layer culling distances, its depth, its target texture, the render pipeline's per-camera list of overlay
// cameras drawn on top of it, in order, and the renderer data it renders with (its own renderer; none: the
// pipeline's renderer).
// Nothing is drawn headless; tests read the state. The main camera is the first enabled camera, on an object active in
// the hierarchy, whose object is tagged "MainCamera". Threads: main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"

namespace Platform {

class RenderTexture;
class ScriptableRendererData;
class Texture2D;

// What a camera is for, with the engine's numbers: render features queue their passes by kind.
enum class CameraType : int { Game = 1, SceneView = 2, Preview = 4, Reflection = 16 };

// What a camera hands the culling step (see ScriptableRenderContext::Cull): option bits (64: shadow casters),
// the layers, the shadow distance and the world-to-clip matrix.
struct ScriptableCullingParameters {
    static constexpr int kShadowCasters = 64;
    int cullingOptions = 0;
    std::int32_t cullingMask = -1;
    float shadowDistance = 0;
    Matrix4x4 cullingMatrix = Matrix4x4::Identity();
};

class Camera : public Behaviour {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";
    // Every layer.
    static constexpr std::int32_t kEverything = -1;

    static std::shared_ptr<Camera> Main();
    // Every enabled camera, in the order they were enabled.
    static std::vector<std::shared_ptr<Camera>> AllCameras();
    // Whether `camera` is in the stack of an enabled camera (drawn over it as an overlay); allocates nothing.
    static bool IsStacked(const std::shared_ptr<Camera>& camera);

    std::int32_t CullingMask() const { return m_cullingMask; }
    void SetCullingMask(std::int32_t mask) { m_cullingMask = mask; }
    float Depth() const { return m_depth; }
    void SetDepth(float depth) { m_depth = depth; }

    // Orthographic cameras project a box of half-height OrthographicSize and width Aspect times its height.
    bool Orthographic() const { return m_orthographic; }
    void SetOrthographic(bool value) { m_orthographic = value; }
    float OrthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float value) { m_orthographicSize = value; }
    // The width-to-height ratio; until set, the pixel rect's.
    float Aspect() const;
    void SetAspect(float value) { m_aspect = value; }
    // Whether the camera may draw into a high-dynamic-range or multisampled target (both on until switched off).
    bool allowHDR = true;
    bool allowMSAA = true;
    Color BackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(Color value) { m_backgroundColor = value; }
    // Whether the engine's built-in occlusion culling runs for this camera (on by default).
    bool UseOcclusionCulling() const { return m_useOcclusionCulling; }
    void SetUseOcclusionCulling(bool on) { m_useOcclusionCulling = on; }
    // The culling parameters of this camera, also of a disabled or inactive one (a hidden camera culls for others).
    bool TryGetCullingParameters(ScriptableCullingParameters& parameters) const;

    // Per-layer culling distances: objects of layer i farther than element i are culled; 0 uses the far plane.
    const std::array<float, 32>& LayerCullDistances() const { return m_layerCullDistances; }
    void SetLayerCullDistances(const std::array<float, 32>& distances) { m_layerCullDistances = distances; }

    float FieldOfView() const { return m_fieldOfView; }
    void SetFieldOfView(float degrees) { m_fieldOfView = degrees; }
    float NearClipPlane() const { return m_near; }
    void SetNearClipPlane(float distance) { m_near = distance; }
    float FarClipPlane() const { return m_far; }
    void SetFarClipPlane(float distance) { m_far = distance; }
    // The viewport, normalised to the screen: (0, 0, 1, 1) is the whole screen.
    Rect GetRect() const { return m_rect; }
    void SetRect(Rect rect) { m_rect = rect; }
    // The viewport in screen pixels.
    Rect PixelRect() const;

    // The engine's matrix conventions (column vectors): the view matrix looks down -z (the camera's forward axis
    // mapped to -z), the projection is perspective from the field of view, the pixel rect's aspect and the clips,
    // and the culling matrix is projection * view, world to clip space.
    // An override set by SetWorldToCameraMatrix / SetProjectionMatrix wins until reset.
    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 ProjectionMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4& view) { m_viewOverride = view; }
    void ResetWorldToCameraMatrix() { m_viewOverride.reset(); }
    void SetProjectionMatrix(const Matrix4x4& projection) { m_projectionOverride = projection; }
    void ResetProjectionMatrix() { m_projectionOverride.reset(); }
    // This camera's projection with its near plane replaced by `clipPlane` (a view-space plane (n, d), points p with
    // n.p + d = 0), the far plane fitted to keep depth in range: what a mirror camera uses so nothing below the
    // mirror plane is drawn.
    Matrix4x4 CalculateObliqueMatrix(Vector4 clipPlane) const { return ObliqueMatrix(ProjectionMatrix(), clipPlane); }
    // A perspective `projection` with its near plane replaced by `clipPlane` (view space, facing the visible side).
    static Matrix4x4 ObliqueMatrix(const Matrix4x4& projection, Vector4 clipPlane);
    // Takes every setting of `other` (layers, depth, lens, clips, viewport, target, type, post-processing, occlusion
    // culling, background, matrix overrides) and its object's world position and rotation.
    void CopyFrom(const Camera& other);
    Matrix4x4 CullingMatrix() const { return ProjectionMatrix() * WorldToCameraMatrix(); }
    // A projection in the form the graphics device reads: clip z remapped from [-w, w] to [0, w], and y flipped
    // when rendering into a texture.
    static Matrix4x4 GPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture);

    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The world point at screen (x, y) and distance z along the forward axis.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;

    // Where the camera renders: a render texture, or the screen when null.
    const std::shared_ptr<ScriptableRendererData>& RendererData() const { return m_rendererData; }
    void SetRendererData(std::shared_ptr<ScriptableRendererData> data) { m_rendererData = std::move(data); }
    std::shared_ptr<RenderTexture> TargetTexture() const { return m_targetTexture; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { m_targetTexture = std::move(texture); }

    // The display a camera without a target texture shows on (0 unless set; headless only kept).
    int TargetDisplay() const { return m_targetDisplay; }
    void SetTargetDisplay(int display) { m_targetDisplay = display; }

    CameraType GetCameraType() const { return m_cameraType; }
    void SetCameraType(CameraType type) { m_cameraType = type; }
    // Whether the pipeline's post-processing runs for this camera (the per-camera data switch).
    bool RenderPostProcessing() const { return m_renderPostProcessing; }
    void SetRenderPostProcessing(bool on) { m_renderPostProcessing = on; }

    // The overlay camera stack; the caller edits it in place, as the pipeline's per-camera data allows.
    std::vector<std::shared_ptr<Camera>>& CameraStack() { return m_stack; }
    const std::vector<std::shared_ptr<Camera>>& CameraStack() const { return m_stack; }

    // A manual render into the target texture (the pipeline's own cameras render through the renderer):
    // counted, and the target takes the pixels of the settable answer (SetRenderAnswer), resampled to its size,
    // which stand for what the scene would give; with no answer set the target is left as it is.
    void Render();
    int RenderCount() const { return m_renderCount; }
    static void SetRenderAnswer(std::shared_ptr<Texture2D> picture);

    void OnEnable() override;
    void OnDisable() override;

private:
    int m_renderCount = 0;
    int m_targetDisplay = 0;
    std::int32_t m_cullingMask = kEverything;
    float m_depth = 0;
    float m_fieldOfView = 60;
    float m_near = 0.3f;
    float m_far = 1000;
    Rect m_rect{0, 0, 1, 1};
    std::shared_ptr<RenderTexture> m_targetTexture;
    std::shared_ptr<ScriptableRendererData> m_rendererData;
    CameraType m_cameraType = CameraType::Game;
    bool m_renderPostProcessing = false;
    bool m_orthographic = false;
    float m_orthographicSize = 5;
    float m_aspect = 0; // 0: from the pixel rect
    Color m_backgroundColor{0.19f, 0.3f, 0.47f, 0};
    bool m_useOcclusionCulling = true;
    std::vector<std::shared_ptr<Camera>> m_stack;
    std::array<float, 32> m_layerCullDistances{};
    std::optional<Matrix4x4> m_viewOverride, m_projectionOverride;
};

} // namespace Platform
