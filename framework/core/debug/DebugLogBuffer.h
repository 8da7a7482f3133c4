// framework/core/debug/DebugLogBuffer.h
//
// DebugLogBuffer — keeps the latest engine log lines for the debug panel's log box. While it lives it is a
// sink of Platform::Log and holds the last `capacity` lines of at least `minLevel`, each "[Level] message"
// (as the console echo writes them). Getter() gives the panel's live-log source:
//     DebugUIPanel::Instance()->ShowLog(buffer.Getter());
// The getter stays safe to call after the buffer is gone (it then returns the lines kept so far).
// Threads: lines arrive from any thread that logs; Lines/Text/Getter may be called from any thread.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace Vorex::Core {

class DebugLogBuffer {
public:
    static constexpr std::size_t kDefaultCapacity = 20;

    // A capacity of 0 throws std::invalid_argument.
    explicit DebugLogBuffer(std::size_t capacity = kDefaultCapacity,
                            Platform::LogLevel minLevel = Platform::LogLevel::Info);
    ~DebugLogBuffer();
    DebugLogBuffer(const DebugLogBuffer&) = delete;
    DebugLogBuffer& operator=(const DebugLogBuffer&) = delete;

    // Oldest first.
    std::vector<std::string> Lines() const;
    // The lines joined with "\n".
    std::string Text() const;
    std::function<std::string()> Getter() const;
    void Clear();

    static std::string FormatLine(const Platform::LogEntry& entry);

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<std::string> lines; // ring of `capacity`, under `mutex`
        std::size_t next = 0;           // slot of the next line once the ring is full
        std::size_t capacity = 0;
        Platform::LogLevel minLevel = Platform::LogLevel::Info;
        void Add(std::string line);
        std::vector<std::string> Ordered() const;
    };
    static std::string Join(const std::vector<std::string>& lines);

    std::shared_ptr<State> m_state;
    int m_sinkId;
};

} // namespace Vorex::Core
