// foliage/entities/tests/EntityFixture.h
//
// EntityFixture — a fresh process with an engine and a viewer camera at the origin looking down +z (60 degree
// field of view, so the level metric is 4/3 of the squared distance), plus template builders:
//  - LODTemplate: a level group of size 10 whose level i has one renderer with `subMeshes[i]` sub-meshes, each
//    with its material, at transition heights 0.5, 0.25, 0.125, ...; renderer boxes of half-size 1 around (0, 1, 0).
//  - SimpleTemplate: a root with `renderers` child mesh renderers (one sub-mesh each), no level group.
// GameSide — the embedding game code in small: it installs the request callback, loads a requested level a set
// number of frames later (filling every part with a mesh and material of its own), answers, and frees what a
// release names (renaming its meshes "freed"); Loaded() counts the levels it holds loaded.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foliage/entities/EntitySystem.h"
#include "foliage/entities/InstancePrefab.h"
#include "foliage/runtime/FrustumDetector.h"
#include "foliage/runtime/GlobalDefine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/testing/FreshProcess.h"

namespace Foliage {

class EntityFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Vorex::Testing::FreshProcess();
        engine = std::make_unique<Platform::Engine>();
        auto viewer = Platform::SceneObject::Create("viewer");
        viewer->SetTag(Platform::Camera::kMainCameraTag);
        camera = viewer->AddComponent<Platform::Camera>();
        camera->SetFieldOfView(60);
        cameraTransform = viewer->GetTransform();
        // The view snapshot the entities read: camera position and field of view.
        EntitySystem::Instance().Update();
    }
    void TearDown() override {
        EntitySystem::Instance().Clear();
        engine.reset();
        Vorex::Testing::FreshProcess();
    }

    // Moves the viewer and refreshes the entity system's view of it.
    void MoveCamera(Platform::Vector3 position) {
        cameraTransform->SetPosition(position);
        EntitySystem::Instance().Update();
    }

    static std::shared_ptr<Platform::Mesh> MakeMesh(const std::string& name, int subMeshes) {
        auto mesh = std::make_shared<Platform::Mesh>(name);
        std::vector<Platform::SubMeshDescriptor> parts;
        for (int s = 0; s < subMeshes; ++s)
            parts.push_back({s * 6, 6, 0});
        mesh->SetSubMeshes(parts);
        return mesh;
    }

    static std::shared_ptr<Platform::MeshRenderer> AddRenderer(const std::shared_ptr<Platform::SceneObject>& root,
                                                               const std::string& name, int subMeshes,
                                                               Platform::Vector3 localPosition) {
        auto child = Platform::SceneObject::Create(name);
        child->GetTransform()->SetParent(root->GetTransform(), false);
        child->GetTransform()->SetLocalPosition(localPosition);
        child->AddComponent<Platform::MeshFilter>()->SetSharedMesh(MakeMesh(name + "-mesh", subMeshes));
        auto renderer = child->AddComponent<Platform::MeshRenderer>();
        std::vector<std::shared_ptr<Platform::Material>> materials;
        for (int s = 0; s < subMeshes; ++s)
            materials.push_back(std::make_shared<Platform::Material>("Standard", name + "-mat" + std::to_string(s)));
        renderer->SetSharedMaterials(materials);
        renderer->SetBounds({{0, 1, 0}, {1, 1, 1}});
        return renderer;
    }

    static std::shared_ptr<Platform::SceneObject> LODTemplate(std::vector<int> subMeshes = {1, 1}) {
        auto root = Platform::SceneObject::Create("tree");
        std::vector<Platform::LOD> lods;
        float height = 0.5f;
        for (std::size_t i = 0; i < subMeshes.size(); ++i, height /= 2) {
            auto renderer = AddRenderer(root, "lod" + std::to_string(i), subMeshes[i], {0, 0, 0});
            lods.push_back({height, {renderer}});
        }
        auto group = root->AddComponent<Platform::LODGroup>();
        group->SetLODs(lods);
        group->SetSize(10);
        return root;
    }

    static std::shared_ptr<Platform::SceneObject> SimpleTemplate(int renderers = 1) {
        auto root = Platform::SceneObject::Create("rock");
        for (int i = 0; i < renderers; ++i)
            AddRenderer(root, "part" + std::to_string(i), 1, {static_cast<float>(i), 0, 0});
        return root;
    }

    std::unique_ptr<Platform::Engine> engine;
    std::shared_ptr<Platform::Camera> camera;
    std::shared_ptr<Platform::Transform> cameraTransform;
};

class GameSide {
public:
    struct Call {
        InstancePrefab* asset;
        int level;
        bool load;
        friend bool operator==(const Call&, const Call&) = default;
    };

    // Loads `delay` frames (Frame calls) after the request.
    explicit GameSide(int delay = 2) : m_delay(delay) {
        EntitySystem::instancingPrefabRequestAssetCallback = [this](const std::shared_ptr<InstancePrefab>& asset,
                                                                    std::uint8_t level, bool load) {
            calls.push_back({asset.get(), level, load});
            if (load)
                m_pending.push_back({asset, level, m_frame + m_delay});
            else
                Free(asset.get(), level);
        };
    }
    ~GameSide() { EntitySystem::instancingPrefabRequestAssetCallback = nullptr; }

    // One frame of the game side: loads what is due and answers.
    void Frame() {
        ++m_frame;
        for (std::size_t i = 0; i < m_pending.size();) {
            if (m_pending[i].due > m_frame) {
                ++i;
                continue;
            }
            const auto job = m_pending[i];
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
            InstanceRender* level = job.asset->GetRender(job.level);
            auto& meshes = m_loaded[{job.asset.get(), job.level}];
            for (int p = 0; p < level->GetRenderDataCount(); ++p) {
                meshes.push_back(std::make_shared<Platform::Mesh>("loaded"));
                level->SetRenderAsset(p, meshes.back(), std::make_shared<Platform::Material>("Standard", "loaded"));
            }
            EntitySystem::InstancingPrefabAssetStandby(job.asset, static_cast<std::uint8_t>(job.level));
        }
    }
    int Loaded() const { return static_cast<int>(m_loaded.size()); }
    bool IsLoaded(const InstancePrefab* asset, int level) const { return m_loaded.count({asset, level}) != 0; }
    std::size_t Pending() const { return m_pending.size(); }

    static constexpr const char* kFreed = "freed";
    std::vector<Call> calls;

private:
    struct Job {
        std::shared_ptr<InstancePrefab> asset;
        int level;
        int due;
    };
    // What it frees is marked, so a draw that still uses it shows.
    void Free(const InstancePrefab* asset, int level) {
        if (auto found = m_loaded.find({asset, level}); found != m_loaded.end()) {
            for (auto& mesh : found->second)
                mesh->SetName(kFreed);
            m_loaded.erase(found);
        }
        std::erase_if(m_pending, [&](const Job& j) { return j.asset.get() == asset && j.level == level; });
    }

    int m_delay;
    int m_frame = 0;
    std::vector<Job> m_pending;
    std::map<std::pair<const InstancePrefab*, int>, std::vector<std::shared_ptr<Platform::Mesh>>> m_loaded;
};

} // namespace Foliage
