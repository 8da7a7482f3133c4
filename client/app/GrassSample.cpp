/*
 * Loads the grass data and layer records first, and only when all of them are read builds a viewer
 * camera and a grass component from them. The component is configured while its object is inactive
 * and goes live in one step at the end. From then on a PostLateUpdate callback moves the viewer
 * each frame and prints a line when the component's origin enters another patch. The quit handler
 * removes that callback before it drops the references the callback uses.
 */
#include "client/app/GrassSample.h"

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/ClientRun.h"
#include "foliage-camera/TempCameraManager.h"
#include "foliage/grass/FoliageLayer.h"
#include "foliage/grass/FoliageMagic.h"
#include "foliage/grass/FoliageMagicManager.h"
#include "foliage/render/RenderData.h"
#include "foliage/render/RenderSystem.h"
#include "foliage/runtime/FrustumDetector.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace Vorex::Client {

namespace {

constexpr const char* kSystemName = "GrassSample";
constexpr int kCells = 256, kPatch = 16;
// The sample content's grass (samples/grass/world.json, written by the content builder under "grass/").
constexpr const char* kFolder = "grass/";
constexpr const char* kDataFile = "foliagedata_5b0e7c3a9d2f4e61a8c4b7d90f13e256.bytes";
constexpr const char* kLayers[] = {"clover", "fescue"};

// The layer record from the package with a small stand-in model: the sample content carries no grass models.
std::shared_ptr<Foliage::FoliagePrototype> Prototype(const std::string& name) {
    const std::string file = std::string(kFolder) + name + ".json";
    const auto text = Vorex::Core::FileSystem::VFileSystem::ReadAllBytes(file);
    // Caught in StartGrassSample, where a missing record ends the start with a logged error.
    if (!text)
        throw Foliage::FoliageRecordError(file + ": not in the package");
    // The string view points into the bytes held by `text`, which stay alive throughout the parse.
    auto layer = std::make_shared<Foliage::FoliageLayer>(
        Foliage::LoadFoliageLayer(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), file));
    auto model = Platform::SceneObject::Create(layer->m_Name);
    auto renderer = model->AddComponent<Platform::MeshRenderer>();
    renderer->SetSharedMaterial(std::make_shared<Platform::Material>("Grass", layer->m_Name));
    renderer->SetBounds({{0, 0, 0}, {0.3f, 0.6f, 0.3f}});
    auto mesh = std::make_shared<Platform::Mesh>(layer->m_Name);
    // A single triangle, 0.3 wide and 0.6 high, lying inside the extent given to the renderer's
    // bounds.
    mesh->SetVertices({{0, 0, 0}, {0.3f, 0, 0}, {0.15f, 0.6f, 0}});
    mesh->SetTriangles({0, 1, 2});
    model->AddComponent<Platform::MeshFilter>()->SetSharedMesh(mesh);
    // The record needs its model before the prototype is built from it.
    layer->m_Asset = model;
    return std::make_shared<Foliage::FoliagePrototype>(layer);
}

struct Sample {
    int systemId = 0;
    std::shared_ptr<Platform::Camera> viewer;
    std::shared_ptr<Foliage::FoliageMagic> grass;
    // Patch indices of the last report. The area's indices run from 0 to 15, so -1 makes the first
    // origin inside it count as a change.
    int lastX = -1, lastZ = -1;

