/*
 * Spawns the trees of a placement record through a foliage spawner and serves the entity system's
 * requests for their meshes and materials. Start loads the record, then the template it names,
 * fills and activates the spawner and installs a static request callback. That callback queues
 * loads and carries out releases at once; Frame later answers the queued loads, and Finish keeps
 * stepping until the releases have come in. The callback holds a reference to this object's State,
 * so it has to be cleared before the State goes. Start comes first, then Frame once a frame, then
 * Finish.
 */
#include "client/app/WorldTrees.h"

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "client/app/ClientRun.h"
#include "foliage/entities/EntitySpawn.h"
#include "foliage/entities/EntitySystem.h"
#include "foliage/entities/InstancePrefab.h"
#include "foliage/render/BatchBase.h"
#include "foliage/render/RenderSystem.h"
#include "framework/asset/loader/IAssetRef.h"
#include "framework/asset/manager/AssetManager.h"
#include "platform/bundles/DataAsset.h"
#include "platform/engine/SceneObject.h"
#include "platform/json/JsonRecord.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace Vorex::Client {

namespace {

namespace Asset = Vorex::Framework::Asset;
using F3 = std::array<float, 3>;

constexpr const char* kPlacements = "SampleWorld/runtime/trees/SampleWorld_trees.asset";
constexpr std::size_t kMaxTrees = 100000;
// Counted in calls of Frame: a load requested while the counter is 10 is due at 12, so the next
// call passes it over and the one after answers it.
constexpr int kAnswerDelay = 2;
constexpr int kReportFrames = 60;
constexpr int kFinishFrames = 600;

struct StoredTree {
    F3 position{0, 0, 0};
    F3 eulerAngles{0, 0, 0};
    F3 scale{1, 1, 1};
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(StoredTree, position), PLATFORM_JSON_FIELD(StoredTree, eulerAngles),
                               PLATFORM_JSON_FIELD(StoredTree, scale));
    }
};

struct TreePlacements {
    std::string prefab;
    std::vector<StoredTree> trees;
    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(TreePlacements, prefab), PLATFORM_JSON_FIELD(TreePlacements, trees));
    }
};

// Validator handed to the record's registration: nullopt accepts the record, a text refuses it.
// The count is tested first, so the loop below never runs over more than kMaxTrees entries;
// exactly 100000 pass, and so does an empty list. The first bad value ends the check, with a text
// such as "trees[3].scale: not a finite number".
std::optional<std::string> CheckPlacements(const TreePlacements& r) {
    if (r.trees.size() > kMaxTrees)
        return "trees: more than " + std::to_string(kMaxTrees) + " placements";
    for (std::size_t i = 0; i < r.trees.size(); ++i)
        for (const auto& [name, v] : {std::pair{"position", r.trees[i].position},
                                      {"eulerAngles", r.trees[i].eulerAngles},
                                      {"scale", r.trees[i].scale}})
            for (const float f : v)
                if (!std::isfinite(f))
                    return "trees[" + std::to_string(i) + "]." + name + ": not a finite number";
    return std::nullopt;
}

Platform::Vector3 V3(const F3& v) {
    return {v[0], v[1], v[2]};
}

// A reference the run holds (the asset manager keeps an asset only while someone does).
std::shared_ptr<Asset::IAssetRef> Held(const std::string& path) {
    auto ref = Asset::AssetManager::LoadAsset(path);
    // Retained only when an object is really there. A reference without one is dropped, so callers
    // need a single null test, and a non-null result carries one Retain to be paired with a
    // Release.
    if (ref && ref->AssetObject())
        ref->Retain();
    else
        ref.reset();
    return ref;
}

} // namespace

// Kept at one address behind m_state for the life of the WorldTrees, which is what lets the
// request callback capture it by reference.
struct WorldTrees::State {
    struct Part {
        std::string mesh, material;
    };
    struct Pending {
        std::shared_ptr<Foliage::InstancePrefab> prefab;
        std::uint8_t level;
        int due;
    };
    std::shared_ptr<Asset::IAssetRef> placementsRef, templateRef;
    std::shared_ptr<Platform::SceneObject> spawner;
    std::shared_ptr<Foliage::InstancePrefab> prefab;
    // Position i in a level's list belongs to render data i of that level.
    std::map<std::uint8_t, std::vector<Part>> parts;                                     // by level
    std::map<std::uint8_t, std::vector<std::shared_ptr<Asset::IAssetRef>>> loadedLevels; // what the game holds
    std::vector<Pending> pending;
    std::size_t placed = 0;
    int frame = 0;
    // Running totals for the printed lines; the levels held at this moment are the keys of
    // loadedLevels.
    int loaded = 0;
    int released = 0;

