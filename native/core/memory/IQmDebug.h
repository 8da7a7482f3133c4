// native/core/memory/IQmDebug.h
//
// IQmDebug — the receiver of QmDebug's output. The application installs its own (the shell's log facade);
// DefaultDebug writes lines to standard output. QmDebug calls it from whichever thread logs, so an
// implementation must be thread-safe itself.
#pragma once
#include <exception>
#include <string>

namespace VeRaze {

class IQmDebug {
public:
    virtual ~IQmDebug() = default;
    virtual bool DebugEnabled() const = 0;
    virtual void SetDebugEnabled(bool value) = 0;
    virtual void Log(const std::string& message) = 0;
    virtual void LogWarning(const std::string& message) = 0;
    virtual void LogError(const std::string& message) = 0;
    virtual void LogException(const std::exception& exception) = 0;
    // Reports `fmt` as a failed assertion when `condition` is false.
    virtual void AssetFormat(bool condition, const std::string& fmt) = 0;
};

// Names the source of a message: QmDebug puts "target[" + message + "] " in front of it.
class IDebugContext {
public:
    virtual ~IDebugContext() = default;
    // None when there is nothing to name; the brackets of the prefix then stay empty.
    virtual const std::string* message() const = 0;
};

} // namespace VeRaze
