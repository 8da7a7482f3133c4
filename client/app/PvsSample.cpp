/*
 * Builds the visibility runtime on one host object, walks the player and camera through eight
 * positions and compares the renderers with the cell the walk ends in. Files reach the loader
 * through callbacks installed first and removed last. The frames are stepped here, so loading and
 * culling get their time between two moves. The result is judged and the summary text built while
 * the objects still exist, and after that everything is destroyed.
 */
#include "client/app/PvsSample.h"

#include <memory>
#include <string>
#include <vector>

#include "client/app/ClientRun.h"
#include "framework/core/filesystem/VFileSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Renderer.h"
#include "world/pvs/PVSAssetLoader.h"
#include "world/pvs/PVSMgr.h"
#include "world/pvs/PVSVisibilityItemMgr.h"
#include "world/pvs/PrecomputedVisibilitySceneAsync.h"
#include "world/pvs/VisibilityItemComponent.h"

namespace Vorex::Client {

namespace {

constexpr const char* kFolder = "pvs/";
constexpr int kItems = 64;
constexpr int kFramesPerCell = 3;

void Step(Platform::Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i)
        engine.Step(1.0f / 60);
}

} // namespace

bool RunPvsSample(Platform::Engine& engine) {
    namespace FS = Vorex::Core::FileSystem;
    // The release callback holds this local by reference, so the callbacks must be cleared before
    // the function returns. Files released during the teardown are not in the printed count, as
    // the summary is built earlier.
    int releases = 0;
    // The host's callbacks: the named file from the package, handed back at once.
    PVS::SetPvsLoader(
        [](const std::string& file, auto done) {
            // A file that cannot be read is still answered, with a null asset, so the requester
            // hears about the failure.
            auto bytes = FS::VFileSystem::ReadAllBytes(kFolder + file);
            done(file, bytes ? std::make_shared<PVS::PvsTextAsset>(PVS::PvsTextAsset{
                                   file, std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes))})
                             : nullptr);
        },
        [&releases](const std::string&, std::shared_ptr<PVS::PvsTextAsset>) { ++releases; });

    auto host = Platform::SceneObject::Create("PVSMgr");
    // The host stays inactive while its components are added and filled in, so that the item
    // count, file names and load radius are set by the time it is activated.
    host->SetActive(false);
    auto items = host->AddComponent<PVS::PVSVisibilityItemMgr>();
    items->ItemCount = kItems;
    auto loader = host->AddComponent<PVS::PVSAssetLoader>();
    loader->m_BaseFile = "world_pvs_base";
    loader->m_BlockDataFiles = {"world_pvs_0", "world_pvs_1", "world_pvs_2", "world_pvs_3"};
    loader->m_LoadRadius = 40;
    auto mgr = host->AddComponent<PVS::PVSMgr>();
    host->SetActive(true);

    std::vector<std::shared_ptr<Platform::SceneObject>> placed;
    std::vector<std::shared_ptr<PVS::VisibilityItemComponent>> visibility;
    for (int id = 0; id < kItems; ++id) {
        auto o = Platform::SceneObject::Create("pvs item " + std::to_string(id));
        o->AddComponent<Platform::Renderer>();
        auto item = o->AddComponent<PVS::VisibilityItemComponent>();
        item->CacheRendersForCulling();
        // The id is the manifest id, the registration key and the index into `visibility` at once.
        // The check at the end depends on the three being equal.
        item->m_ManifestId = id;
        items->Register(id, item);
        item->OnRegistered();
        placed.push_back(o);
        visibility.push_back(item);
    }

    // Along the row of cells at z = -8, one column of 16 at a time, player and camera together.
    int cells = 0;
    for (int x = 0; x < 8; ++x) {
        // x runs from -56 to 56 in steps of 16, and y and z stay fixed. The last position, 56,
        // decides which cell the result is compared with.
        const PVS::Float3 at{-56.f + 16.f * float(x), 2, -8};
        mgr->UpdatePlayerPos(at);
        mgr->UpdateCameraPos(at);
        Step(engine, kFramesPerCell);
        if (mgr->VisibilityScene() && mgr->VisibilityScene()->CurrentCell())
            ++cells;
    }
    Step(engine, kFramesPerCell); // the last blocks' finishing frames

    std::string failure;
    const auto* scene = mgr->VisibilityScene();
    // The order matters: the scene pointer is tested before its current cell is read, and the cell
    // before its items are compared.
    if (!mgr->IsEnabled() || !scene)
        failure = "the base file did not load";
    else if (!scene->CurrentCell())
        failure = "the camera's last position is in no cell";
    else {
        int wrong = 0, hidden = 0;
        for (int id = 0; id < kItems; ++id) {
            const bool off = visibility[std::size_t(id)]->m_CullingRenders.at(0)->IsRenderingOff();
            hidden += off;
            // An item is wrong when "rendering off" and "visible in the cell" are equal: both true
            // means a visible item is hidden, both false means a culled item is still drawn.
            wrong += off == scene->CurrentCell()->IsVisible(id);
        }
        // Agreement alone is not enough. If nothing is hidden, a runtime that never culls would
        // agree with a cell that sees everything, so that case fails too.
        if (wrong)
            failure = std::to_string(wrong) + " items disagree with the camera's cell";
        else if (hidden == 0)
            failure = "the camera's cell culls nothing";
    }
    const std::string summary =
        std::to_string(mgr->ItemsHidden()) + " items hidden, " + std::to_string(mgr->ItemsShown()) + " shown, " +
        std::to_string(loader->BlocksDecoded()) + " blocks decoded (" +
        std::to_string(scene ? scene->CellsReceived() : 0) + " cells) over " + std::to_string(cells) +
        " cells of the camera path, " + std::to_string(releases) + " files released";
    PrintLine(failure.empty() ? "pvs: " + summary : "pvs: FAILED " + failure + "; " + summary);

    for (auto& o : placed)
        Platform::Object::DestroyImmediate(o);
    Platform::Object::DestroyImmediate(host);
    // Cleared after the host is destroyed, so the callbacks remain in place while its components
    // go away.
    PVS::SetPvsLoader(nullptr, nullptr);
    return failure.empty();
}

} // namespace Vorex::Client
