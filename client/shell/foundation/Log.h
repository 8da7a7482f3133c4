// client/shell/foundation/Log.h
//
// Log — the one logging facade of the client shell and the game code. It builds a line (the server-zone clock
// time, a level label, the values joined by tabs), wraps it in a colour markup tag and hands it to the installed
// sink; it writes nothing itself, and without sinks nothing is written and nothing fails.
//     "[09:05:07-042][Info]a\t1" inside "<color=#ff00ff>" ... "</color>"
// Values are texts, numbers (culture-independent), bools ("True"/"False") and nullptr (the empty text).
// Each level has a one-shot colour slot for its next line, cleared by every call of that level, written or gated.
// Threads: lines may be logged from any thread as far as the sinks allow. The colour slots are guarded, so a colour
// set on one thread is taken whole by one line, possibly another thread's; the handlers and flags are set at
// start-up, before lines are logged from other threads.
#pragma once
#include <atomic>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Vorex::Shell {

// An error that carries a data dictionary and a stack trace of its own, as errors passed on from script or
// remote code do; Log::Exception reports its "Message" and "StackTrace" entries.
class IExceptionDetails {
public:
    virtual ~IExceptionDetails() = default;
    virtual const std::map<std::string, std::string>& Data() const = 0;
    virtual std::string StackTrace() const = 0;
};

// One level's one-shot colour, guarded: Take hands it out once.
class ColorSlot {
public:
    void Set(std::string color);
    std::optional<std::string> Get() const;
    std::optional<std::string> Take();
    void Clear() { Take(); }

private:
    mutable std::mutex m_mutex;
    std::optional<std::string> m_color; // under m_mutex
};

class Log {
public:
    using Handler = std::function<void(const std::string&)>;

    static constexpr const char* defaultinfocolor = "#ff00ff";
    static constexpr const char* defaultdebugcolor = "#66ccff";
    static constexpr const char* defaultwarncolor = "orange";
    static constexpr const char* defaulterrorcolor = "red";
    // {0}: the stamp, {1}: the joined values.
    static constexpr const char* kErrorLine = "[{0}][Exception]{1}";
    static constexpr const char* kTraceLabel = "][Trace]";
    static constexpr const char* kInfoLabel = "][Info]";
    static constexpr const char* kDebugLabel = "][Debug]";
    static constexpr const char* kWarningLabel = "][Warning]";
    static constexpr const char* kColorOpen = "<color=";
    static constexpr const char* kColorClose = "</color>";
    // {0}: message, {1}: the call stack.
    static constexpr const char* kException0 = "[Error0]{0}\n{1}";
    // {0}: message, {1}: the "Message" entry, {2}: the "StackTrace" entry.
    static constexpr const char* kException2 = "[Error2]{0} {1}\n{2}";
    static constexpr const char* kException1 = "[Error1]";

    static inline std::atomic<bool> NoColor{false};
    static inline std::atomic<bool> disabledebuglog{false};
    static inline std::atomic<bool> disableinfolog{false};

    static inline std::function<void(const std::string&, const std::string&)> GlobalDiagnosticsContextHandler;
    static inline Handler logHandler;
    static inline Handler errorHandler;
    // Slots kept for the game code; nothing here calls them.
    static inline Handler stressHandler, profilerHandler, wmgamelogHandler, wmsnapshotHandler, startuplogHandler,
        extraErrorHandler, extraFileHandler, extraProtoSendRecvMsg;

    static inline ColorSlot color_info, color_debug, color_warn, color_error;

    template <class... Args> static void Trace(const Args&... args) {
        Level(kTraceLabel, false, color_info, defaultinfocolor, args...);
    }
    template <class... Args> static void Info(const Args&... args) {
        Level(kInfoLabel, disableinfolog, color_info, defaultinfocolor, args...);
    }
    template <class... Args> static void Debug(const Args&... args) {
        Level(kDebugLabel, disabledebuglog, color_debug, defaultdebugcolor, args...);
    }
    template <class... Args> static void Warning(const Args&... args) {
        Level(kWarningLabel, disabledebuglog, color_warn, defaultwarncolor, args...);
    }
    // No values: the text is the current call stack. Built (stamp first) even without a sink.
    template <class... Args> static void Error(const Args&... args) {
        if constexpr (sizeof...(Args) == 0)
            WriteError(Stamp(), std::nullopt);
        else {
            std::string stamp = Stamp();
            WriteError(std::move(stamp), Join(args...));
        }
    }
    // Passes one text to Error: [Error0] for a null error, [Error2] for one with a data dictionary, else [Error1].
    static void Exception(const std::exception* ex, std::string_view message);
    // Raises std::runtime_error(log), or with the call stack when log is empty, when condition is false.
    static void Assert(bool condition, std::string_view log);
    static void GlobalDiagnosticsContextSet(const std::string& tag, const std::string& value);
    // Writes nothing; clears color_debug.
    template <class... Args> static void DebugRed(const Args&...) { color_debug.Clear(); }

    // The text of one value.
    static void AppendText(std::string& out, std::string_view value) { out += value; }
    static void AppendText(std::string& out, const char* value) {
        if (value)
            out += value;
    }
    static void AppendText(std::string& out, const std::string& value) { out += value; }
    static void AppendText(std::string&, std::nullptr_t) {}
    static void AppendText(std::string& out, bool value) { out += value ? "True" : "False"; }
    static void AppendText(std::string& out, char value) { out += value; }
    template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> &&
             !std::is_same_v<T, char>) static void AppendText(std::string& out, T value) {
        char digits[64];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        out.append(digits, result.ptr);
    }

    // Values that give their own text (big integers).
    template <class T>
    requires requires(const T& v) {
        { v.str() } -> std::convertible_to<std::string>;
    }
    static void AppendText(std::string& out, const T& value) { out += value.str(); }

    template <class... Args> static std::string Join(const Args&... args) {
        std::string out;
        bool first = true;
        ((first ? void(first = false) : void(out += '\t'), AppendText(out, args)), ...);
        return out;
    }

private:
    template <class... Args>
    static void Level(const char* label, bool gated, ColorSlot& slot, const char* fallback, const Args&... args) {
        if (gated || !logHandler) {
            slot.Clear();
            return;
        }
        WriteLevel(label, slot, fallback, Join(args...));
    }
    static std::string Stamp();
    static void WriteLevel(const char* label, ColorSlot& slot, const char* fallback, std::string joined);
    static void WriteError(std::string stamp, std::optional<std::string> joined);
    static std::string ColoredLog(std::string log, const std::optional<std::string>& color);
};

} // namespace Vorex::Shell
