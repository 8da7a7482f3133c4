/*
 * Turns log entries at or above a chosen level into text lines and keeps the latest ones in a
 * ring, handed back oldest first. The log sink, the buffer and its getters share one State, whose
 * mutex covers the lines and the next slot.
 */
#include "framework/core/debug/DebugLogBuffer.h"

#include <stdexcept>

namespace Vorex::Core {

DebugLogBuffer::DebugLogBuffer(std::size_t capacity, Platform::LogLevel minLevel) : m_state(std::make_shared<State>()) {
    // Thrown before the sink is added, so a refused buffer leaves nothing registered.
    if (capacity == 0)
        throw std::invalid_argument("DebugLogBuffer: the capacity must be at least 1");
    // Both limits are set before AddSink, because the sink may run at once and reads the level
    // without the lock.
    m_state->capacity = capacity;
    m_state->minLevel = minLevel;
    // The sink holds the state, not the buffer: a line logged while the buffer is destroyed lands safely.
    m_sinkId = Platform::Log::AddSink([state = m_state](const Platform::LogEntry& entry) {
        if (static_cast<int>(entry.level) >= static_cast<int>(state->minLevel))
            state->Add(FormatLine(entry));
    });
}

DebugLogBuffer::~DebugLogBuffer() {
    Platform::Log::RemoveSink(m_sinkId);
}

std::string DebugLogBuffer::FormatLine(const Platform::LogEntry& entry) {
    return std::string("[") + Platform::LogLevelName(entry.level) + "] " + entry.message;
}

// With capacity 3, lines a, b, c fill the slots; d then replaces a in slot 0 and next becomes 1.
void DebugLogBuffer::State::Add(std::string line) {
    std::lock_guard lock(mutex);
    if (lines.size() < capacity) {
        lines.push_back(std::move(line));
        return;
    }
    lines[next] = std::move(line);
    next = (next + 1) % capacity;
}

std::vector<std::string> DebugLogBuffer::State::Ordered() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> ordered;
    ordered.reserve(lines.size());
    // Until the ring is full next is 0, giving insertion order; after the example in Add, slots 1,
    // 2, 0 give b, c, d.
    for (std::size_t i = 0; i < lines.size(); ++i)
        ordered.push_back(lines[(next + i) % lines.size()]);
    return ordered;
}

std::string DebugLogBuffer::Join(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

std::vector<std::string> DebugLogBuffer::Lines() const {
    return m_state->Ordered();
}

std::string DebugLogBuffer::Text() const {
    return Join(m_state->Ordered());
}

std::function<std::string()> DebugLogBuffer::Getter() const {
    return [state = m_state] { return Join(state->Ordered()); };
}

void DebugLogBuffer::Clear() {
    std::lock_guard lock(m_state->mutex);
    m_state->lines.clear();
    // Filling restarts by appending, so the read start must go back to slot 0 too.
    m_state->next = 0;
}

} // namespace Vorex::Core
