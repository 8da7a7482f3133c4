/*
 * Fits a hidden orthographic camera around marked casters, draws shadow casters through it into a
 * depth map and publishes what receivers need to sample it. Caster and light markers register
 * themselves in one static struct when enabled. AddRenderPasses reads that state, keeps the map at
 * the configured size, passes settings and map to the pass through SetUp and enqueues it. Execute
 * must place the camera before RenderHDShadow, because the matrices and biases are read from it.
 * The caster list only sizes the box; culling, render queue and layer mask decide what is drawn.
 */
#include "rendering/effects/HighDefinitionShadowFeature.h"

#include <cmath>

#include "engine/render-features/FeatureSupport.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"
#include "platform/render/GL.h"
#include "platform/render/PipelineShadows.h"
#include "platform/render/ShaderGlobals.h"

namespace Elvora {

using namespace Platform;

namespace {

// State shared by the markers, the feature and the pass. The pointers are null until the first
// caster is enabled and again after a World reset, so readers have to test them.
struct Statics {
    std::shared_ptr<std::vector<std::shared_ptr<HighDefinitionShadow>>> objects;
    std::shared_ptr<RendererList> childs;
    std::weak_ptr<HighDefinitionLight> instance;
};
Statics& TheStatics() {
    static Statics statics;
    return statics;
}
[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::World, "HighDefinitionShadow", [] { TheStatics() = {}; });

// The eight corners of a box, centre plus or minus the absolute half extents.
template <class F> void ForCorners(const Bounds& b, F&& f) {
    // A negative half extent would swap the minus and plus sides, so the magnitudes are used.
    const Vector3 e{std::fabs(b.extents.x), std::fabs(b.extents.y), std::fabs(b.extents.z)};
    // Bits 0, 1 and 2 of i choose the sign on x, y and z: i = 5 (binary 101) gives +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        f(Vector3{b.center.x + ((i & 1) ? e.x : -e.x), b.center.y + ((i & 2) ? e.y : -e.y),
                  b.center.z + ((i & 4) ? e.z : -e.z)});
}

// Grows `out` by `p`; the first point starts it with zero size.
void Take(Bounds& out, bool& started, Vector3 p) {
    // The flag keeps the origin out of the box: casters spanning x = 10 to 12 give 10 to 12, where
    // encapsulating into a default box would stretch it from 0 to 12.
    if (!started) {
        out = {p, {}};
        started = true;
    } else {
        out.Encapsulate(p);
    }
}

// The renderer's box and how its corners reach world space: a mesh filter's mesh under the object's transform,
// else a skinned renderer's world bounds as they are. False for a renderer that contributes nothing.
bool SourceBox(const Renderer& renderer, Bounds& box, std::shared_ptr<Transform>& transform) {
    // The mesh filter is tried first, and one without a mesh ends the search: the renderer then
    // contributes nothing.
    if (auto filter = renderer.GetComponent<MeshFilter>()) {
        auto mesh = filter->GetSharedMesh();
        if (!mesh)
            return false;
        box = mesh->GetBounds();
        transform = renderer.GetTransform();
        return true;
    }
    if (dynamic_cast<const SkinnedMeshRenderer*>(&renderer)) {
        box = renderer.GetBounds();
        // A null transform tells ToWorld that these corners are already in world space; mapping
        // them again would apply the object's transform twice.
        transform.reset();
        return true;
    }
    return false;
}

// Walks from the back so that an erase shifts only entries already visited. The caller's own list
// is changed, which for the pass is the shared caster list.
void DropNulls(RendererList& renderers) {
    for (std::size_t i = renderers.size(); i-- > 0;)
        if (!renderers[i])
            renderers.erase(renderers.begin() + static_cast<std::ptrdiff_t>(i));
}

Vector3 ToWorld(const std::shared_ptr<Transform>& transform, Vector3 p) {
    return transform ? transform->TransformPoint(p) : p;
}

} // namespace

Bounds BoundHelper::BOUNDS(RendererList& renderers) {
    Bounds bounds;
    calculateBounds(renderers, bounds);
    return bounds;
}

namespace {
// The box around every renderer's corners in world space, each mapped by `space` first; null entries are dropped.
template <class Space> Bounds EncloseCorners(RendererList& renderers, Space&& space) {
    DropNulls(renderers);
    Bounds bounds;
    bool started = false;
    for (const auto& renderer : renderers) {
        Bounds box;
        std::shared_ptr<Transform> transform;
        if (!SourceBox(*renderer, box, transform))
            continue;
        ForCorners(box, [&](Vector3 p) { Take(bounds, started, space(ToWorld(transform, p))); });
    }
    return bounds;
}
} // namespace

void BoundHelper::calculateBounds(RendererList& renderers, Bounds& bounds) {
    bounds = EncloseCorners(renderers, [](Vector3 p) { return p; });
}

