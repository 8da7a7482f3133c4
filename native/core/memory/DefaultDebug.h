// native/core/memory/DefaultDebug.h
//
// DefaultDebug — QmDebug's handler until the application installs its own: one line on standard output per
// call ("INFO[...]", "WARNING[...]", "ERROR[...]", "EXCEPTION[...]"), a failed assertion as the error line
// "ERROR[ASSERT-[...]]". Each line is written with one call, so lines from several threads do not mix.
// DefaultDebugContext names an object by its dynamic type.
#pragma once
#include <atomic>
#include <optional>
#include <string>
#include <typeinfo>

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

    bool DebugEnabled() const override { return m_debugEnabled.load(std::memory_order_relaxed); }
    void SetDebugEnabled(bool value) override { m_debugEnabled.store(value, std::memory_order_relaxed); }
    void Log(const std::string& message) override;
    void LogWarning(const std::string& message) override;
    void LogError(const std::string& message) override;
    void LogException(const std::exception& exception) override;
    void AssetFormat(bool condition, const std::string& fmt) override;

private:
    std::atomic<bool> m_debugEnabled{true};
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
