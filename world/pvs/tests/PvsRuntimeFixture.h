// world/pvs/tests/PvsRuntimeFixture.h
//
// A PVS runtime over real files: a temporary folder holding a streaming base file and block files, the host's
// load and release callbacks reading them (completing at once, as a synchronous host does), and one scene object
// with the item manager, the asset loader and the manager, configured before they wake.
#pragma once
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Renderer.h"
#include "platform/testing/TempFolder.h"
#include "world/pvs/PVSAssetLoader.h"
#include "world/pvs/PVSFiles.h"
#include "world/pvs/PVSMgr.h"
#include "world/pvs/PVSVisibilityItemMgr.h"
#include "world/pvs/PrecomputeVisibilityCellPool.h"
#include "world/pvs/VisibilityItemComponent.h"
#include "world/pvs/tests/PvsFixtures.h"

namespace PVS::Testing {

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::shared_ptr<PvsTextAsset> ReadAsset(const std::string& path, const std::string& name) {
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return nullptr;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(f),
                                                             std::istreambuf_iterator<char>());
    return std::make_shared<PvsTextAsset>(PvsTextAsset{name, std::move(bytes)});
}

// 4 x 4 columns of 10 from (0, 0) in 2 x 2 blocks; block b's one cell per column culls the column's own id
// (z * 4 + x), so each column change hides one id and shows another.
inline std::vector<CellDesc> ColumnCells(int bx, int bz, int n = 100) {
    std::vector<CellDesc> cells;
    const int words = (n + 63) / 64;
    for (int z = bz * 2; z < bz * 2 + 2; ++z)
        for (int x = bx * 2; x < bx * 2 + 2; ++x) {
            std::vector<std::uint64_t> w(static_cast<std::size_t>(words), ~0ull);
            const int id = z * 4 + x;
            w[static_cast<std::size_t>(id / 64)] &= ~(1ull << (id % 64));
            cells.push_back({{x * 10 + 5.f, 5, z * 10 + 5.f}, 10, w});
        }
    return cells;
}

class PvsRuntime : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(folder / "world_pvs_base.bytes", WriteStreamingBaseFile(StreamingDesc()));
        for (int b = 0; b < 4; ++b)
            WriteFile(folder / ("world_pvs_" + std::to_string(b) + ".bytes"),
                      WriteBlockFile(ColumnCells(b % 2, b / 2)));
        InstallLoader();
    }
    void TearDown() override {
        if (host)
            Platform::Object::DestroyImmediate(host);
        SetPvsLoader(nullptr, nullptr);
    }
    virtual StreamingBaseDesc StreamingDesc() { return Fixtures::SmallStreaming(); }
    void InstallLoader() {
        SetPvsLoader(
            [this](const std::string& file, auto done) {
                loads.push_back(file);
                done(file, nullAssets.count(file) ? nullptr : ReadAsset(folder / file, file));
            },
            [this](const std::string& name, std::shared_ptr<PvsTextAsset>) { releases.push_back(name); });
    }
    // The runtime's scene object; `blocks` names the block files (without extension).
    void Build(float radius,
               std::vector<std::string> blocks = {"world_pvs_0", "world_pvs_1", "world_pvs_2", "world_pvs_3"}) {
        host = Platform::SceneObject::Create("pvs");
        host->SetActive(false);
        items = host->AddComponent<PVSVisibilityItemMgr>();
        items->ItemCount = 100;
        loader = host->AddComponent<PVSAssetLoader>();
        loader->m_BaseFile = "world_pvs_base";
        loader->m_BlockDataFiles = std::move(blocks);
        loader->m_LoadRadius = radius;
        mgr = host->AddComponent<PVSMgr>();
        host->SetActive(true);
    }
    std::shared_ptr<VisibilityItemComponent> AddItem(std::int64_t id) {
        auto o = Platform::SceneObject::Create("item" + std::to_string(id));
        o->AddComponent<Platform::Renderer>();
        auto item = o->AddComponent<VisibilityItemComponent>();
        item->CacheRendersForCulling();
        item->m_ManifestId = id;
        items->Register(id, item);
        item->OnRegistered();
        objects.push_back(o);
        return item;
    }
    static bool Hidden(const std::shared_ptr<VisibilityItemComponent>& item) {
        return item->m_CullingRenders.at(0)->IsRenderingOff();
    }
    void Frame(int n = 1) { engine.RunFrames(n, 0.02f); }
    bool RunUntil(const std::function<bool()>& cond, int frames = 60) { return engine.RunUntil(cond, frames, 0.02f); }

    Platform::Engine engine;
    Vorex::Testing::TempFolder folder;
    std::vector<std::string> loads, releases;
    std::set<std::string> nullAssets;
    std::shared_ptr<Platform::SceneObject> host;
    std::shared_ptr<PVSVisibilityItemMgr> items;
    std::shared_ptr<PVSAssetLoader> loader;
    std::shared_ptr<PVSMgr> mgr;
    std::vector<std::shared_ptr<Platform::SceneObject>> objects;
};

} // namespace PVS::Testing