    // Gives back what Answer stored for a level. A level with no entry, such as one still on the
    // template's own assets, is passed over and not counted as released.
    void Free(std::uint8_t level) {
        auto it = loadedLevels.find(level);
        if (it == loadedLevels.end())
            return;
        for (auto& ref : it->second)
            ref->Release();
        loadedLevels.erase(it);
        ++released;
    }
    void Answer(const Pending& job) {
        auto* render = job.prefab->GetRender(job.level);
        // A second request for a level already held stops here; going on would retain its assets
        // again.
        if (!render || loadedLevels.contains(job.level))
            return;
        // The entry is made before any part is loaded, so the level counts as held even if its
        // list stays empty, and a later release finds it.
        auto& refs = loadedLevels[job.level];
        const auto& names = parts[job.level];
        // Bounded by both counts, so that neither the render data nor the recorded names are read
        // past their end.
        for (int i = 0; i < render->GetRenderDataCount() && i < static_cast<int>(names.size()); ++i) {
            auto mesh = Held(names[std::size_t(i)].mesh);
            auto material = Held(names[std::size_t(i)].material);
            if (!mesh || !material)
                continue;
            render->SetRenderAsset(i, std::dynamic_pointer_cast<Platform::Mesh>(mesh->AssetObject()),
                                   std::dynamic_pointer_cast<Platform::Material>(material->AssetObject()));
            refs.push_back(std::move(mesh));
            refs.push_back(std::move(material));
        }
        ++loaded;
        // Comes last: the standby call reports the level as ready, so its slots must be filled and
        // its references stored by then.
        Foliage::EntitySystem::InstancingPrefabAssetStandby(job.prefab, job.level);
    }
};

WorldTrees::WorldTrees() : m_state(std::make_unique<State>()) {}

WorldTrees::~WorldTrees() {
    // The destructor's body runs before m_state is destroyed, so the static callback is gone
    // before the State it refers to.
    Foliage::EntitySystem::instancingPrefabRequestAssetCallback = nullptr;
}

void WorldTrees::RegisterRecord() {
    Platform::DataAssetTypes::RegisterRecord<TreePlacements>(kRecordType, CheckPlacements);
}

bool WorldTrees::Start() {
    auto& s = *m_state;
    // Registered ahead of the load below, which expects the record as a RecordAsset of this type.
    RegisterRecord();
    s.placementsRef = Held(kPlacements);
    auto placements =
        s.placementsRef
            ? std::dynamic_pointer_cast<Platform::RecordAsset<TreePlacements>>(s.placementsRef->AssetObject())
            : nullptr;
    // Each step passes a null on to the next, so the one test of templ covers a missing record, a
    // record of another type and a missing template.
    s.templateRef = placements ? Held(placements->record.prefab) : nullptr;
    auto templ =
        s.templateRef ? std::dynamic_pointer_cast<Platform::SceneObject>(s.templateRef->AssetObject()) : nullptr;
    if (!templ) {
        PrintLine(std::string("trees: FAILED the placements ") + kPlacements + " or their template did not load");
        return false;
    }

    s.spawner = Platform::SceneObject::Create("world sample trees");
    // Kept inactive while it is filled, because activation builds from the placement list; trees
    // have to be in the list before that.
    s.spawner->SetActive(false);
    auto spawn = s.spawner->AddComponent<Foliage::EntitySpawn>();
    auto& entry = spawn->AddAsset(templ);
    for (const auto& t : placements->record.trees)
        entry.m_TreeDataList.push_back({V3(t.position), V3(t.eulerAngles), V3(t.scale), nullptr, nullptr});
    s.placed = entry.m_TreeDataList.size();
    Foliage::EntitySystem::instancingPrefabRequestAssetCallback =
        [&s](const std::shared_ptr<Foliage::InstancePrefab>& prefab, std::uint8_t level, bool load) {
            // The callback is one static slot for the whole entity system, so requests about other
            // prefabs arrive here too and are ignored.
            if (prefab != s.prefab)
                return;
            if (load)
                s.pending.push_back({prefab, level, s.frame + kAnswerDelay});
            else
                s.Free(level);
        };
    s.spawner->SetActive(true); // builds the description, spawns on the worker
    Foliage::EntitySystem::Instance().SetSupportNullRender(true);

    // The names of each level's meshes and materials, for loading them again after a release; the template's own
    // are what the levels start with, held by the template.
    s.prefab = Foliage::InstancePrefabManager::Instance().GetInstancePrefab(templ);
    // Without a prefab the loop does not run and parts stays empty.
    for (int level = 0; s.prefab && level < s.prefab->GetRenderCount(); ++level) {
        auto* render = s.prefab->GetRender(level);
        for (int i = 0; i < render->GetRenderDataCount(); ++i) {
            const auto part = render->GetRenderData(i);
            // A missing mesh or material is recorded as an empty name instead of being left out,
            // which keeps the list's positions in step with the render data.
            s.parts[std::uint8_t(level)].push_back(
                {part.m_Mesh ? part.m_Mesh->GetName() : "", part.m_Material ? part.m_Material->GetName() : ""});
        }
    }
    PrintLine("trees: " + std::to_string(s.placed) + " placed from " + kPlacements + ", template " +
              placements->record.prefab + " with " + std::to_string(s.prefab ? s.prefab->GetRenderCount() : 0) +
              " levels");
    return true;
}

