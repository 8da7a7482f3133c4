// framework/core/kernel/Logger.h
//
// Logger — the framework's tagged log facade. A message is "[tag] " (when a tag is given), then each value's
// text followed by a blank ("null" for an absent value), then "\n"; with time it starts with
// "[yyyy/MM/dd HH:mm:ss] " in local time. Each call builds its whole message before writing it.
// Threads: any thread. LogToFile holds one lock around its lookup, open, write and flush.
#pragma once
#include <charconv>
#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/Stream.h"

namespace Vorex::Core {

// One value of a log list, turned into its text form when the call is made.
class LogArg {
public:
    LogArg(std::nullptr_t) : m_isNull(true) {}
    LogArg(const char* text) : m_isNull(text == nullptr), m_text(text ? text : "") {}
    LogArg(std::string_view text) : m_text(text) {}
    LogArg(const std::string& text) : m_text(text) {}
    LogArg(bool value) : m_text(value ? "True" : "False") {}
    LogArg(char c) : m_text(1, c) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) LogArg(T value) : m_text(std::to_string(value)) {}
    template <std::floating_point T> LogArg(T value) {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_text.assign(buffer, result.ptr);
    }
    template <class T> LogArg(const std::optional<T>& value) {
        if (value)
            *this = LogArg(*value);
        else
            m_isNull = true;
    }

    bool IsNull() const { return m_isNull; }
    const std::string& Text() const { return m_text; }

private:
    bool m_isNull = false;
    std::string m_text;
};

// A list of values, or none.
class LogList {
public:
    LogList(std::nullopt_t) {}
    LogList(std::initializer_list<LogArg> values) : m_values(values), m_present(true) {}
    LogList(std::vector<LogArg> values) : m_values(std::move(values)), m_present(true) {}
    bool Present() const { return m_present; }
    const std::vector<LogArg>& Values() const { return m_values; }

private:
    std::vector<LogArg> m_values;
    bool m_present = false;
};

using LogTag = std::optional<std::string_view>;

class Logger {
public:
    static void Log(LogTag tag, const LogList& list = std::nullopt);
    static void LogWarning(LogTag tag, const LogList& list = std::nullopt);
    static void LogError(LogTag tag, const LogList& list = std::nullopt);
    static void Log(bool withTime, LogTag tag, const LogList& list);
    // Formats with time and appends to the file at `virtualPath`; the file stays open until quit.
    static void LogToFile(const std::string& virtualPath, LogTag tag, const LogList& list);

    // The message text as the other operations write it.
    static std::string Format(bool withTime, LogTag tag, const LogList& list);

    // How LogToFile opens a virtual file for appending. Installed by the file system; until then files
    // are opened under the writable folder.
    using FileOpener = std::function<std::unique_ptr<Platform::Stream>(const std::string& virtualPath)>;
    static void SetFileOpener(FileOpener opener);

    // Closes every file LogToFile opened (runs at quit). A failing close leaves the step with its error
    // and keeps the map's entries.
    static void CloseAllFiles();
    static std::size_t OpenFileCount();
};

// A subsystem's log: `Owner::kTag` on every entry, at information, warning or error level
// (struct MyLogger : TaggedLogger<MyLogger> { static constexpr const char* kTag = "My"; }).
template <class Owner> struct TaggedLogger {
    static void Log(const LogList& items) { Logger::Log(Owner::kTag, items); }
    static void LogWarning(const LogList& items) { Logger::LogWarning(Owner::kTag, items); }
    static void LogError(const LogList& items) { Logger::LogError(Owner::kTag, items); }
};

} // namespace Vorex::Core