void BoundHelper::ClosestBounds(RendererList& renderers, Quaternion lightRotation, Vector3, Vector3& centerWS,
                                float& halfDis, float& size) {
    // Undoing the light's rotation turns the light's direction into +z, so x and y of the local
    // box span the map and z runs along the light.
    const Quaternion toLight = Quaternion::Inverse(lightRotation);
    const Bounds local = EncloseCorners(renderers, [&](Vector3 p) { return toLight * p; });
    // The centre was measured in the rotated frame and has to be turned back; only the rotation
    // was removed, so no translation is added.
    centerWS = lightRotation * local.center;
    // The map is square, so the larger half side has to cover both axes: half extents (2, 3, 5)
    // give size 3 and halfDis 5.
    size = std::fmax(local.extents.x, local.extents.y);
    halfDis = local.extents.z;
}

std::shared_ptr<std::vector<std::shared_ptr<HighDefinitionShadow>>>& HighDefinitionShadow::objects() {
    return TheStatics().objects;
}
std::shared_ptr<RendererList>& HighDefinitionShadow::childs_renderer() {
    return TheStatics().childs;
}

// Takes a snapshot of the renderers under the registered casters: one added beneath a marked
// object later joins only when this runs again. A renderer below two marked objects appears twice,
// which leaves the fitted box unchanged.
void HighDefinitionShadow::FindChilds() {
    auto& list = objects();
    if (!list) {
        Log::Error(kObjectsError);
        return;
    }
    auto childs = std::make_shared<RendererList>();
    for (const auto& component : *list) {
        if (!component)
            continue;
        if (auto object = component->GetSceneObject())
            for (auto& renderer : object->GetComponentsInChildren<Renderer>())
                childs->push_back(renderer);
    }
    // The pointer is swapped instead of the old list being edited, so a pass that still holds the
    // previous list keeps it intact until its next SetUp.
    childs_renderer() = childs;
}

void HighDefinitionShadow::OnEnable() {
    auto& list = objects();
    if (!list)
        list = std::make_shared<std::vector<std::shared_ptr<HighDefinitionShadow>>>();
    if (!childs_renderer())
        childs_renderer() = std::make_shared<RendererList>();
    auto self = std::static_pointer_cast<HighDefinitionShadow>(shared_from_this());
    // Registering twice would leave an entry behind after OnDisable, which erases a single match.
    if (std::find(list->begin(), list->end(), self) == list->end())
        list->push_back(self);
    FindChilds();
}

void HighDefinitionShadow::OnDisable() {
    auto& list = objects();
    if (!list)
        return;
    auto it = std::find(list->begin(), list->end(), shared_from_this());
    if (it == list->end())
        return;
    list->erase(it);
    // The rebuild has to follow the erase, or this object's renderers would still count towards
    // the box.
    FindChilds();
}

std::shared_ptr<HighDefinitionLight> HighDefinitionLight::_instance() {
    return TheStatics().instance.lock();
}
void HighDefinitionLight::OnEnable() {
    TheStatics().instance = std::static_pointer_cast<HighDefinitionLight>(shared_from_this());
}
void HighDefinitionLight::OnDisable() {
    // Only the current marker clears the slot: if A is enabled, then B, disabling A leaves B in
    // charge.
    if (TheStatics().instance.lock().get() == this)
        TheStatics().instance.reset();
}

HighDefinitionShadowPass::HighDefinitionShadowPass(RenderPassEvent event) {
    renderPassEvent = event;
    _filteringSettings.renderQueueRange = RenderQueueRange::opaque();
    cameraObject = SceneObject::Find(kCameraObject);
    if (!cameraObject) {
        cameraObject = SceneObject::Create(kCameraObject);
        cameraObject->SetHideFlags(HideFlags::HideAndDontSave);
        Object::DontDestroyOnLoad(cameraObject);
    }
    camera = cameraObject->GetComponent<Camera>();
    if (!camera)
        camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetTargetDisplay(7);
    // The object stays inactive; the pass uses its camera only for the transform, the matrices and
    // the culling parameters.
    if (cameraObject->ActiveSelf())
        cameraObject->SetActive(false);
}

// Must run before the pass is enqueued, since Execute works from what is stored here. The settings
// are kept as a pointer, so they must outlive their use by the pass, and edits to them are seen
// without another call.
void HighDefinitionShadowPass::SetUp(const HighDefinitionShadowSettings* s, bool on,
                                     std::shared_ptr<RenderTexture> map) {
    renderers = HighDefinitionShadow::childs_renderer();
    settings = s;
    auto instance = HighDefinitionLight::_instance();
    // The light component is looked up again when the marker changes, and also while none is held,
    // so a light added later to the marker's object is found on the next call.
    if (!mainLight || lastLight.lock() != instance) {
        mainLight = instance ? instance->GetComponent<Light>() : nullptr;
        lastLight = instance;
    }
    targetRT = std::move(map);
    enable = on;
}