void WorldTrees::Frame() {
    auto& s = *m_state;
    ++s.frame;
    // The index moves on only past jobs that are not due; erasing one brings the next job to the
    // same index.
    for (std::size_t i = 0; i < s.pending.size();) {
        if (s.pending[i].due > s.frame) {
            ++i;
            continue;
        }
        // Copied and erased before it is answered, so a request that the callback adds to the list
        // during the answer cannot disturb the job in hand.
        const auto job = s.pending[i];
        s.pending.erase(s.pending.begin() + static_cast<std::ptrdiff_t>(i));
        s.Answer(job);
    }
    if (s.frame % kReportFrames != 0)
        return;
    int batches = 0, instances = 0;
    Foliage::RenderSystem::Instance().GetRenderBatch([&](Foliage::BatchBase& batch) {
        for (const auto& [level, names] : s.parts)
            for (const auto& part : names)
                if (batch.m_Mesh && batch.m_Mesh->GetName() == part.mesh && batch.GetInstanceCount() > 0) {
                    ++batches;
                    instances += batch.GetInstanceCount();
                    // Leaves at the first match, so a batch counts once even when two levels share
                    // a mesh name: 40 instances add 40, not 80.
                    return;
                }
    });
    PrintLine("trees: " + std::to_string(instances) + " entities visible, levels loaded " + std::to_string(s.loaded) +
              " released " + std::to_string(s.released) + ", " + std::to_string(batches) + " entity batches");
}

bool WorldTrees::Finish(const std::function<bool()>& step) {
    auto& s = *m_state;
    // No spawner means that Start failed or never ran, or that Finish has already run.
    if (!s.spawner)
        return false;
    s.spawner->SetActive(false); // removes the entities; the last spawner clears the entity system
    // Ends when nothing is held or queued, when step can run no more frames, or after
    // kFinishFrames. step is tested last, so no engine frame is spent once the work is done. The
    // callback must stay installed here, since the releases arrive through it.
    for (int i = 0; i < kFinishFrames && !(s.loadedLevels.empty() && s.pending.empty()) && step(); ++i)
        Frame();
    Foliage::EntitySystem::instancingPrefabRequestAssetCallback = nullptr;
    Platform::Object::DestroyImmediate(s.spawner);
    s.spawner.reset();
    // Taken before the forced release below, so levels that the entity system did not give back
    // still show in the line and in the result.
    const bool clean = s.loadedLevels.empty();
    PrintLine("trees: " + std::to_string(s.placed) + " placed; " +
              (clean ? std::string("every level released") : std::to_string(s.loadedLevels.size()) + " levels held") +
              " (loaded " + std::to_string(s.loaded) + ", released " + std::to_string(s.released) + ")");
    for (auto& [level, refs] : s.loadedLevels)
        for (auto& ref : refs)
            ref->Release();
    s.loadedLevels.clear();
    s.prefab.reset();
    // Pointers to the members, so that reset clears the State's own references and not copies of
    // them.
    for (auto* ref : {&s.templateRef, &s.placementsRef})
        if (*ref) {
            (*ref)->Release();
            ref->reset();
        }
    return clean;
}

} // namespace Vorex::Client
