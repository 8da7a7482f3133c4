/*
 * Filters messages by level bits, builds their text in a shared string builder and passes them to
 * the platform log. The three log calls funnel into LogCore, which gets its text from
 * StringManager and keeps the last one in m_logStr. Each join clears the builder first and returns
 * a copy, so a later join cannot alter an earlier result. The stopwatch timer works independently
 * of both.
 */
#include "shadow-cache/LogManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/log/Log.h"

namespace ShadowCache {
namespace {

constexpr const char* kColorOpen = "<color=#";
constexpr const char* kColorClose = " </color>";

// Clamping first keeps the result in 0..255, hence two hex digits: 0.5 gives 127.5, rounded to 128
// (80), and 1.7 gives 255 (FF).
int Channel(float value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

std::optional<std::string> StringManager::ConcatStr(const std::vector<std::string_view>& texts) {
    if (!m_sb)
        return std::nullopt;
    m_sb->clear();
    for (auto text : texts)
        m_sb->append(text);
    return *m_sb;
}

std::optional<std::string> StringManager::ConcatStr(const std::vector<double>& values) {
    if (!m_sb)
        return std::nullopt;
    m_sb->clear();
    char buffer[32];
    for (double value : values) {
        // %g keeps six significant digits, so 1234567 becomes 1.23457e+06 and always fits the
        // buffer. Nothing separates the values: 1 and 2.5 join as "12.5".
        std::snprintf(buffer, sizeof buffer, "%g", value);
        m_sb->append(buffer);
    }
    return *m_sb;
}

std::optional<std::string> StringManager::ConcatStrStack(std::stack<std::string>& stack, const std::string* separator) {
    // Returning before the first pop leaves the caller's stack untouched on failure.
    if (!separator || !m_sb)
        return std::nullopt;
    m_sb->clear();
    while (!stack.empty()) {
        m_sb->append(stack.top());
        stack.pop();
        // Tested after the pop, so no separator trails: pushing a then b with "/" gives "b/a".
        if (!stack.empty())
            m_sb->append(*separator);
    }
    return *m_sb;
}

void StringManager::OnDisable() {
    Singleton::OnDisable();
    if (m_sb)
        m_sb->clear();
    m_sb.reset();
}

void LogManager::SetLogEnabled(ELogLevel level, bool enabled) {
    if (enabled)
        EnableLogLevel(level);
    else
        DisableLogLevel(level);
}
void LogManager::EnableLogLevel(ELogLevel level) {
    m_logLevelFlag |= static_cast<std::int32_t>(level);
}
void LogManager::DisableLogLevel(ELogLevel level) {
    m_logLevelFlag &= ~static_cast<std::int32_t>(level);
}
bool LogManager::IsLogLevelEnable(ELogLevel level) const {
    return IsLogLevelEnable(m_logLevelFlag, level);
}
// Flags 5 (General and Error) give 4 for Error, so true, and 0 for Warning, so false. Off has no
// bits and is never enabled.
bool LogManager::IsLogLevelEnable(std::int32_t flags, ELogLevel level) {
    return (flags & static_cast<std::int32_t>(level)) > 0;
}

void LogManager::Log(std::string_view message) {
    LogCore(message, ELogLevel::General, Platform::Color::White());
}
void LogManager::LogWarning(std::string_view message) {
    LogCore(message, ELogLevel::Warning, Platform::Color::White());
}
void LogManager::LogError(std::string_view message) {
    LogCore(message, ELogLevel::Error, Platform::Color::White());
}

void LogManager::LogCore(std::string_view message, ELogLevel level, Platform::Color colour) {
    if ((static_cast<std::int32_t>(level) & m_logLevelFlag) < 1 || message.empty())
        return;
    // Six hex digits and the terminator take seven bytes.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", Channel(colour.r), Channel(colour.g), Channel(colour.b));
    m_colorStr = hex;
    auto text = StringManager::Instance().ConcatStr({kColorOpen, m_colorStr, "> ", message, kColorClose});
    m_logStr = text ? *text : std::string();
    switch (level) {
    case ELogLevel::General:
        Platform::Log::Info(m_logStr);
        break;
    case ELogLevel::Warning:
        Platform::Log::Warning(m_logStr);
        break;
    case ELogLevel::Error:
        Platform::Log::Error(m_logStr);
        break;
    default:
        break;
    }
}

void LogManager::OnDisable() {
    Singleton::OnDisable();
    m_logStr.clear();
    m_colorStr.clear();
}

Timer::Timer(EType type, std::string tag)
    : m_type(type), m_watch(std::make_unique<Platform::Stopwatch>(Platform::Stopwatch::StartNew())),
      m_tag(std::move(tag)) {}

void Timer::Dispose() {
    if (!m_watch)
        return;
    m_watch->Stop();
    [[maybe_unused]] std::int64_t reading = 0;
    if (m_type == EType::Ticks)
        reading = m_watch->ElapsedTicks();
    else if (m_type == EType::Millisecond || m_type == EType::Second)
        reading = m_watch->ElapsedMilliseconds();
    // Dropping the watch makes a second call return early, so the destructor may follow an
    // explicit Dispose.
    m_watch.reset();
}

} // namespace ShadowCache
