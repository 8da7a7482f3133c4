// The grass component's window of patch entities around the viewer, its properties, shader globals and life.
#include <cmath>
#include <limits>

#include "foliage-camera/TempCameraManager.h"
#include "foliage/InstancedTick.h"
#include "foliage/grass/FoliageData.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/FoliageMagicManager.h"
#include "foliage/render/BatchBase.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/FrustumDetector.h"
#include "foliage/runtime/GlobalDefine.h"
#include "foliage/runtime/ThreadWorker.h"
#include "platform/engine/Application.h"
#include "platform/engine/Guid.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/ShaderGlobals.h"

namespace Foliage {

namespace {
// A vector change smaller than this (squared) leaves a property as it was.
constexpr float kUnchanged = 9.9999994e-11f;
// Compares squared length, so no square root is needed: a move of 0.00002 on one axis gives 4e-10
// and counts, while 0.000005 gives 2.5e-11 and does not.
bool Changed(Platform::Vector3 a, Platform::Vector3 b) {
    const Platform::Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z >= kUnchanged;
}
bool Changed(Platform::Vector2 a, Platform::Vector2 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy >= kUnchanged;
}
// Exact comparison for the integer and enum properties; the vector overloads above are not
// templates and win for vectors.
template <typename T> bool Changed(T a, T b) {
    return a != b;
}
// Stores `value` and answers whether it changed the property.
template <typename T> bool Store(T& field, T value) {
    // The comparison must come before the assignment. The field takes the new value even when the
    // answer is false, so a tiny change is kept but has no side effects.
    const bool changed = Changed(value, field);
    field = value;
    return changed;
}
std::unique_ptr<PatchEntity> TakeEntity() {
    return DataStructPool<PatchEntity>::Instance().Allocation();
}
// Takes ownership; callers run Disappear on the entity first, so it lets go of what it shows
// before it waits in the pool.
void GiveBack(std::unique_ptr<PatchEntity> entity) {
    DataStructPool<PatchEntity>::Instance().Recycle(std::move(entity));
}
} // namespace

// The job exists from construction, so ReleaseJob can use it on a component that was never
// enabled.
FoliageMagic::FoliageMagic() : m_ThreadJob(std::make_shared<ThreadJob>()) {}

// The job goes first: once ReleaseJob returns, no worker run can reach the entities handed back
// next.
FoliageMagic::~FoliageMagic() {
    ReleaseJob();
    ClearVisibleList();
}

void FoliageMagic::ReleaseJob() {
    // A removed loop job is re-armed by the worker's next completion pass: as a normal job it leaves the queue
    // after that cycle instead. Its calculation finds no owner from here on, and a run in progress ends first.
    ThreadWorkerManager::RemoveJob(m_ThreadJob);
    m_ThreadJob->m_TickType = TickType::normal;
    // There is no owner block until the first enable in play mode. The job's calculation holds
    // this same lock for its whole run, so taking it waits for a run in progress. That run also
    // takes m_VisibleListLock, so a caller must not hold that one here or the two threads would
    // block each other.
    if (m_JobOwner) {
        std::lock_guard lock(m_JobOwner->lock);
        m_JobOwner->owner = nullptr;
    }
}

std::string FoliageMagic::GetFoliageDataName() {
    if (m_GuidName.empty())
        m_GuidName = Platform::NewGuidText();
    return DataFormat::kFilePrefix + m_GuidName + DataFormat::kFileSuffix;
}

// ---- properties ----

void FoliageMagic::SetLODDistance(Platform::Vector3 value) {
    if (!Changed(value, m_LODDistance)) {
        m_LODDistance = value;
        return;
    }
    // The worker rebuilds and culls the visible list under this lock; the setter changes both.
    std::lock_guard lock(m_VisibleListLock);
    // Only z, the view distance, sets how many patches the window has; x and y merely move level
    // borders inside it.
    const bool viewChanged = value.z != m_LODDistance.z;
    m_LODDistance = value;
    if (viewChanged) {
        // Matches the window side of UpdateVisibleList, capped at the area. With a width of 500,
        // 32 patches and z = 80, a patch is 15.625 wide, 80 / 15.625 = 5.12 rounds up to 6, and n
        // = 6 * 2 + 2 = 14, so up to 196 entities.
        const auto n = static_cast<std::size_t>(
            std::min(static_cast<std::int32_t>(std::ceil(value.z / PatchSize())) * 2 + 2, m_PatchCount));
        // Blank entities only warm the pool: the next rebuild gives them back.
        while (m_VisibleList.size() < n * n) {
            auto entity = TakeEntity();
            entity->m_PatchX = entity->m_PatchY = -1;
            m_VisibleList.push_back(std::move(entity));
        }
        // Forced, because the viewer's patch has usually not changed. In asynchronous play this
        // only raises m_PatchListDirty; otherwise the rebuild runs here and takes the held
        // recursive lock again.
        UpdatePatch(true);
    }
    SetLODParam();
    ReCalculatePatchLOD(false);
    DirtyVisible(true);
}

void FoliageMagic::SetLODPercentage(Platform::Vector3 value) {
    // The percentages also choose each instance's band (GetLOD), so besides the shader values the
    // entities' instance data has to be rebuilt.
    if (!Store(m_LODPercentage, value))
        return;
    SetLODParam();
    std::lock_guard lock(m_VisibleListLock);
    DirtyVisible(true);
}

void FoliageMagic::SetLODBlend(Platform::Vector3 value) {
    // Of the code here, only the shader globals depend on the blend widths, so no entity is made
    // dirty.
    if (Store(m_LODBlend, value))
        SetLODParam();
}

void FoliageMagic::SetPatchSamples(std::int32_t value) {
    if (Store(m_PatchSamples, value))
        OnBaseInfoChange();
}

void FoliageMagic::SetFoliageSize(Platform::Vector3 value) {
    if (Store(m_FoliageSize, value))
        OnBaseInfoChange();
}

void FoliageMagic::SetResolution(std::int32_t value) {
    // Goes through OnBaseInfoChange, which derives m_PatchCount again; the two-argument overload
    // sets the counts directly and rebuilds nothing.
    if (Store(m_Resolution, value))
        OnBaseInfoChange();
}

void FoliageMagic::SetFoliageOffset(Platform::Vector2 value) {
    if (Store(m_FoliageOffset, value))
        OnBaseInfoChange();
}

void FoliageMagic::SetWorldOffset(Platform::Vector2 value) {
    // Patches are placed by m_FoliageOffset, so a new world offset needs no rebuild, just the
    // shader global.
    if (Store(m_WorldOffset, value))
        SetWorldInfo();
}

void FoliageMagic::SetRenderMode(RenderMode value) {
    // The new mode is stored before the prototypes refresh and the entities turn dirty, so both
    // steps see it.
    if (!Store(m_RenderMode, value))
        return;
    for (auto& prototype : m_Prototypes)
        if (prototype)
            prototype->Refresh();
    std::lock_guard lock(m_VisibleListLock);
    DirtyVisible(true);
}

void FoliageMagic::SetGrassLayer(std::int32_t value) {
    if (value == m_InstancedLayer)
        return;
    m_InstancedLayer = value;
    // Existing batches hold their own copy of the layer, so the new value is pushed into each
    // grass batch; batches of other types keep theirs.
    RenderSystem::Instance().GetRenderBatch([value](BatchBase& batch) {
        if (GlobalDefine::IsGrassType(batch.m_Type))
            batch.m_InstancedLayer = value;
    });
}

void FoliageMagic::DirtyVisible(bool bRebuildData) {
    for (auto& entity : m_VisibleList)
        entity->SetDirty(bRebuildData);
}

void FoliageMagic::SetLODParam() {
    const Platform::Vector3 d = m_LODDistance;
    // The shader gets strictly rising distances at least 1 apart: (10, 10, 5) is published as 10,
    // 11, 12. m_LODDistance itself stays as set, and ReCalculatePatchLOD uses those raw values.
    const float y = std::max(d.y, d.x + 1), z = std::max(d.z, y + 1);
    Platform::ShaderGlobals::SetVector(GlobalDefine::_LODDistance, {d.x, y, z, 1});
    Platform::ShaderGlobals::SetVector(GlobalDefine::_LODPercent,
                                       {m_LODPercentage.x, m_LODPercentage.y, m_LODPercentage.z, 1});
    // Published as reciprocals, so a blend width of 5 arrives as 0.2.
    Platform::ShaderGlobals::SetVector(GlobalDefine::_LODBlend,
                                       {1 / m_LODBlend.x, 1 / m_LODBlend.y, 1 / m_LODBlend.z, 1});
    Platform::ShaderGlobals::SetFloat(GlobalDefine::_PatchSize, PatchSize());
}

void FoliageMagic::SetWorldInfo() {
    // A streamed block publishes the corner of the whole world instead of its own, so all its
    // blocks can share one global value.
    const Platform::Vector2 o = m_BigWorld ? m_WorldOffset : m_FoliageOffset;
    Platform::ShaderGlobals::SetVector(GlobalDefine::_BigWorldInfo, {m_FoliageSize.x, m_FoliageSize.y, o.x, o.y});
}

// ---- the window ----

void FoliageMagic::UpdatePatch(bool bForce) {
    // The last known origin stands in when there is no culling camera or it has no transform.
    Platform::Vector3 viewer = OriginPoint();
    if (auto camera = TempCameraManager::m_Instance->GetCullingCamera())
        if (auto transform = camera->GetTransform())
            viewer = transform->GetPosition();
    // With offset 0, width 500 and 32 patches, x = 100 gives 6.4 and so column 6. Truncation goes
    // towards zero, so x = -10 (-0.64) still gives column 0. The result is not clamped: a viewer
    // outside the area may get a negative or too large index, and UpdateVisibleList clips the
    // window.
    const auto px = static_cast<std::int32_t>(
        std::trunc((viewer.x - m_FoliageOffset.x) / m_FoliageSize.x * static_cast<float>(m_PatchCount)));
    const auto pz = static_cast<std::int32_t>(
        std::trunc((viewer.z - m_FoliageOffset.y) / m_FoliageSize.z * static_cast<float>(m_PatchCount)));
    {
        // The worker reads the origin through OriginPoint, so the three floats change together
        // under the lock.
        std::lock_guard lock(m_OriginLock);
        m_OriginPoint = viewer;
    }
    // Outside play no job is queued, so the data file's step for the viewer is made here; in
    // asynchronous play UpdateVisiblePatchAsync makes it.
    if (!IsPlaying.load() && m_IsPrefab && m_FoliageData)
        m_FoliageData->Update(*this, viewer.x, viewer.z);
    {
        std::lock_guard lock(m_OriginLock);
        // The window depends on the viewer's patch, not the exact position: moving from x = 100 to
        // x = 109 stays in column 6 in the example above and rebuilds nothing.
        if (px == m_LastPatchX && pz == m_LastPatchZ && !bForce)
            return;
        m_LastPatchX = px;
        m_LastPatchZ = pz;
    }
    // The patch is stored before the flag is raised, so the worker finds the new centre. Several
    // requests before its next pass merge into one rebuild around the latest patch.
    if (IsPlaying.load() && FoliageMagicManager::Instance().AsyncProcess())
        m_PatchListDirty.store(true);
    else
        UpdateVisibleList();
}

// Builds a grid of the patch indices wanted around the viewer, lets each entity that is still
// wanted tick off its cell, gives the others back, and creates entities for the cells left.
// Entities that stay in the window thus keep their state.
void FoliageMagic::UpdateVisibleList() {
    std::lock_guard lock(m_VisibleListLock);
    // Also keeps the division and remainder by m_PatchCount further down from dividing by zero.
    if (m_PatchCount < 1)
        return;
    const float patchSize = PatchSize();
    // With a view distance of 80 and patches 15.625 wide, k = 6 + 1 = 7 and the grid is 14 x 14.
    const auto k = static_cast<std::int64_t>(std::ceil(m_LODDistance.z / patchSize)) + 1;
    const std::int64_t n = 2 * k;
    // Reallocated only for a new side length; otherwise the old contents are harmless, as the loop
    // below writes every cell.
    if (m_NewestSide != n) {
        m_NewestArray.assign(static_cast<std::size_t>(n * n), -1);
        m_NewestSide = static_cast<std::int32_t>(n);
    }
    std::int64_t lastX, lastZ;
    {
        std::lock_guard origin(m_OriginLock);
        lastX = m_LastPatchX;
        lastZ = m_LastPatchZ;
    }
    const std::int64_t PC = m_PatchCount;
    // The upper end is exclusive: for lastX = 10 and k = 7 the columns are 3 to 16. For lastX = 2
    // they are 0 to 8, and the remaining grid columns hold -1. The sums are 64-bit because
    // ResetActive sets the last patch to the largest int32, where adding k would overflow.
    const std::int64_t x0 = std::max<std::int64_t>(lastX - k, 0), x1 = std::min<std::int64_t>(lastX + k, PC);
    const std::int64_t z0 = std::max<std::int64_t>(lastZ - k, 0), z1 = std::min<std::int64_t>(lastZ + k, PC);
    for (std::int64_t gz = 0; gz < n; ++gz)
        for (std::int64_t gx = 0; gx < n; ++gx) {
            const std::int64_t x = x0 + gx, z = z0 + gz;
            m_NewestArray[static_cast<std::size_t>(gx + gz * n)] =
                x < x1 && z < z1 ? static_cast<std::int32_t>(x + z * PC) : -1;
        }
    // Runs from the back, so the last entity, moved into a freed slot, has already been checked
    // and is not skipped.
    for (std::size_t i = m_VisibleList.size(); i-- > 0;) {
        PatchEntity& entity = *m_VisibleList[i];
        const std::int64_t gx = entity.m_PatchX - x0, gz = entity.m_PatchY - z0;
        const bool inside = gx >= 0 && gx < n && gz >= 0 && gz < n;
        // An entity outside the grid binds to cell 0 just to have a valid reference; the test on
        // `inside` comes before the cell's value counts.
        std::int32_t& cell = m_NewestArray[static_cast<std::size_t>(inside ? gx + gz * n : 0)];
        if (entity.IsBlank() || !inside || cell == -1) {
            entity.Disappear();
            GiveBack(std::move(m_VisibleList[i]));
            m_VisibleList[i] = std::move(m_VisibleList.back());
            m_VisibleList.pop_back();
        } else {
            // Ticks the cell off. A second entity for the same patch would then find -1 and go
            // back to the pool, so a patch has one entity at most.
            cell = -1;
        }
    }
    const float patchSizeZ = PatchSizeZ();
    for (std::int64_t gz = 0; gz < n; ++gz)
        for (std::int64_t gx = 0; gx < n; ++gx) {
            const std::int32_t patch = m_NewestArray[static_cast<std::size_t>(gx + gz * n)];
            if (patch < 0)
                continue;
            // Reverses x + z * PC: with 32 patches a side, index 103 is column 7, row 3.
            const std::int32_t column = patch % m_PatchCount, row = patch / m_PatchCount;
            auto entity = TakeEntity();
            // The position is the patch centre, hence the 0.5: column 7 lies at offset + 15.625 *
            // 7.5. Height 0 and thickness 1 are only a starting box for CalcPatchBounds.
            entity->Init(column, row,
                         {m_FoliageOffset.x + patchSize * (static_cast<float>(column) + 0.5f), 0,
                          m_FoliageOffset.y + patchSizeZ * (static_cast<float>(row) + 0.5f)},
                         {patchSize, 1, patchSizeZ}, this);
            CalcPatchBounds(*entity);
            m_VisibleList.push_back(std::move(entity));
        }
    // Forced, so entities not marked visible, new ones among them, get a level too.
    ReCalculatePatchLOD(true);
}

void FoliageMagic::ReCalculatePatchLOD(bool bForce) {
    std::lock_guard lock(m_VisibleListLock);
    std::int64_t lastX, lastZ;
    {
        std::lock_guard origin(m_OriginLock);
        lastX = m_LastPatchX;
        lastZ = m_LastPatchZ;
    }
    const float patchSize = PatchSize();
    for (auto& entity : m_VisibleList) {
        if (entity->IsBlank() || (!bForce && !entity->m_IsVisible))
            continue;
        // Subtracting 1 makes the viewer's own patch and its direct neighbours count as distance
        // 0. 64-bit for the same reason as in UpdateVisibleList.
        const auto nx = static_cast<float>(std::max<std::int64_t>(std::llabs(entity->m_PatchX - lastX) - 1, 0));
        const auto nz = static_cast<float>(std::max<std::int64_t>(std::llabs(entity->m_PatchY - lastZ) - 1, 0));
        const float cx = patchSize * nx, cz = patchSize * nz;
        const float d2 = cx * cx + cz * cz;
        // With distances 10 and 30 and patches 15.625 wide, a patch 1 column away is level 0, one
        // 2 columns away (15.625) level 1, and one 3 columns away (31.25) level 2. Squares are
        // compared to avoid a root.
        const std::uint8_t level = d2 < m_LODDistance.x * m_LODDistance.x   ? 0
                                   : d2 < m_LODDistance.y * m_LODDistance.y ? 1
                                                                            : 2;
        // Only a real change of level makes the entity dirty, and without asking for its data to
        // be rebuilt.
        if (level != entity->m_LODLevel) {
            entity->m_LODLevel = level;
            entity->SetDirty(false);
        }
    }
}

void FoliageMagic::CalcPatchBounds(PatchEntity& entity) {
    // Taken inside m_VisibleListLock when called from a rebuild, the same order as in OnDisable.
    // This mutex is not recursive, so nothing called below may take it again.
    std::lock_guard lock(m_PatchesLock);
    const FoliagePatch* patch = PatchAt(entity.m_PatchX, entity.m_PatchY);
    const FoliagePrototype* chosen = nullptr;
    Platform::Vector3 e{0, 0, 0};
    if (patch)
        for (const std::uint8_t layer : patch->layerIndices) {
            const FoliagePrototype* prototype = GetPrototype(layer);
            if (!prototype)
                continue;
            // Extents grow per axis, so the box fits every layer: (1, 1, 1) followed by (0.5, 2,
            // 0.5) gives (1, 2, 1). The last prototype that enlarged it, here the second, becomes
            // `chosen` and supplies the tier for the heights.
            const Platform::Vector3 grown{std::max(e.x, prototype->extents.x), std::max(e.y, prototype->extents.y),
                                          std::max(e.z, prototype->extents.z)};
            const Platform::Vector3 d = grown - e;
            if (d.x * d.x + d.y * d.y + d.z * d.z > 1e-10f)
                chosen = prototype;
            e = grown;
        }
    const auto PC = static_cast<float>(m_PatchCount), R = static_cast<float>(m_Resolution);
    if (chosen) {
        Platform::Vector3 lo = entity.m_Min, hi = entity.m_Max;
        // Samples every third cell to save height lookups: 16 cells give 0, 3, 6, 9, 12 and 15, so
        // 36 samples a patch.
        for (std::int32_t r = 0; r < m_PatchSamples; r += 3)
            for (std::int32_t c = 0; c < m_PatchSamples; c += 3) {
                // Normalised to the area: patch 3, cell 6 with 32 patches and resolution 512 gives
                // 0.09375 + 0.01171875 = 0.10546875.
                const float u = static_cast<float>(entity.m_PatchX) / PC + static_cast<float>(c) / R;
                const float w = static_cast<float>(entity.m_PatchY) / PC + static_cast<float>(r) / R;
                const float h = GetInterpolatedHeight(chosen->m_Tier, u, w);
                const float x = m_FoliageOffset.x + m_FoliageSize.x * u, z = m_FoliageOffset.y + m_FoliageSize.z * w;
                lo = {std::min(lo.x, x - e.x), std::min(lo.y, h), std::min(lo.z, z - e.z)};
                // The extents act as half sizes of a plant standing on the ground: e.x and e.z
                // reach to either side, but the top is the full 2 * e.y above h. With h = 20 and
                // e.y = 0.75 the top is 21.5.
                hi = {std::max(hi.x, x + e.x), std::max(hi.y, h + 2 * e.y), std::max(hi.z, z + e.z)};
            }
        entity.AmendBounds(chosen->m_Tier, lo, hi);
        return;
    }
    // Without a prototype to size the box (no patch yet, no layers, or only zero extents), the
    // ground heights at the box's four corners are used, for every tier.
    const float u0 = (entity.m_Min.x - m_FoliageOffset.x) / m_FoliageSize.x;
    const float u1 = (entity.m_Max.x - m_FoliageOffset.x) / m_FoliageSize.x;
    const float w0 = (entity.m_Min.z - m_FoliageOffset.y) / m_FoliageSize.z;
    const float w1 = (entity.m_Max.z - m_FoliageOffset.y) / m_FoliageSize.z;
    for (std::int32_t t = 0; t < m_TierNum; ++t)
        for (const auto& [u, w] : {std::pair{u0, w0}, std::pair{u1, w0}, std::pair{u0, w1}, std::pair{u1, w1}})
            entity.AmendBounds(t, GetHeight(t, u, w));
}

void FoliageMagic::CullingVisiblePatch() {
    std::lock_guard lock(m_VisibleListLock);
    // One copy for the whole pass, so every entity is measured from the same point even if the
    // main thread moves the origin meanwhile.
    const Platform::Vector3 origin = OriginPoint();
    for (auto& entity : m_VisibleList)
        entity->UpdateImpl(origin, m_LODDistance.z);
}

void FoliageMagic::UpdateDirty() {
    std::lock_guard lock(m_VisibleListLock);
    // Read once, so all entities in this pass take the same path.
    const bool async = FoliageMagicManager::Instance().AsyncProcess();
    for (auto& entity : m_VisibleList)
        if (async)
            entity->UpdateDirty();
        else
            entity->UpdateDirtyForce();
}

std::vector<FoliageMagic::WindowEntry> FoliageMagic::VisibleWindow() {
    std::lock_guard lock(m_VisibleListLock);
    std::vector<WindowEntry> out;
    for (auto& entity : m_VisibleList)
        if (!entity->IsBlank())
            out.push_back({entity->m_PatchX, entity->m_PatchY, entity->m_LODLevel});
    return out;
}

void FoliageMagic::ClearVisibleList() {
    std::lock_guard lock(m_VisibleListLock);
    for (auto& entity : m_VisibleList) {
        entity->Disappear();
        // Leaves a null pointer in the list; the lock is held until the list is cleared, so no
        // other thread meets it.
        GiveBack(std::move(entity));
    }
    m_VisibleList.clear();
}

void FoliageMagic::OnBaseInfoChange() {
    // Integer division: 512 / 16 gives 32, while 500 / 16 gives 31. Zero samples give no patches,
    // and UpdateVisibleList then leaves the list alone.
    m_PatchCount = m_PatchSamples > 0 ? m_Resolution / m_PatchSamples : 0;
    ClearVisibleList();
    RecycleAllPatches();
    InitFoliagePatch();
    if (m_IsPrefab) {
        for (auto& prototype : m_Prototypes)
            if (prototype)
                prototype->Refresh();
    } else if (m_Gens) {
        // Generated layers depend on the cell layout, so old results are dropped and the graph is
        // calculated anew; prefab data needs only its prototypes refreshed.
        ClearResults(GetGenerator());
        Platform::StartRoutine(*this, StartGenerate(nullptr));
    }
    std::lock_guard lock(m_OriginLock);
    // No patch has index -1, so the next UpdatePatch with the viewer inside the area rebuilds the
    // window emptied above.
    m_LastPatchX = m_LastPatchZ = -1;
}

// ---- generated mode ----

void FoliageMagic::CreateGeneratorsAsset() {
    if (!m_Gens && GeneratorsAsset::Factory)
        m_Gens = GeneratorsAsset::Factory();
    if (!m_Gens)
        return;
    // Each part is created only where it is lacking, so a graph that already has a generator or a
    // layout keeps it.
    if (!m_Gens->GetGrassGenerator())
        m_Gens->AddGrassGenerator({300, 250});
    if (!m_Gens->HasLayout())
        m_Gens->CreateLayout();
}

void FoliageMagic::Generate(GrassGenerator* gen) {
    Platform::StartRoutine(*this, StartGenerate(gen));
}

// The coroutine keeps only the raw pointer, so `gen` must outlive the step. A null `gen` is passed
// on to Calculate as it is.
Platform::Routine FoliageMagic::StartGenerate(GrassGenerator* gen) {
    if (m_Gens)
        m_Gens->Calculate(*this, gen);
    co_yield nullptr;
}

// The buffer comes as a shared pointer by value, so the coroutine's own copy keeps it alive until
// the step has run.
Platform::Routine FoliageMagic::Async2Generator(std::int32_t xBase, std::int32_t yBase, std::int32_t totalWidth,
                                                std::int32_t totalHeight, std::int32_t detailIndex,
                                                std::shared_ptr<std::vector<float>> buffer) {
    if (buffer)
        if (GrassGenerator* gen = GetGenerator())
            gen->SetBaseData(xBase, yBase, totalWidth, totalHeight, detailIndex, *buffer);
    co_yield nullptr;
}

// ---- the worker job ----

void FoliageMagic::UpdateVisiblePatchAsync() {
    if (!GlobalDebug::Foliage_Enable() || !IsAvtive() || !FoliageMagicManager::Instance().AsyncProcess())
        return;
    // One pass at a time against the main thread's setters and disable step.
    std::lock_guard lock(m_VisibleListLock);
    // Checked again because OnApplicationQuit clears the flags without this lock, possibly while
    // this thread was waiting for it.
    if (!IsAvtive())
        return;
    const Platform::Vector3 origin = OriginPoint();
    if (m_IsPrefab && m_FoliageData)
        m_FoliageData->Update(*this, origin.x, origin.z);
    // The flag is cleared before the rebuild, so a request raised while it runs is kept for the
    // next pass.
    if (m_PatchListDirty.exchange(false))
        UpdateVisibleList();
    CullingVisiblePatch();
    UpdateDirty();
}

// Rebuilds whether or not m_PatchListDirty is set, and leaves that flag as it is.
void FoliageMagic::UpdatePatchVisibleListAsync() {
    if (IsAvtive())
        UpdateVisibleList();
}

// ---- life ----

void FoliageMagic::RefreshStates() {
    // Copied into atomics so the worker can test the state without asking the engine.
    IsEditor.store(Platform::Application::IsEditor());
    IsPlaying.store(Platform::Application::IsPlaying());
}

void FoliageMagic::Initialize() {
    if (!m_FoliageData)
        m_FoliageData = std::make_shared<FoliageData>();
    if (m_IsPrefab)
        m_FoliageData->OpenDataFile(*this);
    OnBaseInfoChange();
}

void FoliageMagic::OnEnable() {
    m_DataGranularity = 128;
    FoliageMagicManager::Instance().AddFoliageMagic(this);
    if (!Platform::SystemInfo::SupportsInstancing())
        m_RenderMode = RenderMode::CombinedMesh;
    m_IsMultiCpu = Platform::SystemInfo::ProcessorCount() > 1;
    RefreshStates();
    m_IsActive.store(true);
    Initialize();
    // Must follow Initialize: it publishes the patch size, which depends on the m_PatchCount
    // derived there.
    SetLODParam();
    SetWorldInfo();
    InstancedTick::Init();
    if (IsPlaying.load()) {
        // A fresh job each time: the one of an earlier enable may still be leaving the worker's queue.
        m_ThreadJob = std::make_shared<ThreadJob>();
        m_JobOwner = std::make_shared<JobOwner>();
        m_JobOwner->owner = this;
        // Captures the shared owner block rather than `this`, so a job still queued after the
        // component is gone finds a null owner and does nothing.
        m_ThreadJob->Calculate = [owner = m_JobOwner](const std::shared_ptr<void>&) {
            std::lock_guard lock(owner->lock);
            if (owner->owner)
                owner->owner->UpdateVisiblePatchAsync();
        };
        // Type and calculation are set before the job is added, since the worker may pick it up at
        // once.
        m_ThreadJob->m_TickType = TickType::loop;
        ThreadWorkerManager::AddThreadJob(m_ThreadJob);
    }
}

void FoliageMagic::OnDisable() {
    // Must come before m_VisibleListLock is taken: a run in progress may need that lock to finish,
    // and ReleaseJob waits for the run.
    ReleaseJob();
    FoliageMagicManager::Instance().RemoveFoliageMagic(this);
    RefreshStates();
    std::lock_guard lock(m_VisibleListLock);
    m_IsActive.store(false);
    RecycleAllPatches();
    ClearVisibleList();
    // Comes after RecycleAllPatches because a patch may still be reading its counts from a block
    // the data object holds.
    if (m_FoliageData)
        m_FoliageData->Destory(*this);
}

void FoliageMagic::OnDestroy() {
    FoliageMagicManager::Instance().RemoveFoliageMagic(this);
    // Precedes the disposal below, as a worker run reads the prototypes when it computes bounds. A
    // second call after OnDisable is harmless: the owner is already null.
    ReleaseJob();
    for (auto& prototype : m_Prototypes)
        if (prototype)
            prototype->Dispose();
    m_Prototypes.clear();
    if (m_FoliageData)
        m_FoliageData->Destory(*this);
}

void FoliageMagic::LateUpdate() {
    if (!GlobalDebug::Foliage_Enable())
        return;
    UpdatePatch(false);
    // In asynchronous play outside the editor the worker does this part. In the editor both may do
    // it, and m_VisibleListLock keeps each step of the two apart.
    if (IsEditor.load() || !IsPlaying.load() || !FoliageMagicManager::Instance().AsyncProcess()) {
        FrustumDetector::Instance().UpdateFrustumPlanes();
        CullingVisiblePatch();
        UpdateDirty();
    }
}

void FoliageMagic::OnApplicationQuit() {
    // Only the flags change: the worker's later passes end at IsAvtive, and nothing is freed here.
    IsPlaying.store(false);
    m_IsActive.store(false);
}

void FoliageMagic::ResetActive() {
    if (auto object = GetSceneObject()) {
        object->SetActive(false);
        object->SetActive(true);
    }
    std::lock_guard lock(m_OriginLock);
    // Overrides the -1 left by OnBaseInfoChange with an index no viewer patch normally has, so the
    // next UpdatePatch rebuilds even for a viewer just outside the area.
    m_LastPatchX = m_LastPatchZ = std::numeric_limits<std::int32_t>::max();
}

} // namespace Foliage
