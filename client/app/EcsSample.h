// client/app/EcsSample.h
//
// The client run's ECS sample, what the hot-loaded game would do with the ECS core: a world driven through a few
// engine frames as a system at the back of PostLateUpdate (more entities than a chunk holds, flag changes,
// destroys, then the world's LoopEnd and destruction pass), with the host's reset of the temporary heap between
// the frames (ShellStartup's ClearTemp system). Every frame checks that each live entity is found with its
// components intact. Prints one "ecs:" line with the live entity and archetype counts, or a failure line.
// StartEcsSystemsSample gives a sample world systems from the type registry (AutoCreateSystems, then
// WorldCreateComplete): a mover over flagged moving entities, a health watcher and eighteen watchers on groups
// of their own, so that flag matching runs as a job on the pool. An update item of the game loop's update phase
// runs one game frame per engine frame while the application plays (entities made, flagged and destroyed, the
// systems updated, LoopEnd and the destruction pass); when the loop is disposed at quit it prints one "ecs:"
// line per system (its updates and the entities it was handed), or a failure line when a system was handed an
// entity twice in one update or one that does not pass its filter, and disposes the world.
// Threads: main thread, after the start-up (the allocator manager is the host's).
#pragma once

namespace Platform {
class Engine;
}

namespace Vorex::Client {

inline constexpr const char* kEcsSampleSystem = "EcsSample.LoopEnd";

// True when every frame's checks held.
bool RunEcsSample(Platform::Engine& engine);

// Call after the application is made (the game loop's update items exist).
void StartEcsSystemsSample();

} // namespace Vorex::Client
