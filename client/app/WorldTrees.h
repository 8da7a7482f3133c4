// client/app/WorldTrees.h
//
// WorldTrees — the sample world's placed trees in the main job: the placement record
// ("SampleWorld/runtime/trees/SampleWorld_trees.asset", a "TreePlacements" data asset: {"prefab", "trees":
// [{"position", "eulerAngles", "scale"}]}, refused naming the field when a count is past 100000 or a value is not
// finite) and its two-level tree template come from the sample bundles. Start spawns them through a foliage
// EntitySpawn and plays the game side of the entity system's asset traffic: it installs the request callback, loads
// a requested level's meshes and materials through the asset manager two frames later, fills the level and
// answers (InstancingPrefabAssetStandby), and frees what a release names. Frame prints, once every 60 frames,
// "trees: <n> entities visible, levels loaded <l> released <r>, <b> entity batches" (the tree batches the
// foliage render system holds, their instances the entities shown). Finish disables the spawner, runs frames until
// every level is given back and prints "trees: <placed> placed; every level released (loaded <l>, released <r>)"
// or what is still held.
// Threads: main thread; the entity updates run on the foliage worker.
#pragma once
#include <functional>
#include <memory>

namespace Vorex::Client {

class WorldTrees {
public:
    WorldTrees();
    ~WorldTrees();
    WorldTrees(const WorldTrees&) = delete;
    WorldTrees& operator=(const WorldTrees&) = delete;

    static constexpr const char* kRecordType = "TreePlacements";
    // Registers the placement record's type (Start does it too).
    static void RegisterRecord();
    // False, with a "trees: FAILED ..." line, when the record or the template did not load.
    bool Start();
    // One frame of the game side (after the engine's step).
    void Frame();
    // `step` runs one engine frame, false when none can run (the run is quitting). True when every level came back.
    bool Finish(const std::function<bool()>& step);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace Vorex::Client
