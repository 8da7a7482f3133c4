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
    std::atomic<int> waitingFor{1};                      // unfinished dependencies, plus one held while scheduling
    std::atomic<int> unitsLeft{0};                       // batches not yet run
    bool completed = false;                              // under Jobs::mutex
    std::vector<std::shared_ptr<JobState>> dependants;   // under Jobs::mutex
    std::vector<std::shared_ptr<JobState>> dependencies; // under Jobs::mutex, until the job is ready

    int Units() const { return job ? 1 : static_cast<int>((static_cast<long long>(count) + batch - 1) / batch); }
};

} // namespace detail

namespace {

constexpr const char* kUnknownJobError = "Unknown exception in a job";

using detail::JobState;

struct Unit {
    std::shared_ptr<JobState> job;
    int index;
};

// Ready batches wait here; pool workers and threads inside Complete() take them under `mutex`.
struct Jobs {
    std::mutex mutex;
    std::condition_variable changed; // a job completed or batches became ready
    std::deque<Unit> ready;
};

Jobs& TheJobs() {
    static Jobs jobs;
    return jobs;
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
    }
    jobs.changed.notify_all();
    for (auto& dependant : dependants)
        Release(dependant);
}

void RunUnit(const Unit& unit) {
    JobState& job = *unit.job;
    if (job.job) {
        try {
            job.job();
        } catch (const std::exception& e) {
            Log::Exception(e);
        } catch (...) {
            Log::Exception(kUnknownJobError);
        }
    } else {
        long long begin = static_cast<long long>(unit.index) * job.batch;
        long long end = begin + job.batch < job.count ? begin + job.batch : job.count;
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
    if (job.unitsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
        Finish(unit.job);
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
    auto& jobs = TheJobs();
    {
        std::lock_guard lock(jobs.mutex);
        job->dependencies.clear(); // all complete: no longer needed to find work to help with
        for (int i = 0; i < units; ++i)
            jobs.ready.push_back(Unit{job, i});
    }
    jobs.changed.notify_all();
    // Hand-off to the pool: each item takes whichever ready batch is first; one may find none left when a
    // thread in Complete() took it already. Without workers the completing thread runs them all.
    if (ThreadPool::WorkerCount() == 0)
        return;
    for (int i = 0; i < units; ++i) {
        ThreadPool::QueueUserWorkItem([] {
            std::unique_lock lock(TheJobs().mutex);
            RunOneReady(lock);
        });
    }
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
    std::vector<const JobState*> wanted;
    while (!m_state->completed) {
        // Help rather than only wait, so that a worker waiting inside a job cannot starve the pool: run batches of
        // this job or of what it still depends on (never unrelated work, which might block or take long).
        wanted.clear();
        CollectUnfinished(m_state.get(), wanted);
        if (!RunOneReady(lock, &wanted))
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
    auto state = std::make_shared<JobState>();
    for (const auto& handle : handles)
        AddDependency(state, handle.m_state);
    Release(state);
    return JobHandle(std::move(state));
}

JobHandle JobSystem::Schedule(std::function<void()> job, JobHandle dependsOn) {
    if (!job)
        throw std::invalid_argument("JobSystem::Schedule: empty job");
    auto state = std::make_shared<JobState>();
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
    auto state = std::make_shared<JobState>();
    state->body = std::move(body);
    state->count = count;
    state->batch = batch;
    AddDependency(state, dependsOn.m_state);
    Release(state);
    return JobHandle(std::move(state));
}

} // namespace Platform
