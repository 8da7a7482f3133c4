#include "platform/engine/Stopwatch.h"

#include "platform/engine/PerformanceCounter.h"

namespace Platform {

Stopwatch Stopwatch::StartNew() {
    Stopwatch watch;
    watch.Start();
    return watch;
}

void Stopwatch::Start() {
    if (m_running)
        return;
    m_startCount = PerformanceCounter::Read();
    m_running = true;
}

void Stopwatch::Stop() {
    if (!m_running)
        return;
    m_elapsed += PerformanceCounter::Read() - m_startCount;
    m_running = false;
}

void Stopwatch::Reset() {
    m_elapsed = 0;
    m_running = false;
}

void Stopwatch::Restart() {
    m_elapsed = 0;
    m_startCount = PerformanceCounter::Read();
    m_running = true;
}

std::int64_t Stopwatch::ElapsedTicks() const {
    return m_running ? m_elapsed + (PerformanceCounter::Read() - m_startCount) : m_elapsed;
}

std::int64_t Stopwatch::ElapsedMilliseconds() const {
    return static_cast<std::int64_t>(static_cast<__int128>(ElapsedTicks()) * 1000 / PerformanceCounter::Frequency());
}

double Stopwatch::ElapsedSeconds() const {
    return static_cast<double>(ElapsedTicks()) / static_cast<double>(PerformanceCounter::Frequency());
}

} // namespace Platform