    // After the foliage tick's draw: the viewer walks on, and a changed viewer patch is reported.
    void Frame() {
        // The wrap keeps x from 8 up to just under 248, inside the 256 m side. At 0.5 s, 8 + 200 =
        // 208 gives x = 216; at 0.58 s the sum reaches 240, wraps to 0 and the viewer is back at x
        // = 8. One lap takes 0.6 s.
        const auto x = static_cast<float>(std::fmod(8.0 + 400.0 * Platform::Time::TimeSinceStart(), 240.0)) + 8;
        viewer->GetTransform()->SetPosition({x, 2, 100});
        // The client's other cameras come first in the camera service; the walk is this viewer's.
        Foliage::TempCameraManager::m_Instance->SetGameViewCamera(viewer);
        Foliage::FrustumDetector::Instance().m_Camera = viewer;
        const Platform::Vector3 origin = grass->OriginPoint();
        // The fraction is cut before the integer division: an origin at x = 100.7 becomes 100, and
        // 100 / 16 gives patch 6.
        const int px = static_cast<int>(origin.x) / kPatch, pz = static_cast<int>(origin.z) / kPatch;
        if (px == lastX && pz == lastZ)
            return;
        lastX = px;
        lastZ = pz;
        int shown = 0;
        long instances = 0;
        grass->ForEachVisible([&](Foliage::PatchEntity& entity) {
            // Blank or hidden entities can still turn up in this walk, so they are filtered here
            // and add neither a patch nor instances.
            if (entity.IsBlank() || !entity.m_IsVisible)
                return;
            ++shown;
            // Records without a render batch are not counted. The cast is unchecked, so it relies
            // on each record that has a batch being a RenderDataIndirect.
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
    const std::string dataFile = std::string(kFolder) + kDataFile;
    auto bytes = Vorex::Core::FileSystem::VFileSystem::ReadAllBytes(dataFile);
    std::vector<std::shared_ptr<Foliage::FoliagePrototype>> prototypes;
    try {
        // A missing data file takes the same way out as a bad layer record. g_sample is still null
        // at that point, so a later call starts over instead of returning early.
        if (!bytes)
            throw Foliage::FoliageRecordError(dataFile + ": not in the package");
        for (const char* name : kLayers)
            prototypes.push_back(Prototype(name));
    } catch (const Foliage::FoliageRecordError& e) {
        Platform::Log::Error(std::string("grass sample: ") + e.what());
        return;
    }
    PrintLine("grass: " + dataFile + " (" + std::to_string(bytes->size()) + " bytes) and " +
              std::to_string(prototypes.size()) + " layer records read from the package");
    static Sample sample;
    g_sample = &sample;
    auto camera = Platform::SceneObject::Create("GrassViewer");
    sample.viewer = camera->AddComponent<Platform::Camera>();
    sample.viewer->GetTransform()->SetPosition({8, 2, 100});
    Foliage::TempCameraManager::m_Instance->SetGameViewCamera(sample.viewer);
    Foliage::FoliageMagicManager::Instance().SetAsyncProcess(false);

    auto object = Platform::SceneObject::Create("GrassSample");
    // Kept inactive until the settings below are complete, so that the component does not go live
    // with half of them.
    object->SetActive(false);
    sample.grass = object->AddComponent<Foliage::FoliageMagic>();
    sample.grass->m_IsPrefab = true;
    sample.grass->m_LoadPath = dataFile;
    // Leaves `bytes` moved-from, so its size has to be read before this line. The dereference is
    // valid because an empty result has already led to the return above.
    sample.grass->m_FileBytes = std::move(*bytes);
    sample.grass->m_Resolution = kCells;
    // A row of 256 cells has 257 corners, hence one more height sample than cells.
    sample.grass->m_HeightmapResolution = kCells + 1;
    sample.grass->m_FoliageSize = {kCells, 50, kCells};
    sample.grass->m_LODDistance = {16, 40, 48};
    sample.grass->SetPrototypes(std::move(prototypes));
    object->SetActive(true);
    sample.systemId = Platform::PlayerLoop::InsertSystem(Platform::PlayerLoopPhase::PostLateUpdate, kSystemName,
                                                         [] { g_sample->Frame(); });
    // The component gives its patches back to pools that live as long as the engine: it must not outlive them in
    // this static sample.
    Platform::Engine::quitting.Add([] {
        // The frame callback dereferences both pointers, so it has to come off before they are
        // reset.
        Platform::PlayerLoop::RemoveSystem(g_sample->systemId);
        g_sample->grass.reset();
        g_sample->viewer.reset();
    });
}

} // namespace Vorex::Client
