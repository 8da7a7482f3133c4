// shadow-cache/LogManager.h
//
// LogManager — the shadow cache's level-filtered log: every level is off at creation, and a message goes out
// only while its level is enabled, wrapped as "<color=#RRGGBB> message </color>" (white for the three log
// calls) on the platform log of its level. StringManager — one shared text builder for messages. Timer — a
// scoped stopwatch whose reading is not reported.
// Threads: main thread only; the shared builder is not re-entrant.
#pragma once
#include <cstdint>
#include <optional>
#include <stack>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Stopwatch.h"
#include "shadow-cache/Singleton.h"

namespace ShadowCache {

enum class ELogLevel : std::int32_t { Off = 0, General = 1, Warning = 2, Error = 4 };

class StringManager : public Singleton<StringManager> {
public:
    StringManager() { m_sb->reserve(100); }
    // None when the builder is gone.
    std::optional<std::string> ConcatStr(const std::vector<std::string_view>& texts);
    std::optional<std::string> ConcatStr(const std::vector<double>& values);
    // Pops the stack from top to bottom, separator between neighbours only; the stack ends empty. An empty stack
    // gives an empty text rather than failing.
    std::optional<std::string> ConcatStrStack(std::stack<std::string>& stack, const std::string* separator);
    void OnDisable() override;

private:
    std::unique_ptr<std::string> m_sb = std::make_unique<std::string>();
};

class LogManager : public Singleton<LogManager> {
public:
    void SetLogEnabled(ELogLevel level, bool enabled);
    void EnableLogLevel(ELogLevel level);
    void DisableLogLevel(ELogLevel level);
    bool IsLogLevelEnable(ELogLevel level) const;
    static bool IsLogLevelEnable(std::int32_t flags, ELogLevel level);
    bool Enabled() const { return false; }

    void Log(std::string_view message);
    void LogWarning(std::string_view message);
    void LogError(std::string_view message);
    void LogCore(std::string_view message, ELogLevel level, Platform::Color colour);
    void OnDisable() override;

    const std::string& LastMessage() const { return m_logStr; }

private:
    std::string m_logStr;
    std::string m_colorStr;
    std::int32_t m_logLevelFlag = 0;
};

class Timer {
public:
    enum class EType { None = 0, Ticks = 1, Millisecond = 2, Second = 3 };
    explicit Timer(EType type, std::string tag = {});
    ~Timer() { Dispose(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    void Dispose();

private:
    EType m_type;
    std::unique_ptr<Platform::Stopwatch> m_watch;
    std::string m_tag;
};

} // namespace ShadowCache
