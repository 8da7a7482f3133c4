// client/app/EcsSample.h
//
// The client run's ECS sample, what the hot-loaded game would do with the ECS core: a world driven through a few
// engine frames as a system at the back of PostLateUpdate (more entities than a chunk holds, flag changes,
// destroys, then the world's LoopEnd and destruction pass), with the host's reset of the temporary heap between
// the frames (ShellStartup's ClearTemp system). Every frame checks that each live entity is found with its
// components intact. Prints one "ecs:" line with the live entity and archetype counts, or a failure line.
// Threads: main thread, after the start-up (the allocator manager is the host's).
#pragma once

namespace Platform {
class Engine;
}

namespace Vorex::Client {

inline constexpr const char* kEcsSampleSystem = "EcsSample.LoopEnd";

// True when every frame's checks held.
bool RunEcsSample(Platform::Engine& engine);

} // namespace Vorex::Client
