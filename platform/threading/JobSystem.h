// platform/threading/JobSystem.h
//
// The job system: jobs and parallel-for jobs on the thread pool, ordered by dependencies, tracked by JobHandle.
// A job starts once every job it depends on has completed; a parallel-for job is cut into batches of indices that
// run at the same time on different workers (each worker taking part claims the next batch until none is left, and
// so does a thread waiting in Complete()); scheduling in a steady stream of frames allocates nothing. An exception
// escaping a job body (or one index of a parallel-for) is logged at exception level and the job still completes, so
// dependants are never stranded.
// Threads: scheduling and handles may be used from any thread. Everything a job wrote is visible to a thread once
// Complete() returns there or IsCompleted() has returned true, and to the jobs that depend on it.
#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace Platform {

namespace detail {
struct JobState;
}

class JobHandle {
public:
    // An empty handle stands for "nothing to wait for": it is completed.
    JobHandle() = default;

    // Waits until the job has run. While waiting, the calling thread runs ready batches of this job and of the
    // jobs it still depends on, so that a worker that waits inside a job cannot starve the pool; it never picks up
    // unrelated work.
    void Complete() const;
    bool IsCompleted() const;
    bool IsValid() const { return m_state != nullptr; }

    // A handle that completes when all the given ones have.
    static JobHandle CombineDependencies(std::span<const JobHandle> handles);
    static JobHandle CombineDependencies(std::initializer_list<JobHandle> handles) {
        return CombineDependencies(std::span<const JobHandle>(handles.begin(), handles.size()));
    }
    static JobHandle CombineDependencies(JobHandle a, JobHandle b) { return CombineDependencies({a, b}); }
    static JobHandle CombineDependencies(JobHandle a, JobHandle b, JobHandle c) {
        return CombineDependencies({a, b, c});
    }

private:
    friend class JobSystem;
    explicit JobHandle(std::shared_ptr<detail::JobState> state) : m_state(std::move(state)) {}
    std::shared_ptr<detail::JobState> m_state;
};

class JobSystem {
public:
    // Runs `job` once on the pool after `dependsOn` has completed.
    static JobHandle Schedule(std::function<void()> job, JobHandle dependsOn = {});

    // Calls `body(i)` once for every i in [0, count), in batches of `batch` consecutive indices (the last batch may
    // be shorter), after `dependsOn` has completed. Throws std::invalid_argument for count < 0, batch < 1 or an
    // empty body. A count of 0 gives a job that completes with its dependency.
    static JobHandle ScheduleParallelFor(int count, int batch, std::function<void(int)> body, JobHandle dependsOn = {});
};

inline JobHandle Schedule(std::function<void()> job, JobHandle dependsOn = {}) {
    return JobSystem::Schedule(std::move(job), std::move(dependsOn));
}

inline JobHandle ScheduleParallelFor(int count, int batch, std::function<void(int)> body, JobHandle dependsOn = {}) {
    return JobSystem::ScheduleParallelFor(count, batch, std::move(body), std::move(dependsOn));
}

} // namespace Platform
