// client/app/WorldGrass.h
//
// WorldGrass — the sample world's grass in the main job's world walk. Each foliage block the world streams in is a
// template holding one grass component over the world bundle's data file and layer records (SampleWorld/runtime/
// foliagemagic); RegisterRecords registers their kinds before the world loads anything. During the walk the
// sample's own viewer camera stands at the walker's place, so the blocks' grass is built around the world's path;
// after each frame Note prints, for each world block whose grass has stepped, when it enters another viewer patch
// or its grass appears or goes, "grass: world block (<x>, <z>) viewer in patch (<px>, <pz>), <n> patches shown, <i>
// instances generated, <b> batches, <d> indirect draws at viewer (<vx>, <vz>)" (the block's visible patch entities and
// the instances of their registered records; the foliage render system's batches and the draws of its last frame), and
// "grass: world block (<x>, <z>) removed" when it goes. PrintSummary prints "grass: world walk placed <p> block
// components, removed <r>, up to <i> instances in a frame".
// Threads: main thread.
#pragma once
#include <map>
#include <memory>
#include <utility>

namespace Platform {
class Camera;
class SceneObject;
struct Vector3;
} // namespace Platform

namespace Vorex::Client {

class WorldGrass {
public:
    static void RegisterRecords();

    WorldGrass();
    ~WorldGrass();
    WorldGrass(const WorldGrass&) = delete;
    WorldGrass& operator=(const WorldGrass&) = delete;

    void Note(const Platform::Vector3& viewer);
    void PrintSummary() const;

private:
    struct Seen {
        int px = 0, pz = 0;
        long instances = -1;
    };
    std::shared_ptr<Platform::SceneObject> m_Host;
    std::shared_ptr<Platform::Camera> m_Viewer;
    std::map<std::pair<int, int>, Seen> m_Seen;
    int m_Placed = 0, m_Removed = 0;
    long m_MaxInstances = 0;
};

} // namespace Vorex::Client
