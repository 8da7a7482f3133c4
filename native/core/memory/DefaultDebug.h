// native/core/memory/DefaultDebug.h
//
// DefaultDebug — QmDebug's handler until the application installs its own: one line on standard output per
// call ("INFO[...]", "WARNING[...]", "ERROR[...]", "EXCEPTION[...]"), a failed assertion as the error line
// "ERROR[ASSERT-[...]]". Each line is written with one call, so lines from several threads do not mix.
// Given a line writer, it words the same lines and hands each to the writer instead of standard output: the
// application's log installs one so that the native layer's lines reach the platform log.
// DefaultDebugContext names an object by its dynamic type.
#pragma once
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>

#include "native/core/memory/IQmDebug.h"
#include "native/core/memory/TypeText.h"

namespace VeRaze {

class DefaultDebug : public IQmDebug {
public:
    static constexpr const char* kInfo = "INFO[{0}]";
    static constexpr const char* kWarning = "WARNING[{0}]";
    static constexpr const char* kError = "ERROR[{0}]";
    static constexpr const char* kException = "EXCEPTION[{0}]";
    static constexpr const char* kAssertPrefix = "ASSERT-[";
    static constexpr const char* kAssertSuffix = "]";

    // Which call worded a line (a failed assertion is an Error line).
    enum class LineKind { Info, Warning, Error, Exception };
    // Receives each line without its line end, on whichever thread logged; it must be thread-safe itself.
    using LineWriter = std::function<void(LineKind kind, const std::string& line)>;

    // Lines go to standard output.
    DefaultDebug() = default;
    // Lines go to `writer`; a null writer means standard output.
    explicit DefaultDebug(LineWriter writer) : m_writer(std::move(writer)) {}

    bool DebugEnabled() const override { return m_debugEnabled.load(std::memory_order_relaxed); }
    void SetDebugEnabled(bool value) override { m_debugEnabled.store(value, std::memory_order_relaxed); }
    void Log(const std::string& message) override;
    void LogWarning(const std::string& message) override;
    void LogError(const std::string& message) override;
    void LogException(const std::exception& exception) override;
    void AssetFormat(bool condition, const std::string& fmt) override;

private:
    void Write(LineKind kind, const char* pattern, const std::string& text) const;

    std::atomic<bool> m_debugEnabled{true};
    const LineWriter m_writer; // set at construction, never changed
};

// The context of an object: its message is the namespace-qualified name of the object's dynamic type, or none
// for a null object.
class DefaultDebugContext : public IDebugContext {
public:
    template <class T>
    explicit DefaultDebugContext(const T* obj)
        : _obj(obj), _message(obj ? std::optional<std::string>(framework::Native::core::FullTypeName(typeid(*obj)))
                                  : std::nullopt) {}

    const std::string* message() const override { return _message ? &*_message : nullptr; }
    const void* obj() const { return _obj; }

private:
    const void* _obj;
    std::optional<std::string> _message;
};

} // namespace VeRaze
