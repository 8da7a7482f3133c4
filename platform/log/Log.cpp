/*
 * Hands each entry to the optional console echo and then to the registered sinks. Write copies the
 * sink pointers under the registry lock and calls them after releasing it, so a sink can log, add
 * or remove sinks without a deadlock. LogCapture is such a sink: it appends to a State with a
 * mutex of its own, and its queries lock that mutex.
 */
#include "platform/log/Log.h"

#include <atomic>
#include <cstdio>
#include <utility>

#include "platform/log/ConsoleText.h"

namespace Platform {
namespace {

struct SinkRegistry {
    std::mutex mutex;
    int nextId = 1;
    // Shared ownership keeps a sink alive in the list Write has copied, even if RemoveSink drops
    // it here meanwhile.
    std::vector<std::pair<int, std::shared_ptr<LogSink>>> sinks;
    std::atomic<bool> echo{false};
};

SinkRegistry& Registry() {
    // Built on first use, and thread-safe by the language rules, so static objects in other source
    // files can log during their own construction.
    static SinkRegistry registry;
    return registry;
}

} // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "Info";
    case LogLevel::Warning:
        return "Warning";
    case LogLevel::Error:
        return "Error";
    case LogLevel::Exception:
        return "Exception";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "Unknown";
}

void Log::Write(LogLevel level, std::string_view message) {
    auto& registry = Registry();
    LogEntry entry{level, std::string(message)};
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(registry.mutex);
        sinks.reserve(registry.sinks.size());
        for (auto& [id, sink] : registry.sinks)
            sinks.push_back(sink);
    }
    // Relaxed order is enough because the flag guards no other data.
    if (registry.echo.load(std::memory_order_relaxed))
        WriteConsoleLine(entry, stderr);
    // A sink removed after the copy was made can still receive this entry. An exception from a
    // sink reaches the caller, and the sinks after it are not called.
    for (auto& sink : sinks)
        (*sink)(entry);
}

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}
void Log::Exception(const std::exception& e) {
    Write(LogLevel::Exception, e.what());
}
void Log::Exception(std::string_view message) {
    Write(LogLevel::Exception, message);
}

int Log::AddSink(LogSink sink) {
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    int id = registry.nextId++;
    registry.sinks.emplace_back(id, std::make_shared<LogSink>(std::move(sink)));
    return id;
}

void Log::RemoveSink(int id) {
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // An id that is not registered removes nothing.
    std::erase_if(registry.sinks, [id](const auto& item) { return item.first == id; });
}

void Log::Initialize() {
    (void)Registry();
}

void Log::SetConsoleEcho(bool on) {
    Registry().echo.store(on);
}

LogCapture::LogCapture() : m_state(std::make_shared<State>()) {
    // The sink holds the State and not the LogCapture, because a call already under way on another
    // thread may outlast the destructor.
    auto state = m_state;
    m_sinkId = Log::AddSink([state](const LogEntry& entry) {
        std::lock_guard lock(state->mutex);
        state->entries.push_back(entry);
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(m_sinkId);
}

std::vector<LogEntry> LogCapture::Entries() const {
    // The copy is made under the lock, so the caller can walk it while other threads go on
    // logging.
    std::lock_guard lock(m_state->mutex);
    return m_state->entries;
}

bool LogCapture::Has(LogLevel level, std::string_view message) const {
    std::lock_guard lock(m_state->mutex);
    for (auto& e : m_state->entries)
        if (e.level == level && e.message == message)
            return true;
    return false;
}

bool LogCapture::HasContaining(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(m_state->mutex);
    for (auto& e : m_state->entries)
        if (e.level == level && e.message.find(fragment) != std::string::npos)
            return true;
    return false;
}

std::size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(m_state->mutex);
    std::size_t n = 0;
    for (auto& e : m_state->entries)
        n += e.level == level ? 1 : 0;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_state->mutex);
    m_state->entries.clear();
}

} // namespace Platform