void HighDefinitionShadowPass::OnCameraSetup(CommandBuffer& cmd, RenderingData&) {
    if (!enable || !targetRT)
        return;
    ConfigureTarget({RenderTargetIdentifier(targetRT)});
    ConfigureClear(ClearFlag::All, {1, 0, 0, 1});
    cmd.SetRenderTarget(RenderTargetIdentifier(targetRT), RenderTargetIdentifier(targetRT));
    cmd.ClearRenderTarget(ClearFlag::All, {1, 0, 0, 1});
}

// Needs a light and settings; Execute checks the light before calling. It turns the camera to the
// light, fits the casters, then sets position and clip planes from that fit.
void HighDefinitionShadowPass::SetCamera() {
    auto lightTransform = mainLight->GetTransform();
    const Quaternion rotation = lightTransform ? lightTransform->GetRotation() : Quaternion::Identity();
    const Vector3 f = rotation * Vector3{0, 0, 1};
    auto transform = camera->GetTransform();
    transform->SetRotation(rotation);
    Vector3 centre;
    float halfDepth = 0, halfSize = 0;
    // The bounds helpers take a non-const list because they drop nulls, so a missing caster list
    // needs a real empty one to stand in.
    static RendererList empty;
    auto& casters = renderers ? *renderers : empty;
    if (settings->boundsSpace == BoundsSpace::LightSpace) {
        BoundHelper::ClosestBounds(casters, rotation, f, centre, halfDepth, halfSize);
    } else {
        const Bounds b = BoundHelper::BOUNDS(casters);
        centre = b.center;
        // World mode uses the half diagonal in every direction, so the box fits whatever the
        // light's rotation: half extents (3, 4, 0) give 5. Light space is tighter but changes with
        // the rotation.
        halfDepth = halfSize = BoundHelper::GetBoundSize(b);
    }
    const float n = camera->NearClipPlane();
    // Backs the camera off so the box starts 0.5 beyond the near plane. With halfDepth 2 and near
    // 0.3 it stands 2.8 behind the centre, and the far plane below, at 4.8, lands 2 past the
    // centre, exactly on the box's far side. Changing one of the two formulas means changing the
    // other.
    transform->SetPosition(centre + settings->boundsOffset - f * (halfDepth + n + 0.5f));
    camera->SetAspect(1);
    camera->SetOrthographicSize(halfSize + settings->boundsSize);
    camera->SetFarClipPlane(n + 2 * halfDepth + 0.5f);
}

// Depends on the projection SetCamera has just set, because the bias is scaled by the size of a
// map texel. The fourth component is carried over from the previous value, which starts at 0.
Vector4 HighDefinitionShadowPass::CalculateHDShadowParam() const {
    const Vector4 bias = PipelineShadows::GetShadowBias(
        *mainLight, GL::GetGPUProjectionMatrix(camera->ProjectionMatrix(), true),
        static_cast<float>(settings->textureSize), settings->DepthBias, settings->NormalBias);
    return {bias.x, bias.y, settings->ShadowIntensity, _shadowParam.w};
}

void HighDefinitionShadowPass::RenderHDShadow(ScriptableRenderContext& context, CommandBuffer& cmd) {
    // The device form of the projection, for rendering into a texture, matches what the map is
    // drawn with; receivers using the plain camera projection could disagree on depth range or
    // vertical direction.
    const Matrix4x4 vp = GL::GetGPUProjectionMatrix(camera->ProjectionMatrix(), true) * camera->WorldToCameraMatrix();
    cmd.SetGlobalMatrix(PropertyIdOf<"_HDShadowVP">(), vp);
    cmd.SetGlobalMatrix(PropertyIdOf<"_HDShadowVP_Inv">(), vp.Inverse());
    _shadowParam = CalculateHDShadowParam();
    cmd.SetGlobalVector(PropertyIdOf<"_HDShadowParam">(), _shadowParam);
    const Vector3 f = camera->GetTransform()->GetRotation() * Vector3{0, 0, 1};
    // Negated so that it points towards the light: a light shining along (0, -1, 0) publishes (0,
    // 1, 0).
    cmd.SetGlobalVector(PropertyIdOf<"_HDShadowLightDir">(), {-f.x, -f.y, -f.z, 0});
    ScriptableCullingParameters parameters;
    // On failure the globals recorded above stay in the buffer and are submitted by Execute, but
    // nothing is drawn.
    if (!camera->TryGetCullingParameters(parameters))
        return;
    context.Cull(parameters);
    // Copied on every draw so that a changed mask takes effect without rebuilding the pass.
    _filteringSettings.layerMask = settings->layerMask;
    cmd.EnableShaderKeyword(kCasterKeyword);
    context.ExecuteCommandBuffer(cmd);
    // Executing does not empty the buffer; without the clear these commands would be submitted
    // again with the draw.
    cmd.Clear();
    cmd.SetRenderTarget(RenderTargetIdentifier(targetRT), RenderTargetIdentifier(targetRT));
    cmd.DrawRenderers(_shaderTagId, SortingCriteria::CommonOpaque, PerObjectData::Default, _filteringSettings);
    cmd.DisableShaderKeyword(kCasterKeyword);
    context.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

void HighDefinitionShadowPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
    if (!enable || !cameraObject || !camera || !mainLight || !IsMainCamera(renderingData.cameraData))
        return;
    SetCamera();
    auto cmd = CommandBufferPool::Get(_profilingSampler);
    cmd->BeginSample(_profilingSampler);
    // The sample's start is submitted by itself, ahead of the buffers RenderHDShadow submits, so
    // that their work falls inside the sample.
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
    RenderHDShadow(context, *cmd);
    cmd->EndSample(_profilingSampler);
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
    CommandBufferPool::Release(cmd);
}

