#include "platform/threading/JobSystem.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/log/Log.h"
#include "platform/threading/ThreadPool.h"

namespace Platform {
namespace detail {

struct JobState {
    std::function<void()> job;     // a single job, or
    std::function<void(int)> body; // a parallel-for body over [0, count)
    int count = 0;
    int batch = 1;
    bool parallel = false;                               // set at scheduling, never changed
    int totalUnits = 0;                                  // set before the job is ready
    std::atomic<int> waitingFor{1};                      // unfinished dependencies, plus one held while scheduling
    std::atomic<int> unitsLeft{0};                       // batches not yet run
    std::atomic<int> nextUnit{0};                        // the next batch a thread may claim
    bool completed = false;                              // under Jobs::mutex
    std::vector<std::shared_ptr<JobState>> dependants;   // under Jobs::mutex
    std::vector<std::shared_ptr<JobState>> dependencies; // under Jobs::mutex, until the job is ready

    // Batches of a parallel-for; 1 for a single job; 0 for a job that only combines others.
    int Units() const {
        return parallel ? static_cast<int>((static_cast<long long>(count) + batch - 1) / batch) : job ? 1 : 0;
    }
};

} // namespace detail

namespace {

constexpr const char* kUnknownJobError = "Unknown exception in a job";

using detail::JobState;

// Job records (with their shared-pointer control block) go back to a free list when the last handle lets go and
// are taken from it again, so scheduling in a steady frame allocates nothing.
template <class T> struct Recycling {
    using value_type = T;
    static constexpr std::size_t kKept = 256;
    Recycling() = default;
    template <class U> Recycling(const Recycling<U>&) {}
    struct FreeList {
        std::mutex mutex;
        std::vector<void*> blocks;
        FreeList() { blocks.reserve(kKept); }
    };
    // Never destroyed: job handles held by other statics are let go during exit, after any destructor here would
    // have run.
    static FreeList& Blocks() {
        static FreeList* list = new FreeList;
        return *list;
    }
    T* allocate(std::size_t n) {
        if (n == 1) {
            auto& list = Blocks();
            std::lock_guard lock(list.mutex);
            if (!list.blocks.empty()) {
                void* block = list.blocks.back();
                list.blocks.pop_back();
                return static_cast<T*>(block);
            }
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (n == 1) {
            auto& list = Blocks();
            std::lock_guard lock(list.mutex);
            if (list.blocks.size() < kKept) {
                list.blocks.push_back(p);
                return;
            }
        }
        ::operator delete(p);
    }
    template <class U> bool operator==(const Recycling<U>&) const { return true; }
};

std::shared_ptr<JobState> NewJobState() {
    return std::allocate_shared<JobState>(Recycling<JobState>{});
}

// A ready entry: a single job, or a claim on a parallel-for job whose taker runs its batches one after another,
// taking each next one by an atomic counter, until none is left. A parallel-for job has as many entries as there
// are workers to run them (the batches are shared out by the counter, not by the queue).
struct Unit {
    std::shared_ptr<JobState> job;
};

// Ready batches wait here; pool workers and threads inside Complete() take them under `mutex`.
struct Jobs {
    std::mutex mutex;
    std::condition_variable changed; // a job completed or batches became ready
    // A short list (at most a few entries per worker): a vector keeps its storage, so a steady frame of jobs
    // allocates nothing here.
    std::vector<Unit> ready;
};

// Never destroyed: pool workers may still look for ready entries while the process exits.
Jobs& TheJobs() {
    static Jobs* jobs = new Jobs;
    return *jobs;
}

void Release(const std::shared_ptr<JobState>& job);

void Finish(const std::shared_ptr<JobState>& job) {
    // Every batch has run, so nobody reads the bodies any more: drop their captures now.
    job->job = nullptr;
    job->body = nullptr;
    std::vector<std::shared_ptr<JobState>> dependants;
    auto& jobs = TheJobs();
    {
        std::lock_guard lock(jobs.mutex);
        job->completed = true;
        dependants.swap(job->dependants);
        // Entries of a parallel-for that no worker took before its batches ran out have nothing left to claim.
        std::erase_if(jobs.ready, [&job](const Unit& unit) { return unit.job == job; });
    }
    jobs.changed.notify_all();
    for (auto& dependant : dependants)
        Release(dependant);
}

void RunBatch(JobState& job, int index) {
    const long long begin = static_cast<long long>(index) * job.batch;
    const long long end = begin + job.batch < job.count ? begin + job.batch : job.count;
    for (long long i = begin; i < end; ++i) {
        try {
            job.body(static_cast<int>(i));
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Exception(kUnknownJobError);
        }
    }
}

void RunUnit(const Unit& unit) {
    JobState& job = *unit.job;
    if (!job.parallel) {
        try {
            job.job();
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Exception(kUnknownJobError);
        }
        if (job.unitsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Finish(unit.job);
        return;
    }
    // A claim that comes after the last batch was taken touches nothing of the job but its counter.
    for (int index = job.nextUnit.fetch_add(1, std::memory_order_relaxed); index < job.totalUnits;
         index = job.nextUnit.fetch_add(1, std::memory_order_relaxed)) {
        RunBatch(job, index);
        if (job.unitsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Finish(unit.job);
    }
}

// Runs the first ready batch, or with `wanted` the first that belongs to one of those jobs.
bool RunOneReady(std::unique_lock<std::mutex>& lock, const std::vector<const JobState*>* wanted = nullptr) {
    auto& jobs = TheJobs();
    auto it = jobs.ready.begin();
    if (wanted)
        it = std::find_if(jobs.ready.begin(), jobs.ready.end(), [wanted](const Unit& unit) {
            return std::find(wanted->begin(), wanted->end(), unit.job.get()) != wanted->end();
        });
    if (it == jobs.ready.end())
        return false;
    Unit unit = std::move(*it);
    jobs.ready.erase(it);
    lock.unlock();
    RunUnit(unit);
    lock.lock();
    return true;
}

// A pool item: the first ready entry, if one is left.
void TakeOneReady() {
    std::unique_lock lock(TheJobs().mutex);
    RunOneReady(lock);
}

void MakeReady(const std::shared_ptr<JobState>& job) {
    int units = job->Units();
    if (units == 0) {
        {
            std::lock_guard lock(TheJobs().mutex);
            job->dependencies.clear();
        }
        Finish(job);
        return;
    }
    job->unitsLeft.store(units, std::memory_order_relaxed);
    const int workers = ThreadPool::WorkerCount();
    // One entry per worker that can take part (a single job has one); the batches go to whoever claims them.
    const int entries = job->parallel ? std::max(1, std::min(units, workers)) : 1;
    auto& jobs = TheJobs();
    {
        std::lock_guard lock(jobs.mutex);
        job->totalUnits = units;   // read by the takers of its entries and by Complete(), both under or after the lock
        job->dependencies.clear(); // all complete: no longer needed to find work to help with
        for (int i = 0; i < entries; ++i)
            jobs.ready.push_back(Unit{job});
    }
    jobs.changed.notify_all();
    // Hand-off to the pool: each item takes whichever ready entry is first; one may find none left when a
    // thread in Complete() took it already. Without workers the completing thread runs them all.
    if (workers == 0)
        return;
    // The scheduling thread (often the main thread) queues one item; that item, on a worker, wakes the others.
    ThreadPool::QueueUserWorkItem([entries] {
        for (int i = 1; i < entries; ++i)
            ThreadPool::QueueUserWorkItem(TakeOneReady);
        TakeOneReady();
    });
}

void Release(const std::shared_ptr<JobState>& job) {
    if (job->waitingFor.fetch_sub(1, std::memory_order_acq_rel) == 1)
        MakeReady(job);
}

void AddDependency(const std::shared_ptr<JobState>& job, const std::shared_ptr<JobState>& dependencyState) {
    if (!dependencyState)
        return;
    std::lock_guard lock(TheJobs().mutex);
    if (dependencyState->completed)
        return;
    job->waitingFor.fetch_add(1, std::memory_order_relaxed);
    dependencyState->dependants.push_back(job);
    job->dependencies.push_back(dependencyState);
}

// `job` and its unfinished dependencies, transitively. Under Jobs::mutex.
void CollectUnfinished(const JobState* job, std::vector<const JobState*>& out) {
    if (job->completed || std::find(out.begin(), out.end(), job) != out.end())
        return;
    out.push_back(job);
    for (const auto& dependency : job->dependencies)
        CollectUnfinished(dependency.get(), out);
}

} // namespace

void JobHandle::Complete() const {
    if (!m_state)
        return;
    auto& jobs = TheJobs();
    std::unique_lock lock(jobs.mutex);
    // This thread's list of jobs to help with, one per nesting level (a job run while helping may wait in turn);
    // kept, so waiting allocates nothing once a thread has waited as deep before.
    thread_local std::deque<std::vector<const JobState*>> lists; // a deque: outer levels' lists stay in place
    thread_local std::size_t depth = 0;
    if (lists.size() <= depth)
        lists.emplace_back();
    struct Level {
        std::size_t& depth;
        explicit Level(std::size_t& d) : depth(d) { ++depth; }
        ~Level() { --depth; }
    } level(depth);
    std::vector<const JobState*>& wanted = lists[depth - 1];
    while (!m_state->completed) {
        // Help rather than only wait, so that a worker waiting inside a job cannot starve the pool: run batches of
        // this job or of what it still depends on (never unrelated work, which might block or take long).
        wanted.clear();
        CollectUnfinished(m_state.get(), wanted);
        if (RunOneReady(lock, &wanted))
            continue;
        // Every entry of the waited job is taken, but batches may be left to claim: take part in them.
        if (m_state->parallel && m_state->totalUnits > 0 &&
            m_state->nextUnit.load(std::memory_order_relaxed) < m_state->totalUnits) {
            lock.unlock();
            RunUnit(Unit{m_state});
            lock.lock();
            continue;
        }
        jobs.changed.wait(lock);
    }
}

bool JobHandle::IsCompleted() const {
    if (!m_state)
        return true;
    std::lock_guard lock(TheJobs().mutex);
    return m_state->completed;
}

JobHandle JobHandle::CombineDependencies(std::span<const JobHandle> handles) {
    auto state = NewJobState();
    for (const auto& handle : handles)
        AddDependency(state, handle.m_state);
    Release(state);
    return JobHandle(std::move(state));
}

JobHandle JobSystem::Schedule(std::function<void()> job, JobHandle dependsOn) {
    if (!job)
        throw std::invalid_argument("JobSystem::Schedule: empty job");
    auto state = NewJobState();
    state->job = std::move(job);
    AddDependency(state, dependsOn.m_state);
    Release(state);
    return JobHandle(std::move(state));
}

JobHandle JobSystem::ScheduleParallelFor(int count, int batch, std::function<void(int)> body, JobHandle dependsOn) {
    if (count < 0)
        throw std::invalid_argument("JobSystem::ScheduleParallelFor: negative count");
    if (batch < 1)
        throw std::invalid_argument("JobSystem::ScheduleParallelFor: batch size below 1");
    if (!body)
        throw std::invalid_argument("JobSystem::ScheduleParallelFor: empty body");
    auto state = NewJobState();
    state->body = std::move(body);
    state->parallel = true;
    state->count = count;
    state->batch = batch;
    AddDependency(state, dependsOn.m_state);
    Release(state);
    return JobHandle(std::move(state));
}

} // namespace Platform
