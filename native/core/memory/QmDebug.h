// native/core/memory/QmDebug.h
//
// QmDebug — the logging facade of the native layer. The allocators report heap creation and temporary-heap
// fallbacks through it, the ECS core asks whether debug checks are on, the application core logs failed
// start-up steps with a context that names the step.
// A call of level L passes when `enable` is true, `level` <= L and a handler is installed; otherwise it does
// nothing (and formats nothing). A passing call with a context sends "target[" + context message + "] " +
// text, without one the text itself. The format calls format first (CompositeFormat: a hole without an
// argument raises FormatException and nothing is logged), then add the prefix.
// Threads: any thread; the settings are atomic and the handler is swapped as a whole, so a call goes to
// whichever handler is installed at its moment. The handler must be thread-safe itself.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "native/core/memory/CompositeFormat.h"
#include "native/core/memory/IQmDebug.h"

namespace VeRaze {

class QmDebug {
public:
    enum class LogLevel : std::int32_t { Log = 0, Warning = 1, Error = 2, Exception = 3, None = 4 };

    static constexpr const char* kTargetPrefix = "target[";
    static constexpr const char* kTargetSuffix = "] ";
    static constexpr const char* kNoHandler = "QmDebug has no handler";

    // Minimum level that passes; None silences everything. Log at first.
    static LogLevel level();
    static void SetLevel(LogLevel value);
    // Master switch; true at first.
    static bool enable();
    static void SetEnable(bool value);
    // The receiver of all output; a DefaultDebug at first. May be set to null, which silences everything.
    static std::shared_ptr<IQmDebug> handler();
    static void SetHandler(std::shared_ptr<IQmDebug> value);
    // The settings as a new process has them.
    static void Reset();

    // The handler's switch; std::logic_error(kNoHandler) without a handler.
    static bool DebugEnabled();
    static void SetDebugEnabled(bool value);

    static void Log(const IDebugContext* self, std::string_view message) { Send(LogLevel::Log, self, message); }
    static void Log(std::string_view message) { Log(nullptr, message); }
    static void LogWarning(const IDebugContext* self, std::string_view message) {
        Send(LogLevel::Warning, self, message);
    }
    static void LogWarning(std::string_view message) { LogWarning(nullptr, message); }
    static void LogError(const IDebugContext* self, std::string_view message) { Send(LogLevel::Error, self, message); }
    static void LogError(std::string_view message) { LogError(nullptr, message); }

    template <class... Args>
    static void LogFormat(const IDebugContext* self, std::string_view format, const Args&... args) {
        if (Passes(LogLevel::Log))
            Send(LogLevel::Log, self, framework::Native::core::Format(format, args...));
    }
    template <class... Args> static void LogFormat(std::string_view format, const Args&... args) {
        LogFormat(nullptr, format, args...);
    }
    template <class... Args>
    static void LogWarningFormat(const IDebugContext* self, std::string_view format, const Args&... args) {
        if (Passes(LogLevel::Warning))
            Send(LogLevel::Warning, self, framework::Native::core::Format(format, args...));
    }
    template <class... Args> static void LogWarningFormat(std::string_view format, const Args&... args) {
        LogWarningFormat(nullptr, format, args...);
    }
    template <class... Args>
    static void LogErrorFormat(const IDebugContext* self, std::string_view format, const Args&... args) {
        if (Passes(LogLevel::Error))
            Send(LogLevel::Error, self, framework::Native::core::Format(format, args...));
    }
    template <class... Args> static void LogErrorFormat(std::string_view format, const Args&... args) {
        LogErrorFormat(nullptr, format, args...);
    }

    // With a context: an error line "target[...] " + ExceptionText; without: the exception itself.
    static void LogException(const IDebugContext* self, const std::exception& exception);
    static void LogException(const std::exception& exception) { LogException(nullptr, exception); }
    static void AssertFormat(bool condition, std::string_view fmt);

    // The text of an exception: its demangled type name, ": " and its message (the name alone for an empty
    // message).
    static std::string ExceptionText(const std::exception& exception);

private:
    static bool Passes(LogLevel callLevel);
    static void Send(LogLevel callLevel, const IDebugContext* self, std::string_view text);
};

} // namespace VeRaze