HighDefinitionShadowFeature::~HighDefinitionShadowFeature() {
    RenderTexture::ReleaseTemporary(targetRT);
}

void HighDefinitionShadowFeature::Create() {
    // Receivers read the map only in frames that draw it: off at every frame's start, on again by the pass.
    m_frameKeywords.Own({kReceiverKeyword});
}

// Setting size to 0 matters as much as the release: it can match no texture size, so the next
// enabled AddRenderPasses allocates again.
void HighDefinitionShadowFeature::ReleaseMap() {
    RenderTexture::ReleaseTemporary(targetRT);
    targetRT.reset();
    size = 0;
}

void HighDefinitionShadowFeature::AllocateMap() {
    ReleaseMap();
    const int side = static_cast<int>(settings.textureSize);
    targetRT = RenderTexture::GetTemporary(side, side, 16, RenderTextureFormat::Shadowmap);
    targetRT->SetFilterMode(FilterMode::Bilinear);
    targetRT->SetName(kShadowMap);
    // The global has to be published again for each new texture, or shaders would keep pointing at
    // the one just released.
    ShaderGlobals::SetTexture(PropertyId(kShadowMap), targetRT);
    size = side;
}

// Runs once per camera. The receiver keyword is switched off before the checks for the main camera
// and on again only after the pass is enqueued, so an early return in between leaves receivers
// off.
void HighDefinitionShadowFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) {
    if (!settings.EnableHDShadow) {
        ShaderGlobals::DisableKeyword(kReceiverKeyword);
        ReleaseMap();
        return;
    }
    // Comes before the camera test, so whichever camera is rendered first after a size change
    // remakes the map.
    if (size != static_cast<int>(settings.textureSize))
        AllocateMap();
    // Other cameras leave the keyword as the frame's main camera set it (the frame start switched it off).
    if (!IsMainCamera(renderingData.cameraData))
        return;
    ShaderGlobals::DisableKeyword(kReceiverKeyword);
    if (!HighDefinitionLight::_instance())
        return;
    if (!m_SelfShadowPass)
        m_SelfShadowPass = std::make_shared<HighDefinitionShadowPass>(RenderPassEvent::BeforeRenderingOpaques);
    // Null means no caster has been enabled yet; an empty list, left when the last one is
    // disabled, passes.
    if (!HighDefinitionShadow::childs_renderer())
        return;
    m_SelfShadowPass->SetUp(&settings, true, targetRT);
    // A marker on an object without a light draws nothing: no pass, and receivers stay off.
    if (!m_SelfShadowPass->light())
        return;
    renderer.EnqueuePass(m_SelfShadowPass);
    ShaderGlobals::EnableKeyword(kReceiverKeyword);
}

void HighDefinitionShadowFeature::DestroyRes() {
    ReleaseMap();
    ShaderGlobals::DisableKeyword(kReceiverKeyword);
}

void HighDefinitionShadowFeature::SetActive(bool active) {
    ScriptableRendererFeature::SetActive(active);
    ReleaseMap();
    if (active)
        AllocateMap();
}

void DebugShadow::Update() {
    const float t = static_cast<float>(Time::TimeSinceStart());
    // Triangle wave between 0 and 1.5 with a 15 second period: t = 0 gives 0, t = 3.75 gives 0.75,
    // t = 7.5 gives the peak of 1.5 and t = 15 is back at 0.
    const float y = 1.5f - std::fabs(std::fmod(0.2f * t, 3.0f) - 1.5f);
    if (auto transform = GetTransform())
        transform->SetPosition({0, y, 0});
}

} // namespace Elvora
