/*
 * Decides when each cascade's cached shadow must be redrawn and computes the matrices for drawing
 * and for looking it up. ShadowObjectManager holds one object per cascade and passes the clock and
 * player position to each of them every update. An object regenerates when the player leaves its
 * safe sphere or when its interval has passed and the light has turned; it then stores both
 * matrices and pushes ReadyToRender. Passes read the matrices back by cascade index.
 */
#include "shadow-cache/ShadowObject.h"

#include <limits>

#include "platform/engine/SystemInfo.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderGlobals.h"
#include "shadow-cache/EventManager.h"
#include "shadow-cache/LightManager.h"
#include "shadow-cache/MatrixHelper.h"

namespace ShadowCache {
namespace {

using Platform::Matrix4x4;
using Platform::Vector3;

// Marker for "leave the radius unchanged", compared exactly, so it must be passed as this very
// value.
constexpr float kKeepRadius = -1;

// Stays squared to spare a square root; compare it only with squared radii.
float SqrDistance(Vector3 a, Vector3 b) {
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

bool IsOpenGLES() {
    return Platform::SystemInfo::GetGraphicsDeviceType() == Platform::GraphicsDeviceType::OpenGLES3;
}

} // namespace

// Only x is tested. A finite x plus infinity is infinity and passes; -infinity plus infinity is
// NaN, and NaN > 0 is false. This relies on IEEE arithmetic, so compiler options that assume
// finite maths would break it.
void CascadeSphereData::UpdateCenter(Vector3 center) {
    // -infinity and NaN in x mark "keep the centre".
    if (center.x + std::numeric_limits<float>::infinity() > 0)
        m_center = center;
}

void CascadeSphereData::UpdateRadius(float radius) {
    if (radius == kKeepRadius)
        return;
    m_radius = radius;
    const float safe = SAFE_RADIUS_RATIO * radius;
    m_safeSqrRadius = safe * safe;
    // The square of the rim's width, not a difference of squares. If the ratio were 0.75, a radius
    // of 16 would give a safe radius of 12, stored as 144, and a rim of 4, stored as 16.
    const float unsafe = radius - safe;
    m_unSafeSqrRadius = unsafe * unsafe;
}

bool ShadowTileManager::IsInSafeRange(Vector3 playerPos) const {
    // The border itself counts as inside, and height counts too, so a purely vertical move can
    // leave the range. Without a sphere the answer is false.
    return m_sphereData && SqrDistance(m_sphereData->Center(), playerPos) <= m_sphereData->SafeSqrRadius();
}

bool ShadowObject_Base::Init(const std::shared_ptr<ShadowInfo>& shadowInfo, Vector3 center) {
    // After a null record a new object has no tile manager either, so Update and RegenerateShadow
    // pass over it even when it is enabled.
    if (!shadowInfo)
        return false;
    m_shadowInfo = shadowInfo;
    if (!m_tileMgr)
        m_tileMgr = std::make_shared<ShadowTileManager>();
    m_tileMgr->UpdateSphere(center, shadowInfo->radius);
    return true;
}

void ShadowObject_Base::Update(float timeElapsed, Vector3 playerPos) {
    // Taken before the centre moves: afterwards the player sits at the centre, and a new test
    // would hide that the range was left.
    const bool inSafeRange = m_tileMgr && m_tileMgr->IsInSafeRange(playerPos);
    if (!inSafeRange && m_tileMgr && m_shadowInfo)
        m_tileMgr->UpdateCenter(playerPos); // disabled objects follow the player too
    if (!m_enabled)
        return;
    if (ConfigDataManager::Instance().Debug_GeneratePerFrame()) {
        if (m_tileMgr)
            RegenerateShadow(EReGenerateType::None, m_tileMgr->Center(), m_tileMgr->Radius());
        return;
    }
    if (!inSafeRange) {
        if (m_shadowInfo)
            RegenerateShadow(EReGenerateType::OutOfTile, playerPos, m_shadowInfo->radius);
        return;
    }
    if (!m_shadowInfo)
        return;
    // With a last time of 10 and an interval of 5, a clock of 12 returns here and 15 goes on. A
    // clock reset to 0 fails the first test and goes on as well.
    if (timeElapsed >= m_lastGenerateTime && timeElapsed - m_lastGenerateTime < m_shadowInfo->interval)
        return;
    m_lastGenerateTime = timeElapsed; // the interval passed, or the clock went back
    // The time above is stored even when the light has not turned, so a still sun costs one
    // comparison per interval and no redraw.
    if (MathHelper::Vector3Equal(m_forward, LightManager::Instance().ForwardDir()))
        return;
    RegenerateShadow(EReGenerateType::IntervalFinish, m_tileMgr->Center(), m_tileMgr->Radius());
}

void ShadowObject_Base::RegenerateShadow(EReGenerateType type) {
    if (m_tileMgr)
        RegenerateShadow(type, m_tileMgr->Center(), m_tileMgr->Radius());
}

void ShadowObject_Base::RegenerateShadow(EReGenerateType /*genType*/, Vector3 center, float radius) {
    // Remembered so that Update can tell whether the light has turned since this shadow was made.
    m_forward = LightManager::Instance().ForwardDir();
    Matrix4x4 vp = MatrixHelper::UpdateMatrixVP(m_tileType, m_forward, center, radius, false);
    if (IsOpenGLES())
        MatrixHelper::ReverseZ(vp);
    // Stored after the depth adjustment, and the lookup matrix is derived from the same result, so
    // drawing and lookup agree on depth.
    m_shadowCasterPassMatrixVP = vp;
    UpdateForwardPassMatrixVP(vp);
    EventManager::Instance().PushEvent(EEventType::ReadyToRender, static_cast<int>(m_tileType), 1);
}

void ShadowObject_Base::UpdateForwardPassMatrixVP(const Matrix4x4& matrix) {
    // Works on a copy, so the caster matrix keeps its own form. The flip precedes the remap
    // because negating y preserves a range of -1 to 1 but would turn 0 to 1 into -1 to 0.
    Matrix4x4 lookup = matrix;
    MatrixHelper::FlipPosY(lookup);
    if (IsOpenGLES())
        MatrixHelper::RemapZTo01(lookup);
    MatrixHelper::RemapXYTo01(lookup);
    m_forwardPassMatrixVP = lookup;
}

void ShadowObject_Base::OnTileIntervalFinished() {
    if (m_tileMgr && m_shadowInfo)
        RegenerateShadow(EReGenerateType::IntervalFinish, m_tileMgr->Center(), m_tileMgr->Radius());
}

// Moves the centre only; the matrices stay as they are until the next regeneration.
void ShadowObject_Base::OnPlayerOutOfTile(Vector3 playerPos) {
    if (m_tileMgr && m_shadowInfo)
        m_tileMgr->UpdateCenter(playerPos);
}

void ShadowObject_Base::UpdateRadius(float radius) {
    if (m_tileMgr && radius != kKeepRadius)
        m_tileMgr->UpdateRadius(radius);
}

void ShadowObject_Base::Release() {
    MemoryManager::Release_IRel(m_tileMgr);
    MemoryManager::Release(m_shadowInfo);
}

bool ShadowObjectManager::Init(int cascadeType, const std::vector<std::shared_ptr<ShadowInfo>>* shadowInfos,
                               Vector3 playerPos) {
    // Checked before the old objects are released, so a refused list leaves the current cascades
    // intact.
    if (!shadowInfos || shadowInfos->size() != ShadowConst::MAX_CASCADE_COUNT)
        return false;
    MemoryManager::ReleaseArray_IRel(m_shadowObjects);
    m_shadowObjects = std::make_shared<std::vector<std::shared_ptr<ShadowObject_Base>>>();
    for (int i = 0; i < ShadowConst::MAX_CASCADE_COUNT; ++i) {
        auto object = std::make_shared<ShadowObject_Base>(static_cast<ETerrainTileType>(i));
        // Objects are made for the disabled cascades too, which lets OnCascadeTypeChanged simply
        // switch them. A type of 4 enables 0 to 3.
        object->SetEnable(i < cascadeType);
        object->Init((*shadowInfos)[static_cast<std::size_t>(i)], playerPos);
        m_shadowObjects->push_back(std::move(object));
    }
    return true;
}

// The pointer is not owning and must not be kept: Init and OnDisable release the objects. Null
// means a bad index or no objects at present.
ShadowObject_Base* ShadowObjectManager::GetShadowObject(int index) const {
    if (!m_shadowObjects || index < 0 || static_cast<std::size_t>(index) >= m_shadowObjects->size())
        return nullptr;
    return (*m_shadowObjects)[static_cast<std::size_t>(index)].get();
}

Matrix4x4 ShadowObjectManager::GetShadowCasterPassMatrixVP(int index) const {
    const auto* object = GetShadowObject(index);
    // Identity stands in for a cascade that does not exist, so callers get a usable matrix without
    // a null check.
    return object ? object->ShadowCasterPassMatrixVP() : Matrix4x4::Identity();
}

Matrix4x4 ShadowObjectManager::GetForwardPassMatrixVP(int index) const {
    const auto* object = GetShadowObject(index);
    return object ? object->ForwardPassMatrixVP() : Matrix4x4::Identity();
}

bool ShadowObjectManager::IsShadowObjectEnable(int index) const {
    const auto* object = GetShadowObject(index);
    return object && object->Enable();
}

void ShadowObjectManager::RegenerateShadowmap(EReGenerateType type) {
    for (int i = 0; m_shadowObjects && i < static_cast<int>(m_shadowObjects->size()); ++i)
        RegenerateShadowmap(i, type);
}

void ShadowObjectManager::RegenerateShadowmap(int index, EReGenerateType type) {
    if (auto* object = GetShadowObject(index); object && object->Enable())
        object->RegenerateShadow(type);
}

void ShadowObjectManager::Update(float timeElapsed, Vector3 playerPos) {
    static const int playerPosId = Platform::Shader::PropertyToID(kPlayerPosProperty); // looked up once, not per frame
    // Published before the check below, so shaders get the player position even while there are no
    // cascade objects.
    Platform::ShaderGlobals::SetVector(playerPosId, {playerPos.x, playerPos.y, playerPos.z, 0});
    if (!m_shadowObjects)
        return;
    for (auto& object : *m_shadowObjects)
        if (object)
            object->Update(timeElapsed, playerPos);
}

// Only flips the switches and redraws nothing. A newly enabled cascade already has a recent
// centre, because disabled objects are moved along in Update.
void ShadowObjectManager::OnCascadeTypeChanged(int cascadeType) {
    for (int i = 0; m_shadowObjects && i < static_cast<int>(m_shadowObjects->size()); ++i)
        if (auto& object = (*m_shadowObjects)[static_cast<std::size_t>(i)])
            object->SetEnable(i < cascadeType);
}

void ShadowObjectManager::OnDisable() {
    Singleton::OnDisable();
    MemoryManager::ReleaseArray_IRel(m_shadowObjects);
}

} // namespace ShadowCache
