#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/RenderTexture.h"

namespace Platform {
namespace {
std::shared_ptr<Texture2D>& RenderAnswer() {
    static std::shared_ptr<Texture2D> answer;
    return answer;
}

// Enabled cameras in the order they were enabled. Main thread only; a camera leaves it on disable and destroy.
std::vector<std::weak_ptr<Camera>>& Enabled() {
    static std::vector<std::weak_ptr<Camera>> cameras;
    return cameras;
}

[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(ProcessReset::Layer::Platform, "Camera", [] {
    Enabled().clear();
    RenderAnswer().reset();
});

} // namespace

std::shared_ptr<Camera> Camera::Main() {
    std::erase_if(Enabled(), [](const std::weak_ptr<Camera>& c) { return !IsAlive(c.lock()); });
    for (auto& weak : Enabled()) {
        auto camera = weak.lock();
        auto owner = camera->GetSceneObject();
        if (owner && camera->IsActiveAndEnabled() && owner->CompareTag(kMainCameraTag))
            return camera;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Camera>> Camera::AllCameras() {
    std::erase_if(Enabled(), [](const std::weak_ptr<Camera>& c) { return !IsAlive(c.lock()); });
    std::vector<std::shared_ptr<Camera>> cameras;
    for (auto& weak : Enabled())
        cameras.push_back(weak.lock());
    return cameras;
}

bool Camera::IsStacked(const std::shared_ptr<Camera>& camera) {
    for (auto& weak : Enabled())
        if (const auto other = weak.lock(); other && IsAlive(other))
            if (std::find(other->m_stack.begin(), other->m_stack.end(), camera) != other->m_stack.end())
                return true;
    return false;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
    if (m_viewOverride)
        return *m_viewOverride;
    auto t = GetTransform();
    const Vector3 position = t ? t->GetPosition() : Vector3{};
    const Quaternion rotation = t ? t->GetRotation() : Quaternion::Identity();
    // The inverse of the camera's pose, then z flipped (its z row negated): the view space looks down -z.
    Matrix4x4 view = Matrix4x4::TRS(position, rotation, {1, 1, 1}).InverseRigid();
    for (int column = 0; column < 4; ++column)
        view.At(2, column) = -view.At(2, column);
    return view;
}

float Camera::Aspect() const {
    if (m_aspect > 0)
        return m_aspect;
    const Rect pixels = PixelRect();
    return pixels.height == 0 ? 1 : pixels.width / pixels.height;
}

Matrix4x4 Camera::ProjectionMatrix() const {
    if (m_projectionOverride)
        return *m_projectionOverride;
    const float aspect = Aspect();
    if (m_orthographic) {
        // Column-major orthographic box looking down -z.
        const float h = m_orthographicSize, w = h * aspect, n = m_near, f = m_far;
        Matrix4x4 m{};
        m.m[0] = 1 / w;
        m.m[5] = 1 / h;
        m.m[10] = -2 / (f - n);
        m.m[14] = -(f + n) / (f - n);
        m.m[15] = 1;
        return m;
    }
    return Matrix4x4::Perspective(m_fieldOfView, aspect, m_near, m_far);
}

Matrix4x4 Camera::ObliqueMatrix(const Matrix4x4& projection, Vector4 clipPlane) {
    auto sign = [](float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; };
    // The far corner of the view frustum opposite the plane, in clip space, pulled back into view space; scaling
    // the plane so that this corner maps to far (+1) keeps the far plane as close to the old one as possible.
    Matrix4x4 m = projection;
    const Vector4 q{(sign(clipPlane.x) + m.At(0, 2)) / m.At(0, 0), (sign(clipPlane.y) + m.At(1, 2)) / m.At(1, 1), -1.0f,
                    (1.0f + m.At(2, 2)) / m.At(2, 3)};
    const float dot = clipPlane.x * q.x + clipPlane.y * q.y + clipPlane.z * q.z + clipPlane.w * q.w;
    const float scale = 2.0f / dot;
    m.At(2, 0) = clipPlane.x * scale - m.At(3, 0);
    m.At(2, 1) = clipPlane.y * scale - m.At(3, 1);
    m.At(2, 2) = clipPlane.z * scale - m.At(3, 2);
    m.At(2, 3) = clipPlane.w * scale - m.At(3, 3);
    return m;
}

void Camera::CopyFrom(const Camera& other) {
    m_cullingMask = other.m_cullingMask;
    m_depth = other.m_depth;
    m_fieldOfView = other.m_fieldOfView;
    m_near = other.m_near;
    m_far = other.m_far;
    m_rect = other.m_rect;
    m_targetTexture = other.m_targetTexture;
    m_targetDisplay = other.m_targetDisplay;
    m_cameraType = other.m_cameraType;
    m_renderPostProcessing = other.m_renderPostProcessing;
    m_orthographic = other.m_orthographic;
    m_orthographicSize = other.m_orthographicSize;
    m_aspect = other.m_aspect;
    m_backgroundColor = other.m_backgroundColor;
    m_useOcclusionCulling = other.m_useOcclusionCulling;
    allowHDR = other.allowHDR;
    allowMSAA = other.allowMSAA;
    m_viewOverride = other.m_viewOverride;
    m_projectionOverride = other.m_projectionOverride;
    const auto from = other.GetTransform();
    const auto to = GetTransform();
    if (from && to) {
        to->SetPosition(from->GetPosition());
        to->SetRotation(from->GetRotation());
    }
}

bool Camera::TryGetCullingParameters(ScriptableCullingParameters& parameters) const {
    parameters = {};
    parameters.cullingMask = m_cullingMask;
    parameters.shadowDistance = m_far;
    parameters.cullingMatrix = CullingMatrix();
    return true;
}

Rect Camera::PixelRect() const {
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    return {m_rect.x * w, m_rect.y * h, m_rect.width * w, m_rect.height * h};
}

namespace {
struct View {
    Vector3 position;
    Quaternion rotation;
    float tanHalf;
    float aspect;
    Rect pixels;
};
View ViewOf(const Camera& camera) {
    auto t = camera.GetTransform();
    Rect pixels = camera.PixelRect();
    const float aspect = pixels.height == 0 ? 1 : pixels.width / pixels.height;
    const float tanHalf = std::tan(camera.FieldOfView() * 3.14159265358979323846f / 360.0f);
    return {t ? t->GetPosition() : Vector3{}, t ? t->GetRotation() : Quaternion::Identity(), tanHalf, aspect, pixels};
}
} // namespace

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    View v = ViewOf(*this);
    Vector3 local = Quaternion::Inverse(v.rotation) * (world - v.position);
    const float z = local.z;
    const float ndcX = local.x / (z * v.tanHalf * v.aspect);
    const float ndcY = local.y / (z * v.tanHalf);
    return {v.pixels.x + (ndcX + 1) * 0.5f * v.pixels.width, v.pixels.y + (ndcY + 1) * 0.5f * v.pixels.height, z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    View v = ViewOf(*this);
    const float ndcX = v.pixels.width == 0 ? 0 : (screen.x - v.pixels.x) / v.pixels.width * 2 - 1;
    const float ndcY = v.pixels.height == 0 ? 0 : (screen.y - v.pixels.y) / v.pixels.height * 2 - 1;
    Vector3 local{ndcX * screen.z * v.tanHalf * v.aspect, ndcY * screen.z * v.tanHalf, screen.z};
    return v.position + v.rotation * local;
}

void Camera::OnEnable() {
    Enabled().push_back(std::static_pointer_cast<Camera>(shared_from_this()));
}

void Camera::OnDisable() {
    std::erase_if(Enabled(), [this](const std::weak_ptr<Camera>& c) {
        auto camera = c.lock();
        return !camera || camera.get() == this;
    });
}

void Camera::Render() {
    ++m_renderCount;
    const auto& answer = RenderAnswer();
    if (!answer || !m_targetTexture)
        return;
    auto& target = *m_targetTexture;
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x)
            target.SetPixel(x, y,
                            SampleTexture(*answer, (static_cast<float>(x) + 0.5f) / static_cast<float>(target.Width()),
                                          (static_cast<float>(y) + 0.5f) / static_cast<float>(target.Height()),
                                          FilterMode::Point));
}

void Camera::SetRenderAnswer(std::shared_ptr<Texture2D> picture) {
    RenderAnswer() = std::move(picture);
}

Matrix4x4 Camera::GPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture) {
    Matrix4x4 remap = Matrix4x4::Identity();
    remap.At(2, 2) = 0.5f;
    remap.At(2, 3) = 0.5f;
    if (renderIntoTexture)
        remap.At(1, 1) = -1;
    return remap * projection;
}

} // namespace Platform
