// platform/natives/archive/CallbackScope.h
//
// CallbackScope — marks the calling thread as inside a callback of one job for the scope's life, so that the
// C interface can refuse what a job's own callback must not do to it.
// Threads: the mark is the calling thread's own.
#pragma once
#include <cstdint>

namespace Platform::Natives::Archive {

class CallbackScope {
public:
    explicit CallbackScope(std::int32_t job);
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

    // The job whose callback the calling thread is inside, or 0.
    static std::int32_t Current();

private:
    std::int32_t m_previous;
};

} // namespace Platform::Natives::Archive
