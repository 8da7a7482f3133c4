/*
 * Moves two-step jobs between polling worker threads and whichever thread calls
 * ThreadWorkerManager::Update. AddThreadJob hands a job to the least loaded worker, whose Pass
 * runs the calculation and sets the stage to apply; UpdateFinish later runs the apply step and
 * retires, parks or re-arms the job. The two sides meet at the job's stage and the hand-over
 * lists, so UpdateFinish does not wait for a running calculation. Until OnInit has made a worker,
 * jobs run inline in AddThreadJob.
 */
#include "foliage/runtime/ThreadWorker.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "foliage/runtime/GlobalDefine.h"
#include "platform/engine/Stopwatch.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace Foliage {

namespace {
void LogFailure(const char* prefix, const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(prefix) + e.what());
    } catch (...) {
        Platform::Log::Error(std::string(prefix) + "unknown exception");
    }
}

struct Workers {
    std::int32_t m_MaxThreads = 1;
    std::vector<std::unique_ptr<ThreadWorker>> m_ThreadList;
};
Workers& TheWorkers() {
    static Workers workers;
    return workers;
}
// Never read: the constant exists so that its initialiser registers the reset, which stops the
// workers and puts the maximum back to its initial 1.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Engine, "Foliage.ThreadWorkerManager", [] {
        ThreadWorkerManager::OnExit();
        TheWorkers().m_MaxThreads = 1;
    });
} // namespace

// Takes m_lock, which is not recursive, so code already holding it has to store m_Stage directly,
// as AddThreadJob and RemoveJob do.
void ThreadJob::SwitchStage(Stage newStage) {
    std::lock_guard lock(m_lock);
    m_Stage.store(newStage, std::memory_order_release);
}

void ThreadJob::ThreadFn() {
    try {
        if (Calculate)
            Calculate(m_param);
        SwitchStage(Stage::apply);
    } catch (...) {
        LogFailure(kThreadError, std::current_exception());
        SwitchStage(Stage::stop);
    }
}

void ThreadJob::ApplyFn() {
    try {
        if (Apply)
            Apply(m_param);
    } catch (...) {
        LogFailure(kApplyError, std::current_exception());
    }
    SwitchStage(m_TickType == TickType::loop ? Stage::ready : Stage::stop);
}

ThreadWorker::ThreadWorker() {
    m_JobQueue.reserve(16);
    m_mainList.reserve(16);
    m_Thread = Platform::NamedThread(kThreadName, [this] { ThreadFunction(); });
}

ThreadWorker::~ThreadWorker() {
    OnExit();
}

void ThreadWorker::AddJob(const std::shared_ptr<ThreadJob>& pJob) {
    {
        // Hand-over to both sides: each merges at the start of its own pass.
        std::lock_guard lock(m_handOverLock);
        m_toWorker.push_back(pJob);
        m_toMain.push_back(pJob);
    }
    // Counted at hand-over rather than at the merge, so AddThreadJob's next choice of worker
    // already sees this job.
    m_queued.fetch_add(1, std::memory_order_relaxed);
    pJob->SwitchStage(Stage::ready);
}

void ThreadWorker::ThreadFunction() {
    while (m_Running.load(std::memory_order_acquire)) {
        std::int64_t elapsed = 0;
        if (GlobalDebug::AnyEnabled()) {
            Platform::Stopwatch timer = Platform::Stopwatch::StartNew();
            try {
                Pass();
            } catch (...) {
                LogFailure(ThreadJob::kThreadError, std::current_exception());
            }
            timer.Stop();
            elapsed = timer.ElapsedMilliseconds();
            m_passes.fetch_add(1, std::memory_order_relaxed);
        }
        if (!m_Running.load(std::memory_order_acquire))
            break;
        m_sleeper.WaitFor(std::chrono::milliseconds(SleepAfter(elapsed)));
    }
}

void ThreadWorker::Pass() {
    // Held through the calculations too. The mutex is not recursive: a calculation may add jobs,
    // which takes m_handOverLock, but must not call WorkerListSize or OnExit on its own worker.
    std::lock_guard queueLock(m_queueLock);
    // Finished jobs leave first, then what was handed over joins: appends during this pass wait for the next.
    std::erase_if(m_JobQueue, [](const std::shared_ptr<ThreadJob>& job) {
        if (job->GetStage() != Stage::none)
            return false;
        job->m_inWorkerList = false;
        return true;
    });
    {
        std::lock_guard lock(m_handOverLock);
        // A job that finished and was added again before this pass still has its old entry, now
        // back at ready; that entry serves and the second one is dropped.
        for (auto& job : m_toWorker)
            if (!job->m_inWorkerList) {
                job->m_inWorkerList = true;
                m_JobQueue.push_back(std::move(job));
            }
        m_toWorker.clear();
    }
    const std::size_t count = m_JobQueue.size();
    for (std::size_t i = 0; i < count; ++i) {
        ThreadJob* job = m_JobQueue[i].get();
        if (job && job->GetStage() == Stage::ready)
            job->ThreadFn();
    }
}

std::size_t ThreadWorker::WorkerListSize() {
    std::lock_guard queueLock(m_queueLock);
    return m_JobQueue.size();
}

