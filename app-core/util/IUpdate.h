// app-core/util/IUpdate.h
//
// IUpdate and IParallelList — what the game loop (app-core/app/GameLoop.h) drives each frame. An update item runs
// in one of the loop's phases when its CheckCondition() holds; a parallel task list is updated each frame until it
// reports completed or cancelled. They sit on this floor so that the items (the timer manager, the frame-rate
// updater) stand below the loop that runs them.
// Threads: main thread only, as part of the frame.
#pragma once
#include <string>

namespace OrbCore {

class IUpdate {
public:
    virtual ~IUpdate() = default;
    // A label for profiling.
    virtual const std::string& profileName() const = 0;
    // Whether the item runs this frame; Execute() is called only when it returns true.
    virtual bool CheckCondition() = 0;
    virtual void Execute() = 0;
    // Tear-down, called once when the loop is disposed.
    virtual void Destroy() = 0;
};

class IParallelList {
public:
    virtual ~IParallelList() = default;
    virtual bool isCompleted() const = 0;
    virtual bool isCancel() const = 0;
    virtual void Update() = 0;
};

} // namespace OrbCore
