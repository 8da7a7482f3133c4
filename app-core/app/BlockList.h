// app-core/app/BlockList.h
//
// BlockList — the application's start-up list: blocking items that run strictly one after another. An item gets a
// `complete` callback to call once when it has finished (also from inside Run, the next item then starting inside
// that call) and a `progress` callback for its own progress (0 to 1).
// - Start runs the list; the one-done callback gets each finished item and the whole milliseconds it took, the
//   all-done callback runs after the last one-done callback. The counts are reset before the all-done callback,
//   so an item added there counts and completes the list again.
// - A null item counts as finished at once, without a one-done callback.
// - An item whose Run raises is logged (QmDebug::LogException with the list as context) and holds the list in
//   Error; its later `complete` counts it but starts nothing until Start sets Working again.
// - Adding to a Completed list starts it again with the callbacks of the last Start.
// - The callbacks handed to items hold no reference to the list: a `complete` or `progress` that comes after the
//   list is gone does nothing.
// Threads: main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app-core/collections/RyQueue.h"
#include "platform/engine/Stopwatch.h"

namespace OrbCore {

class IBlockItem {
public:
    virtual ~IBlockItem() = default;
    virtual void Run(const std::function<void()>& complete, const std::function<void(float)>& progress) = 0;
    virtual void Dispose() = 0;
};

class BlockList {
public:
    enum class Statu : std::int32_t { Idle = 0, Working = 1, Error = 2, Completed = 3 };
    using AllDone = std::function<void()>;
    using OneDone = std::function<void(const std::shared_ptr<IBlockItem>& item, std::int32_t useTime)>;

    BlockList();
    ~BlockList();
    BlockList(const BlockList&) = delete;
    BlockList& operator=(const BlockList&) = delete;

    Statu statu() const { return _statu; }
    int totalCount() const { return _totalCount; }
    // Items still waiting; the running one is not counted.
    int lastCount() const { return _tasks.Count(); }
    // 1 for an empty list, else (finished + the running item's progress) / added.
    float progress() const;

    // Queues `task`; a Completed list starts again at once. The second argument changes nothing.
    void Add(std::shared_ptr<IBlockItem> task, bool autoStartWhenCompleted);
    // False, nothing changed, for an empty queue or a Working list.
    bool Start(AllDone onAllDone, OneDone onOneDone);
    // Idle: the running item goes on, the next one does not start.
    void Stop();
    // Empties the queue and the counts, Idle; the running item is left alone.
    void Reset();
    // Disposes every waiting item (not the running one).
    void Dispsose();
    void UpdatePercent(float percent) { _curPer = percent; }

private:
    void Execute();
    void ExecuteNextItem();
    void TryComplete();

    Statu _statu = Statu::Idle;
    std::shared_ptr<IBlockItem> _curItem;
    RyQueue<std::shared_ptr<IBlockItem>> _tasks;
    AllDone _completeCallback;
    OneDone _completeOneCallback;
    std::function<void(float)> _updatePrecentHandle;
    std::function<void()> _executeNextHandle;
    std::int32_t _totalCount = 0;
    std::int32_t _completeCount = 0;
    float _curPer = 0;
    std::optional<Platform::Stopwatch> _sw;
    // What the handles reach the list through; cleared by the destructor.
    std::shared_ptr<BlockList*> _self;
    // False once the list is destroyed: a callback may destroy its owner (the application) and the list with it.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace OrbCore
