// platform/log/Log.h
//
// The engine log: four levels and a list of sinks. Every framework log line ends here, so a test
// adds a sink (or a LogCapture) and asserts on the exact text instead of reading stderr.
// Threads: every call may come from any thread. Sinks run on the logging thread, outside the lock,
// so a sink may log again.
#pragma once
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class LogLevel { Info, Warning, Error, Exception };

// Short name of a level, as the console echo prints it ("Info", "Warning", ...).
const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string message;
};

using LogSink = std::function<void(const LogEntry&)>;

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // Logs the exception's type-independent text (what()) at exception level.
    static void Exception(const std::exception& e);
    static void Exception(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Returns an id for RemoveSink. Sinks are called in the order they were added.
    static int AddSink(LogSink sink);
    static void RemoveSink(int id);

    // Echo every line to stderr ("[Level] message", its markup as ConsoleText.h shows it). Off by default so tests
    // stay quiet.
    static void SetConsoleEcho(bool on);

    // Creates the log's state now. A static object that may log from its destructor calls this in its
    // constructor, so that the log is destroyed after it.
    static void Initialize();
};

// Collects every log entry written while it lives. For tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    // True when some entry of `level` has exactly `message`.
    bool Has(LogLevel level, std::string_view message) const;
    // True when some entry of `level` contains `fragment`.
    bool HasContaining(LogLevel level, std::string_view fragment) const;
    std::size_t Count(LogLevel level) const;
    void Clear();

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<LogEntry> entries;
    };
    std::shared_ptr<State> m_state;
    int m_sinkId;
};

} // namespace Platform
