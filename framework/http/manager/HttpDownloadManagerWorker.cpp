// The worker loop of HttpDownloadManager: result handling with the hold-back of network failures, grouping into
// combined downloads under the thread budget, the pause rules and the idle wait.
#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "framework/http/downloader/DownloadArgPool.h"
#include "framework/http/downloader/HttpDownloadLog.h"
#include "framework/http/downloader/HttpDownloader.h"
#include "framework/http/downloader/bridge/AndroidJNIUtilBridge.h"
#include "framework/http/manager/CombinedTask.h"
#include "framework/http/manager/DownloadGrouping.h"
#include "framework/http/manager/HttpDownloadManager.h"
#include "framework/http/manager/MobilePlatformKeepAlive.h"
#include "framework/http/manager/TaskListPool.h"
#include "platform/text/FormatText.h"
#include "platform/threading/ThreadPool.h"

namespace Vorex::Framework::Http::HttpDownloader {

using KeepAlive::MobilePlatformKeepAlive;

namespace {

// These waits are how long the worker sleeps on wakeEvent between turns; GetWaitTimeout picks
// among them, apart from kErrorWaitMs, which the loop sets itself after an exception. A wake ends
// the sleep early, so they are upper bounds.
constexpr int kUrgentWaitMs = 10;
constexpr int kUrgentRunningWaitMs = 50;
constexpr int kNormalWaitMs = 100;
constexpr int kLowConsumptionWaitMs = 1000;
constexpr int kIdleWaitMs = 2000;
constexpr int kErrorWaitMs = 100;
constexpr auto kPauseCheckInterval = std::chrono::milliseconds(2000);
// Step and count together limit the hold-off to 5 x 1000 ms = 5 s, with the stop conditions looked
// at again before each step.
constexpr auto kHoldOffStep = std::chrono::milliseconds(1000);
constexpr int kHoldOffSteps = 5;
constexpr std::int32_t kNetFailedGroupCap = 3;

std::string DownloadFailText(std::uint32_t id, ErrorType error) {
    return Platform::FormatText(HttpDownloadManager::kDownloadFailFormat, {std::to_string(id), ErrorTypeName(error)});
}

} // namespace

// --- start and stop ---

// The manager whose worker loop runs on this thread, so that Dispose from inside a callback does not wait for
// the loop that called it.
thread_local const HttpDownloadManager* HttpDownloadManager::t_loopOf = nullptr;

// The exchange from 0 to 1 lets one caller through, so a second start while a loop runs changes
// nothing and keep-alive is turned on once per run.
void HttpDownloadManager::StartWorker() {
    if (m_disposed.load())
        return;
    std::lock_guard lock(m_workerLock);
    std::int64_t expected = 0;
    if (!workerRunning.compare_exchange_strong(expected, 1))
        return;
    if (allowBackground.load())
        MobilePlatformKeepAlive::TurnOn(KeepAliveText());
    // Raised before the work item is queued, so a loop that has not begun yet already counts. It
    // is a count and not a flag because an old loop may still be winding down when the next one is
    // queued.
    ++m_liveLoops;
    // The loop keeps the manager alive while it runs; Dispose stops it and waits for it.
    Platform::ThreadPool::QueueUserWorkItem([self = shared_from_this()] { self->WorkerLoop(); });
}

// Only the call that moves the flag from 1 to 0 turns keep-alive off, so repeated stops are
// harmless. The exchange stands first in the condition because the flag has to fall even when
// background downloads are not allowed.
void HttpDownloadManager::StopWorker() {
    std::lock_guard lock(m_workerLock);
    std::int64_t expected = 1;
    if (workerRunning.compare_exchange_strong(expected, 0) && allowBackground.load())
        MobilePlatformKeepAlive::TurnOff();
}

// One turn checks for quitting, applies the pause rules, handles finished downloads, starts new
// ones, decides whether the work is over and then sleeps. An exception inside a turn is logged and
// the loop carries on.
void HttpDownloadManager::WorkerLoop() {
    t_loopOf = this;
    bool attached = false;
    try {
        Bridge::AndroidJNIUtilBridge::AttachCurrentThread();
        // Set only after a successful attach, so the end of the loop never detaches a thread it
        // did not attach. A failed attach is logged and the downloads still run.
        attached = true;
    } catch (const std::exception& e) {
        LogErrorMsg(e.what());
    }
    while (workerRunning.load() == 1) {
        if (isQuitting.load()) {
            StopWorker();
            break;
        }
        int waitMs = -1;
        try {
            // Comes before scheduling so that ScheduleLocked already sees a pause or resume
            // decided in this turn.
            CheckPause();
            bool busy = CurState() == State::Running || !queuedTasks.IsEmpty();
            if (!busy) {
                std::lock_guard lock(m_queueLock);
                busy = !runningTasks.empty();
            }
            bool leave = false;
            bool showEndNotification = false;
            bool anyFailed = false;
            if (busy) {
                // Called without m_queueLock, since it takes that lock itself and runs task
                // callbacks after releasing it. The hold-off comes before ScheduleLocked,
                // otherwise the tasks just put back would start again at once.
                if (ProcessResults())
                    HoldOffInBackground();
                // Scheduling and the test for finished work share one hold of the lock, so nothing
                // guarded by it can change between the two.
                std::lock_guard lock(m_queueLock);
                ScheduleLocked();
                if (runningTasks.empty() && urgentQueue.empty()) {
                    // An abort ends the loop even with tasks still queued. The state stays Abort,
                    // isDone is not set and no notification is shown.
                    if (CurState() == State::Abort) {
                        StopWorker();
                        // In a state other than Running, for example when only urgent tasks ran,
                        // the worker stops without marking the work as done.
                        leave = true;
                    } else if (queuedTasks.IsEmpty() && CurState() != State::Pause) {
                        // A paused manager keeps its worker: only the pause check brings it back to Running,
                        // and only then is the work done.
                        if (CurState() == State::Running) {
                            SetStatePair(State::None, PauseStateReason::None);
                            isDone = true;
                            DownloadArgPool::ClearPool();
                            TaskListPool::Clear();
                            showEndNotification = true;
                            // Read here because the failure lists belong to the queue lock, which
                            // is released before the notification is sent.
                            anyFailed = !failedTasks.empty() || !netFailedTasks.empty();
                        }
                        StopWorker();
                        leave = true;
                    }
                }
            }
            // Java calls outside the queue lock.
            if (showEndNotification && IsInBackground()) {
                // The keep-alive notification is cancelled even when the result text is empty and
                // nothing replaces it.
                HttpDownloader::CancelNotification(MobilePlatformKeepAlive::GetKeepAliveNotificationId());
                const std::string text = anyFailed ? FailNotificationStr() : SucNotificationStr();
                if (!text.empty())
                    HttpDownloader::ShowNotification(text);
            }
            if (leave)
                break;
            waitMs = GetWaitTimeout();
        } catch (const std::exception& e) {
            LogErrorMsg(e.what());
            waitMs = kErrorWaitMs; // not a busy loop when something keeps failing
        }
        // The flag may have fallen during this turn, for instance when the notification threw
        // after StopWorker; skipping the sleep lets the loop end at once.
        if (workerRunning.load() == 1)
            wakeEvent->WaitFor(std::chrono::milliseconds(waitMs));
    }
    if (attached) {
        try {
            Bridge::AndroidJNIUtilBridge::DetachCurrentThread();
        } catch (const std::exception& e) {
            LogErrorMsg(e.what());
        }
    }
    // Pool threads are reused, so a leftover pointer would make later work on this thread look as
    // if it ran inside this loop.
    t_loopOf = nullptr;
    {
        // The count changes under m_workerLock so that a thread testing it under that lock cannot
        // miss the notification that follows. The captured shared pointer keeps the manager alive
        // through the notify.
        std::lock_guard lock(m_workerLock);
        --m_liveLoops;
    }
    m_loopEnded.notify_all();
}

// --- results ---

bool HttpDownloadManager::ProcessResults() {
    // Becomes true when held-back tasks went back to the queue in the background, which asks
    // WorkerLoop to wait before the retry.
    bool holdOff = false;
    {
        std::lock_guard lock(m_queueLock);
        // Walks from the back because erasing an entry shifts only the later ones, which have been
        // visited already.
        for (std::size_t i = runningTasks.size(); i-- > 0;) {
            // A copy, not a reference: the entry is erased below while the download is still
            // needed.
            CombinedPtr combined = runningTasks[i];
            if (!combined->IsFinished())
                continue;
            runningTasks.erase(runningTasks.begin() + static_cast<std::ptrdiff_t>(i));
            const TaskList& tasks = combined->Tasks();
            if (combined->IsSuccess()) {
                // Sums only tasks that have CollectSize set: with sizes 400 and 600 and the flag
                // on the first alone, 400 is added.
                std::int64_t sum = 0;
                for (const auto& task : tasks) {
                    allTasks.TryRemove(task->GetResName());
                    callbackQueue.Enqueue(task);
                    task->ClearOwnerIf(combined.get());
                    if (task->CollectSize.load())
                        sum += task->TargetSize();
                }
                {
                    // Removing the download and adding its bytes happen under one hold of
                    // sizeLock, so a reader holding it never finds the download gone but its bytes
                    // not yet counted. A negative completedBytes is left untouched.
                    std::lock_guard sizeGuard(sizeLock);
                    combinedTasks.TryRemove(combined->Id());
                    if (sum >= 1 && completedBytes.load() >= 0)
                        completedBytes += sum;
                }
                // One success gives every held-back and failed task another try.
                EnqueueAllLocked(netFailedTasks);
                // These tasks already had a callback queued when they failed, so a retried one can
                // report a second time.
                EnqueueAllLocked(failedTasks);
            } else if (combined->Error() == ErrorType::NetError) {
                combinedTasks.TryRemove(combined->Id());
                for (const auto& task : tasks) {
                    // No callback is queued yet: the task is neither done nor given up until a
                    // success, ResolveHeldBackLocked or GiveUpNetFailedLocked settles it.
                    netFailedTasks.push_back(task);
                    task->ClearOwnerIf(combined.get());
                }
                if (IsInBackground()) {
                    // The call stands before holdOff on purpose: the other way round, an earlier
                    // true would skip it.
                    holdOff = ResolveHeldBackLocked(true) || holdOff;
                } else {
                    // In the foreground, failures are held back only while other work goes on and
                    // the groups stay under the cap. With a thread limit of 8 the cap is min(8, 3)
                    // = 3, so two groups wait and a third makes all of them fail; with a limit of
                    // 2, the second does.
                    const std::int32_t groups = DownloadGrouping::CountGroups(netFailedTasks);
                    const bool othersGoOn = !queuedTasks.IsEmpty() || !runningTasks.empty();
                    if (!(groups < std::min(threadLimit.load(), kNetFailedGroupCap) && othersGoOn))
                        GiveUpNetFailedLocked();
                }
            } else {
                // Other errors are not held back: the tasks fail now and their callbacks are
                // queued, though a later success still puts them back for another try.
                combinedTasks.TryRemove(combined->Id());
                LogErrorMsg(DownloadFailText(combined->Id(), combined->Error()));
                for (const auto& task : tasks) {
                    failedTasks.push_back(task);
                    callbackQueue.Enqueue(task);
                    task->ClearOwnerIf(combined.get());
                }
            }
            // Must stay last, because `tasks` refers into this object.
            combined->Dispose();
        }
        // Tasks held back while others went on must not wait forever once nothing else is left.
        if (CurState() == State::Running && !netFailedTasks.empty())
            holdOff = ResolveHeldBackLocked(IsInBackground()) || holdOff;
    }
    // Runs after the lock scope has closed, so a callback can call the manager without this thread
    // still holding m_queueLock.
    DeliverResults();
    return holdOff;
}

// Does nothing while any task is queued or running, since their outcome may still decide the
// matter. After that, background tasks are queued again and true asks for a hold-off, while
// foreground tasks are given up.
bool HttpDownloadManager::ResolveHeldBackLocked(bool background) {
    if (!queuedTasks.IsEmpty() || !runningTasks.empty())
        return false;
    if (background) {
        EnqueueAllLocked(netFailedTasks);
        return true;
    }
    GiveUpNetFailedLocked();
    return false;
}

// Callbacks are only queued here because the caller holds m_queueLock; DeliverResults runs them
// later.
void HttpDownloadManager::GiveUpNetFailedLocked() {
    for (const auto& task : netFailedTasks) {
        failedTasks.push_back(task);
        callbackQueue.Enqueue(task);
    }
    netFailedTasks.clear();
}

// The queue's own lock is free during DoCallback, and tasks enqueued meanwhile are delivered by
// the same loop.
void HttpDownloadManager::DeliverResults() {
    TaskPtr task;
    while (callbackQueue.TryDequeue(task))
        task->DoCallback();
}

// Without a wake, a change is noticed at the next step: an app that returns after 2.3 s ends the
// wait at about 3 s.
void HttpDownloadManager::HoldOffInBackground() {
    // The retry waits while the app stays in the background. No lock is held, so callers are never frozen, and
    // any wake (an urgent task, a result, the app coming back) ends the hold-off at once.
    for (int step = 0; step < kHoldOffSteps; ++step) {
        if (!IsInBackground() || isQuitting.load() || workerRunning.load() != 1)
            return;
        if (wakeEvent->WaitFor(kHoldOffStep))
            return;
    }
}

// --- scheduling ---

std::int32_t HttpDownloadManager::ThreadsInUseLocked() const {
    // Counts runningTasks alone; downloads waiting in abortedTasks take nothing from the budget.
    std::int32_t threads = 0;
    for (const auto& combined : runningTasks)
        threads += combined->ThreadCount();
    return threads;
}

// An aborted download is disposed only once IsAborting turns false, so each scheduling pass looks
// again at those left over.
void HttpDownloadManager::ReapAbortedLocked() {
    for (std::size_t i = abortedTasks.size(); i-- > 0;) {
        if (abortedTasks[i]->IsAborting())
            continue;
        CombinedPtr combined = std::move(abortedTasks[i]);
        abortedTasks.erase(abortedTasks.begin() + static_cast<std::ptrdiff_t>(i));
        combined->Dispose();
    }
}

// A task can be marked urgent while its node stands in an ordinary queue. Only the node goes; the
// queuedTasks entry stays.
void HttpDownloadManager::PurgeUrgentLocked(TaskQueue& queue) {
    queue.remove_if([](const TaskPtr& task) { return task->IsUrgent.load(); });
}

void HttpDownloadManager::ScheduleLocked() {
    ReapAbortedLocked();
    const std::int32_t maxThreads = MaxThreadCount();
    // Urgent tasks start in any state, even Pause, and are measured against maxThreads instead of
    // threadLimit. If the limit is 4, maxThreads is 6 and 4 threads are in use, an urgent group
    // still starts while an ordinary one waits.
    while (!urgentQueue.empty() && ThreadsInUseLocked() < maxThreads) {
        CombinedPtr combined = TryBuildCombinedTaskLocked(urgentQueue, true);
        if (!combined)
            break;
        runningTasks.push_back(combined);
        // These three calls replace the ordinary settings the download was created with, so they
        // have to come before Start.
        combined->EnableSpeedLimit(false);
        combined->SetAllowDownloadInBackground(true);
        combined->SetAllowCarrierDataNetworkDownload(true);
        combined->Start();
    }
    // Retries go ahead of normal tasks. Both share threadLimit with the urgent downloads, and both
    // stop when the state is not Running.
    for (TaskQueue* queue : {&retryQueue, &normalQueue}) {
        PurgeUrgentLocked(*queue);
        while (!queue->empty() && CurState() == State::Running && ThreadsInUseLocked() < threadLimit.load()) {
            CombinedPtr combined = TryBuildCombinedTaskLocked(*queue, false);
            if (!combined)
                break;
            runningTasks.push_back(combined);
            combined->SetThreadLimit(threadLimit.load());
            combined->EnableSpeedLimit(isLimitSpeed.load());
            combined->SetAllowDownloadInBackground(allowBackground.load());
            combined->SetAllowCarrierDataNetworkDownload(allowCarrierData.load());
            combined->Start();
        }
    }
}

// Moves the planned tasks out of the queue and queuedTasks into a new download. Null means nothing
// could be planned or a stale node turned up, and the caller then leaves this queue until a later
// turn.
HttpDownloadManager::CombinedPtr HttpDownloadManager::TryBuildCombinedTaskLocked(TaskQueue& queue, bool urgent) {
    DownloadGrouping::Plan plan = DownloadGrouping::PlanGroup(queue, urgent);
    if (plan.total < 1)
        return nullptr;
    TaskList group = TaskListPool::Get();
    for (auto it : plan.picks) {
        TaskPtr task = *it;
        const std::string name = task->GetResName();
        // The remaining picks are iterators into the same queue, so TaskQueue must be a container
        // in which erasing one node leaves the others valid.
        queue.erase(it);
        if (!queuedTasks.TryRemove(name)) {
            // A node whose task no longer waits here: drop it; put the tasks already taken back in their order.
            LogWarningMsg(std::string(kMapRemoveWarning) + name);
            // Pushing to the front in reverse keeps the order: after A and B were taken, B goes in
            // first and then A, giving A, B.
            for (auto back = group.rbegin(); back != group.rend(); ++back) {
                queue.push_front(*back);
                queuedTasks.TryAdd((*back)->GetResName(), *back);
            }
            TaskListPool::Return(std::move(group));
            return nullptr;
        }
        group.push_back(std::move(task));
    }
    const std::uint32_t id = CombinedTask::TakeId(nextCombinedId);
    UrlList urls = urlCache.GetUrlList(plan.path);
    CombinedTask::Settings settings{threadLimit.load(), isLimitSpeed.load(), allowBackground.load(),
                                    allowCarrierData.load()};
    // Kept until Create has succeeded, so that the tasks can go back to the queue if the native side fails.
    const TaskList taken = group;
    try {
        CombinedPtr combined =
            CombinedTask::Create(id, urls ? *urls : std::vector<std::string>{}, std::move(group), settings, wakeEvent);
        combinedTasks.TryAdd(id, combined);
        return combined;
    } catch (...) {
        for (auto back = taken.rbegin(); back != taken.rend(); ++back) {
            (*back)->SetOwner(nullptr);
            queue.push_front(*back);
            queuedTasks.TryAdd((*back)->GetResName(), *back);
        }
        // The exception ends this scheduling pass; WorkerLoop logs it and tries again after
        // kErrorWaitMs.
        throw;
    }
}

int HttpDownloadManager::GetWaitTimeout() {
    std::lock_guard lock(m_queueLock);
    const std::int32_t inUse = ThreadsInUseLocked();
    // The short wait applies only if the waiting urgent group would fit: with 3 threads in use and
    // 2 needed, a maximum of 6 gives 10 ms, while a maximum of 4 falls through to the tests below.
    const std::int32_t next = DownloadGrouping::ThreadsForNextGroup(urgentQueue, true, threadLimit.load());
    if (next > 0 && inUse + next <= MaxThreadCount())
        return kUrgentWaitMs;
    for (const auto& combined : runningTasks)
        if (combined->HasUrgent())
            return kUrgentRunningWaitMs;
    // A paused manager with tasks still queued does not count as idle and keeps the shorter waits
    // below.
    if (CurState() != State::Running && queuedTasks.IsEmpty() && runningTasks.empty())
        return kIdleWaitMs;
    return lowConsumptionMode.load() ? kLowConsumptionWaitMs : kNormalWaitMs;
}

// --- pause rules ---

void HttpDownloadManager::CheckPause() {
    // The loop may turn every 10 ms, so this limit keeps the network and background queries to one
    // round in two seconds.
    const auto now = Platform::WaitClock::Now();
    if (now - lastPauseCheck < kPauseCheckInterval)
        return;
    lastPauseCheck = now;
    const bool background = allowBackground.load();
    const bool carrier = allowCarrierData.load();
    // With both permissions given nothing can force a pause, so an existing one is lifted without
    // asking the platform.
    if (background && carrier) {
        if (CurState() == State::Pause)
            SetStatePair(State::Running, PauseStateReason::None);
        return;
    }
    const State state = CurState();
    if (state != State::Running && state != State::Pause)
        return;
    // Each condition is queried only when its permission is withdrawn.
    const bool onCarrier = !carrier && HttpDownloader::IsCarrierDataNetwork();
    const bool inBack = !background && IsInBackground();
    std::int32_t reason = 0;
    if (onCarrier)
        reason |= static_cast<std::int32_t>(PauseStateReason::NotAllowCarrierDataNetwork);
    if (inBack)
        reason |= static_cast<std::int32_t>(PauseStateReason::NotAllowBackGround);
    if (state == State::Running && reason != 0) {
        // The reason names every permission withdrawn, not only the one whose condition holds now (3 when both
        // are withdrawn, even on carrier data in the front): either can keep the downloads paused, since the
        // application may go to the background or onto carrier data before the next check.
        std::int32_t stored = 0;
        if (!carrier)
            stored |= static_cast<std::int32_t>(PauseStateReason::NotAllowCarrierDataNetwork);
        if (!background)
            stored |= static_cast<std::int32_t>(PauseStateReason::NotAllowBackGround);
        SetStatePair(State::Pause, static_cast<PauseStateReason>(stored));
    } else if (state == State::Pause && reason == 0) {
        // Decided by the conditions found now, not by the stored reason: a pause stored as 3 ends
        // once the app is in front and off carrier data.
        SetStatePair(State::Running, PauseStateReason::None);
    }
}

} // namespace Vorex::Framework::Http::HttpDownloader
