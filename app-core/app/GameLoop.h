// app-core/app/GameLoop.h
//
// GameLoop — three phases of the game's own in the engine's player loop, each running an array of update items the
// game supplies. GameUpdate stands first in the engine's Update phase (before the behaviour updates);
// GamePerLateUpdate first in PreLateUpdate and GameLateUpdate last there (around the late behaviour updates).
// GameUpdate also drives the parallel task lists.
// - SetupLoop inserts the phases that the loop does not hold yet (by marker type), so a new application after
//   DestroyApp runs each phase once a frame, and makes a new TimerManager the first GameUpdate item.
// - The arrays are handed out and taken in as copies; a change takes effect by assigning a whole new array. A pass
//   takes the array's length at its start and reads each element from the current array, ending at the current
//   array's end when a shorter one was assigned meanwhile. An array replaced during a pass lives until it ends.
// - While the application is not playing no phase does anything. A null item is skipped; an item runs Execute
//   only when its CheckCondition() holds.
// - The first exception in a phase ends that phase for the frame and goes to the bug reporter (dropped without
//   one); the next frame starts again from the first item. A parallel task list that throws, completes or is
//   cancelled is removed in the same frame, the walk going on with the next list.
// Threads: main thread only.
#pragma once
#include <memory>
#include <vector>

#include "app-core/app/BugReport.h"
#include "app-core/util/IUpdate.h"

namespace OrbCore {

class GameLoop {
public:
    // Markers of the inserted player-loop entries.
    struct GameUpdate {};
    struct GamePerLateUpdate {};
    struct GameLateUpdate {};

    using Items = std::vector<std::shared_ptr<IUpdate>>;

    static void SetupLoop(std::shared_ptr<BugReport> bugReport);
    // Destroy() on every item, phase by phase; then the arrays are unset. The phases stay in the player loop.
    static void Dispose();
    static void AddCustomTaskQueue(std::shared_ptr<IParallelList> taskQueue);

    static Items updateLoopItems();
    static void SetUpdateLoopItems(const Items& items);
    static Items preLateUpdateLoopItems();
    static void SetPreLateUpdateLoopItems(const Items& items);
    static Items lateUpdateLoopItems();
    static void SetLateUpdateLoopItems(const Items& items);
    static int customTaskQueueCount();

    // The phases' work, as the player loop calls it.
    static void Update();
    static void PreLateUpdate();
    static void LateUpdate();
};

} // namespace OrbCore
