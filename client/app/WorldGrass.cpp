/*
 * Reports the grass the streamed world builds around a walking viewer, and steers the next frame's
 * grass to that viewer. Note runs after a frame: it goes over the grass components under the
 * foliage root, compares them with the state kept from its previous call, prints the differences,
 * then stores the new state and moves its own camera. The counts of placed and removed blocks and
 * the peak of instances grow across calls until PrintSummary prints them. The camera is lent to
 * two shared singletons, which the destructor clears again.
 */
#include "client/app/WorldGrass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "client/app/ClientRun.h"
#include "foliage-camera/TempCameraManager.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/GrassRecords.h"
#include "foliage/render/RenderData.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/FrustumDetector.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "world/foliage-blocks/FoliageManager.h"

namespace Vorex::Client {

namespace {

constexpr float kViewerHeight = 2;

// The world's grass components: one on each block placed under the foliage root.
template <typename Visit> void ForEachBlockGrass(Visit&& visit) {
    // Without a root nothing is visited, so Note then finds an empty world and reports the blocks
    // it knew as removed.
    const auto& root = Elvora::FoliageManager::FoliageRoot();
    if (!root || !root->GetSceneObject())
        return;
    for (const auto& grass : root->GetSceneObject()->GetComponentsInChildren<Foliage::FoliageMagic>())
        visit(*grass);
}

} // namespace

void WorldGrass::RegisterRecords() {
    Foliage::GrassRecords::Register();
}

WorldGrass::WorldGrass() {
    RegisterRecords();
    m_Host = Platform::SceneObject::Create("world grass viewer");
    m_Viewer = m_Host->AddComponent<Platform::Camera>();
    m_Viewer->SetFieldOfView(60);
}

WorldGrass::~WorldGrass() {
    // Both singletons are cleared only while they still hold this viewer, so a camera set by
    // someone else stays. They let go before the host is destroyed, so neither is left with a
    // camera whose object is gone.
    auto& detector = Foliage::FrustumDetector::Instance();
    if (detector.m_Camera == m_Viewer)
        detector.m_Camera.reset();
    if (Foliage::TempCameraManager::m_Instance->m_GameCamera == m_Viewer)
        Foliage::TempCameraManager::m_Instance->m_GameCamera.reset();
    Platform::Object::DestroyImmediate(m_Host);
}

void WorldGrass::Note(const Platform::Vector3& viewer) {
    char at[64];
    std::snprintf(at, sizeof at, " at viewer (%.0f, %.0f)", viewer.x, viewer.z);
    Foliage::RenderSystem& system = Foliage::RenderSystem::Instance();
    std::map<std::pair<int, int>, Seen> now;
    long frameInstances = 0;
    ForEachBlockGrass([&](Foliage::FoliageMagic& grass) {
        // Blocks are keyed by world position, not by component: one streamed out and back in
        // between two calls counts as the same block.
        const std::pair<int, int> block{grass.m_World_X, grass.m_World_Z};
        // The patch the component's last viewer step put the viewer in.
        Seen seen;
        seen.px = grass.m_LastPatchX;
        seen.pz = grass.m_LastPatchZ;
        int shown = 0;
        seen.instances = 0;
        grass.ForEachVisible([&](Foliage::PatchEntity& entity) {
            if (entity.IsBlank() || !entity.m_IsVisible)
                return;
            ++shown;
            // Records without a render batch add nothing. The cast is unchecked, so a record that
            // has a batch must be a RenderDataIndirect.
            for (const auto& record : entity.RenderDataList())
                if (record->m_RenderBatch)
                    seen.instances += static_cast<const Foliage::RenderDataIndirect&>(*record).ValidNum();
        });
        frameInstances += seen.instances;
        const auto before = m_Seen.find(block);
        if (before == m_Seen.end())
            ++m_Placed;
        // A line for a new patch, or for grass appearing or going in it; a block placed but not yet stepped waits.
        const bool stepped = before != m_Seen.end() || shown > 0 || seen.instances > 0;
        // Only the step between none and some counts as a change of instances: in the same patch 0
        // to 350 prints a line, 350 to 400 does not.
        if (stepped && (before == m_Seen.end() || before->second.px != seen.px || before->second.pz != seen.pz ||
                        (before->second.instances > 0) != (seen.instances > 0)))
            PrintLine("grass: world block (" + std::to_string(block.first) + ", " + std::to_string(block.second) +
                      ") viewer in patch (" + std::to_string(seen.px) + ", " + std::to_string(seen.pz) + "), " +
                      std::to_string(shown) + " patches shown, " + std::to_string(seen.instances) +
                      " instances generated, " + std::to_string(system.BatchCount()) + " batches, " +
                      std::to_string(system.LastDrawCount()) + " indirect draws" + at);
        now[block] = seen;
    });
    for (const auto& [block, seen] : m_Seen)
        if (!now.contains(block)) {
            ++m_Removed;
            PrintLine("grass: world block (" + std::to_string(block.first) + ", " + std::to_string(block.second) +
                      ") removed" + at);
        }
    m_Seen = std::move(now);
    // The peak is of the sum over the blocks in one call, not of a single block.
    m_MaxInstances = std::max(m_MaxInstances, frameInstances);
    // The next frame's grass is built for the walker's place, whatever camera the other samples moved meanwhile.
    m_Viewer->GetTransform()->SetPosition({viewer.x, kViewerHeight, viewer.z});
    Foliage::TempCameraManager::m_Instance->SetGameViewCamera(m_Viewer);
    Foliage::FrustumDetector::Instance().m_Camera = m_Viewer;
}

void WorldGrass::PrintSummary() const {
    PrintLine("grass: world walk placed " + std::to_string(m_Placed) + " block components, removed " +
              std::to_string(m_Removed) + ", up to " + std::to_string(m_MaxInstances) + " instances in a frame");
}

} // namespace Vorex::Client
