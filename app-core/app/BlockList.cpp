/*
 * Runs queued items one at a time, each completion bringing on the next. Execute takes an item and
 * calls Run; the item's `complete` leads to ExecuteNextItem, which counts and reports it, then
 * calls TryComplete and, while Working, Execute again. The list is complete when the added and
 * finished counts are equal. Callbacks may destroy the list, so a local copy of the alive flag is
 * checked before members are used again.
 */
#include "app-core/app/BlockList.h"

#include <exception>

#include "native/core/memory/DefaultDebug.h"
#include "native/core/memory/QmDebug.h"

namespace OrbCore {
namespace {

void LogFailure(const BlockList* list, const std::exception& e) {
    const VeRaze::DefaultDebugContext context(list);
    VeRaze::QmDebug::LogException(&context, e);
}

} // namespace

BlockList::BlockList() : _self(std::make_shared<BlockList*>(this)) {
    const std::weak_ptr<BlockList*> self = _self;
    _updatePrecentHandle = [self](float percent) {
        if (auto list = self.lock())
            (*list)->UpdatePercent(percent);
    };
    _executeNextHandle = [self] {
        if (auto list = self.lock())
            (*list)->ExecuteNextItem();
    };
}

BlockList::~BlockList() {
    *_alive = false;
    _self.reset();
}

float BlockList::progress() const {
    if (_totalCount == 0)
        return 1.0f;
    const float total = static_cast<float>(_totalCount);
    // With 4 items added, 1 finished and the running one at 0.5, this gives 0.25 + 0.125 = 0.375.
    return static_cast<float>(_completeCount) / total + _curPer / total;
}

void BlockList::Add(std::shared_ptr<IBlockItem> task, bool /*autoStartWhenCompleted*/) {
    _tasks.Enqueue(std::move(task));
    ++_totalCount;
    // TryComplete zeroed the counts, so the first item added after completion runs as 0 of 1.
    if (_statu == Statu::Completed) {
        _statu = Statu::Working;
        if (_sw)
            _sw->Restart();
        Execute();
    }
}

bool BlockList::Start(AllDone onAllDone, OneDone onOneDone) {
    if (_tasks.Count() == 0 || _statu == Statu::Working)
        return false;
    _statu = Statu::Working;
    _completeCallback = std::move(onAllDone);
    _completeOneCallback = std::move(onOneDone);
    if (!_sw)
        _sw.emplace();
    Execute();
    return true;
}

void BlockList::Stop() {
    _statu = Statu::Idle;
}

void BlockList::Reset() {
    _tasks.Clear();
    _totalCount = 0;
    _completeCount = 0;
    _statu = Statu::Idle;
}

void BlockList::Dispsose() {
    while (_tasks.Count() > 0)
        if (auto item = _tasks.Dequeue())
            item->Dispose();
}

void BlockList::Execute() {
    // While an item is held nothing is dequeued; its `complete` moves the list on.
    if (!_curItem) {
        while (_tasks.Count() > 0) {
            _curItem = _tasks.Dequeue();
            if (!_curItem) {
                ++_completeCount; // a null item is finished at once
                continue;
            }
            if (_sw)
                _sw->Restart();
            const std::shared_ptr<IBlockItem> item = _curItem; // alive while it runs
            // Run may complete the item at once and so reach a callback that destroys the list;
            // this copy of the flag outlives it.
            const std::shared_ptr<bool> alive = _alive;
            try {
                item->Run(_executeNextHandle, _updatePrecentHandle);
            } catch (const std::exception& e) {
                if (!*alive)
                    return;
                LogFailure(this, e);
                _statu = Statu::Error;
                return;
            }
            if (!*alive)
                return;
            break;
        }
    }
    // Needed for null items at the end: two nulls alone count 2 of 2 with no `complete` call to
    // notice it.
    TryComplete();
}

void BlockList::ExecuteNextItem() {
    if (!_curItem)
        return; // no item is running: a second `complete` of one item
    const std::int32_t useTime = _sw ? static_cast<std::int32_t>(_sw->ElapsedMilliseconds()) : 0;
    // Emptied before the callback, so a second `complete` made from there finds no running item.
    const std::shared_ptr<IBlockItem> finished = std::move(_curItem);
    _curItem = nullptr;
    ++_completeCount;
    _curPer = 0;
    const std::shared_ptr<bool> alive = _alive;
    if (_completeOneCallback) {
        try {
            // Copied, because the member would be destroyed during its own call if the callback
            // destroyed the list.
            const OneDone oneDone = _completeOneCallback;
            oneDone(finished, useTime);
        } catch (const std::exception& e) {
            if (*alive)
                LogFailure(this, e);
            return;
        }
        if (!*alive)
            return;
    }
    TryComplete();
    // If the all-done callback added an item, Add has already started it, and this Execute leaves
    // a held item alone.
    if (*alive && _statu == Statu::Working)
        Execute();
}

void BlockList::TryComplete() {
    // After completion both counts are 0 and thus equal; without the status test, the Execute
    // around an item that finished inside Run would raise all-done again.
    if (_statu == Statu::Completed || _totalCount != _completeCount)
        return;
    _statu = Statu::Completed;
    // Reset before the callback, so an item it adds keeps its count.
    _totalCount = 0;
    _completeCount = 0;
    if (_completeCallback) {
        const AllDone allDone = _completeCallback; // the list may go with its owner inside
        allDone();
    }
}

} // namespace OrbCore