void ThreadWorker::UpdateFinish() {
    {
        std::lock_guard lock(m_handOverLock);
        for (auto& job : m_toMain) {
            // AddJob counted this hand-over as well, so dropping a duplicate has to give its count
            // back.
            if (job->m_inMainList) {
                m_queued.fetch_sub(1, std::memory_order_relaxed);
                continue;
            }
            job->m_inMainList = true;
            m_mainList.push_back(std::move(job));
        }
        m_toMain.clear();
    }
    // Back to front, so that erasing entry i shifts only entries already visited and none is
    // skipped.
    for (std::size_t i = m_mainList.size(); i-- > 0;) {
        ThreadJob* job = m_mainList[i].get();
        if (!job)
            continue;
        if (job->GetStage() == Stage::apply)
            job->ApplyFn();
        // A normal job goes from apply through stop and dead to none within this one iteration; a
        // wait job matches neither branch and stays in stop.
        if (job->GetStage() == Stage::stop) {
            if (job->m_TickType == TickType::normal)
                job->SwitchStage(Stage::dead);
            else if (job->m_TickType == TickType::loop)
                job->SwitchStage(Stage::ready);
        }
        if (job->GetStage() == Stage::dead) {
            job->SwitchStage(Stage::none);
            job->m_inMainList = false;
            m_mainList.erase(m_mainList.begin() + static_cast<std::ptrdiff_t>(i));
            m_queued.fetch_sub(1, std::memory_order_relaxed);
        }
    }
}

void ThreadWorker::OnExit() {
    if (!m_Running.exchange(false, std::memory_order_acq_rel) && !m_Thread.Joinable())
        return;
    {
        // Waits for a pass in progress, then locks in the same order as Pass, queue before
        // hand-over, so the two cannot deadlock.
        std::lock_guard queueLock(m_queueLock);
        std::lock_guard lock(m_handOverLock);
        for (auto* list : {&m_JobQueue, &m_mainList, &m_toWorker, &m_toMain})
            for (auto it = list->rbegin(); it != list->rend(); ++it) {
                (*it)->SwitchStage(Stage::none);
                (*it)->m_inWorkerList = (*it)->m_inMainList = false;
            }
        m_JobQueue.clear();
        m_mainList.clear();
        m_toWorker.clear();
        m_toMain.clear();
        m_queued.store(0, std::memory_order_relaxed);
    }
    m_sleeper.Wake();
    // Joined after both locks are released: the worker may already be past its m_Running check and
    // still need them for a last pass over the emptied lists.
    if (m_Thread.Joinable())
        m_Thread.Join();
}

// With workers present only the stored maximum changes: OnInit(2) then OnInit(5) leaves two
// workers and MaxThreads() at 5. Zero creates none.
void ThreadWorkerManager::OnInit(std::int32_t nMaxThreads) {
    Workers& workers = TheWorkers();
    workers.m_MaxThreads = nMaxThreads;
    if (!workers.m_ThreadList.empty())
        return;
    for (std::int32_t i = 0; i < nMaxThreads; ++i)
        workers.m_ThreadList.push_back(std::make_unique<ThreadWorker>());
}

void ThreadWorkerManager::OnExit() {
    auto& list = TheWorkers().m_ThreadList;
    for (auto& worker : list)
        worker->OnExit();
    list.clear();
}

void ThreadWorkerManager::AddThreadJob(const std::shared_ptr<ThreadJob>& pJob) {
    if (!pJob)
        return;
    {
        std::lock_guard lock(pJob->m_lock);
        // A job already under way is re-armed in place, even from apply, so it is calculated anew
        // before it is applied.
        if (pJob->m_Stage.load(std::memory_order_acquire) != Stage::none) {
            pJob->m_Stage.store(Stage::ready, std::memory_order_release);
            return;
        }
    }
    ThreadWorker* best = nullptr;
    int bestCount = 99999;
    // Strictly fewer wins, so with counts 2, 1, 1 the second worker is taken.
    for (auto& worker : TheWorkers().m_ThreadList)
        if (worker->QueuedCount() < bestCount) {
            bestCount = worker->QueuedCount();
            best = worker.get();
        }
    if (best) {
        best->AddJob(pJob);
        return;
    }
    pJob->ThreadFn();
    pJob->ApplyFn();
}

// Changes the stage alone; the lists stay as they are until UpdateFinish acts on stop, where a
// normal job leaves, a wait job stays parked and a loop job returns to ready. A job at none is
// left alone.
void ThreadWorkerManager::RemoveJob(const std::shared_ptr<ThreadJob>& pJob) {
    if (!pJob)
        return;
    std::lock_guard lock(pJob->m_lock);
    if (pJob->m_Stage.load(std::memory_order_acquire) != Stage::none)
        pJob->m_Stage.store(Stage::stop, std::memory_order_release);
}

void ThreadWorkerManager::Update() {
    for (auto& worker : TheWorkers().m_ThreadList)
        worker->UpdateFinish();
}

std::int32_t ThreadWorkerManager::MaxThreads() {
    return TheWorkers().m_MaxThreads;
}

std::size_t ThreadWorkerManager::WorkerCount() {
    return TheWorkers().m_ThreadList.size();
}

ThreadWorker* ThreadWorkerManager::FirstWorker() {
    auto& list = TheWorkers().m_ThreadList;
    return list.empty() ? nullptr : list.front().get();
}

} // namespace Foliage
