#include "client/app/GrassSample.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "client/app/ClientRun.h"
#include "foliage-camera/TempCameraManager.h"
#include "foliage/grass/FoliageDataFormat.h"
#include "foliage/grass/FoliageLayer.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/FoliageMagicManager.h"
#include "foliage/render/RenderData.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/FrustumDetector.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace Vorex::Client {

namespace {

constexpr const char* kSystemName = "GrassSample";
constexpr int kCells = 256, kPatch = 16;

// One block of 256 x 256 cells: layer (x / 32 + z / 32) % 2, 1-4 objects a cell; a gentle slope of heights.
std::vector<std::uint8_t> SampleData() {
    Foliage::DataFormat::BasicsBlock basics;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x) {
            basics.heights.push_back(static_cast<std::int16_t>(x * 4 + z * 2));
            basics.lightmaps.push_back(0x60000000u);
            basics.shadowMasks.push_back(0x30000000u);
        }
    Foliage::DataFormat::DetailBlock detail;
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            detail.bitLayers.push_back(1u << ((x / 32 + z / 32) % 2));
            detail.dataOffsets.push_back(static_cast<std::uint32_t>(detail.counts.size()));
            detail.counts.push_back(static_cast<std::uint8_t>(1 + (x * 7 + z * 3) % 4));
            detail.scales.push_back(32768);
        }
    return Foliage::DataFormat::WriteFoliageData({basics}, {detail}, false);
}

std::shared_ptr<Foliage::FoliagePrototype> Prototype(const std::string& name) {
    auto model = Platform::SceneObject::Create(name);
    auto renderer = model->AddComponent<Platform::MeshRenderer>();
    renderer->SetSharedMaterial(std::make_shared<Platform::Material>("Grass", name));
    renderer->SetBounds({{0, 0, 0}, {0.3f, 0.6f, 0.3f}});
    auto mesh = std::make_shared<Platform::Mesh>(name);
    mesh->SetVertices({{0, 0, 0}, {0.3f, 0, 0}, {0.15f, 0.6f, 0}});
    mesh->SetTriangles({0, 1, 2});
    model->AddComponent<Platform::MeshFilter>()->SetSharedMesh(mesh);
    auto layer = std::make_shared<Foliage::FoliageLayer>();
    layer->m_Name = name;
    layer->m_Asset = model;
    layer->m_PerUnitNum = 4;
    return std::make_shared<Foliage::FoliagePrototype>(layer);
}

struct Sample {
    int systemId = 0;
    std::shared_ptr<Platform::Camera> viewer;
    std::shared_ptr<Foliage::FoliageMagic> grass;
    int lastX = -1, lastZ = -1;

    // After the foliage tick's draw: the viewer walks on, and a changed viewer patch is reported.
    void Frame() {
        const auto x = static_cast<float>(std::fmod(8.0 + 400.0 * Platform::Time::TimeSinceStart(), 240.0)) + 8;
        viewer->GetTransform()->SetPosition({x, 2, 100});
        // The client's other cameras come first in the camera service; the walk is this viewer's.
        Foliage::TempCameraManager::m_Instance->SetGameViewCamera(viewer);
        Foliage::FrustumDetector::Instance().m_Camera = viewer;
        const Platform::Vector3 origin = grass->OriginPoint();
        const int px = static_cast<int>(origin.x) / kPatch, pz = static_cast<int>(origin.z) / kPatch;
        if (px == lastX && pz == lastZ)
            return;
        lastX = px;
        lastZ = pz;
        int shown = 0;
        long instances = 0;
        grass->ForEachVisible([&](Foliage::PatchEntity& entity) {
            if (entity.IsBlank() || !entity.m_IsVisible)
                return;
            ++shown;
            for (const auto& record : entity.RenderDataList())
                if (record->m_RenderBatch)
                    instances += static_cast<const Foliage::RenderDataIndirect&>(*record).ValidNum();
        });
        Foliage::RenderSystem& system = Foliage::RenderSystem::Instance();
        PrintLine("grass: viewer in patch (" + std::to_string(px) + ", " + std::to_string(pz) + "), " +
                  std::to_string(shown) + " patches shown, " + std::to_string(instances) + " instances generated, " +
                  std::to_string(system.BatchCount()) + " batches, " + std::to_string(system.LastDrawCount()) +
                  " indirect draws");
    }
};

Sample* g_sample = nullptr;

} // namespace

void StartGrassSample() {
    if (g_sample)
        return;
    static Sample sample;
    g_sample = &sample;
    auto camera = Platform::SceneObject::Create("GrassViewer");
    sample.viewer = camera->AddComponent<Platform::Camera>();
    sample.viewer->GetTransform()->SetPosition({8, 2, 100});
    Foliage::TempCameraManager::m_Instance->SetGameViewCamera(sample.viewer);
    Foliage::FoliageMagicManager::Instance().SetAsyncProcess(false);

    auto object = Platform::SceneObject::Create("GrassSample");
    object->SetActive(false);
    sample.grass = object->AddComponent<Foliage::FoliageMagic>();
    sample.grass->m_IsPrefab = true;
    sample.grass->m_FileBytes = SampleData();
    sample.grass->m_Resolution = kCells;
    sample.grass->m_HeightmapResolution = kCells + 1;
    sample.grass->m_FoliageSize = {kCells, 50, kCells};
    sample.grass->m_LODDistance = {16, 40, 48};
    sample.grass->SetPrototypes({Prototype("clover"), Prototype("fescue")});
    object->SetActive(true);
    sample.systemId = Platform::PlayerLoop::InsertSystem(Platform::PlayerLoopPhase::PostLateUpdate, kSystemName,
                                                         [] { g_sample->Frame(); });
    Platform::Engine::quitting.Add([] { Platform::PlayerLoop::RemoveSystem(g_sample->systemId); });
}

} // namespace Vorex::Client
