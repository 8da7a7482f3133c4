#include "native/core/memory/QmDebug.h"

#include <atomic>
#include <stdexcept>

#include "native/core/memory/DefaultDebug.h"
#include "native/core/memory/TypeText.h"
#include "platform/process/ProcessReset.h"

namespace VeRaze {
namespace {

struct Settings {
    std::atomic<QmDebug::LogLevel> level{QmDebug::LogLevel::Log};
    std::atomic<bool> enable{true};
    std::atomic<std::shared_ptr<IQmDebug>> handler{std::make_shared<DefaultDebug>()};
};

Settings& TheSettings() {
    static Settings settings;
    return settings;
}

std::string WithContext(const IDebugContext* self, std::string_view text) {
    if (!self)
        return std::string(text);
    const std::string* name = self->message();
    std::string out = QmDebug::kTargetPrefix;
    if (name)
        out += *name;
    out += QmDebug::kTargetSuffix;
    out += text;
    return out;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::NativeCore, "QmDebug", [] { QmDebug::Reset(); });

} // namespace

QmDebug::LogLevel QmDebug::level() {
    return TheSettings().level.load();
}

void QmDebug::SetLevel(LogLevel value) {
    TheSettings().level.store(value);
}

bool QmDebug::enable() {
    return TheSettings().enable.load();
}

void QmDebug::SetEnable(bool value) {
    TheSettings().enable.store(value);
}

std::shared_ptr<IQmDebug> QmDebug::handler() {
    return TheSettings().handler.load();
}

void QmDebug::SetHandler(std::shared_ptr<IQmDebug> value) {
    TheSettings().handler.store(std::move(value));
}

void QmDebug::Reset() {
    SetLevel(LogLevel::Log);
    SetEnable(true);
    SetHandler(std::make_shared<DefaultDebug>());
}

bool QmDebug::DebugEnabled() {
    auto h = handler();
    if (!h)
        throw std::logic_error(kNoHandler);
    return h->DebugEnabled();
}

void QmDebug::SetDebugEnabled(bool value) {
    auto h = handler();
    if (!h)
        throw std::logic_error(kNoHandler);
    h->SetDebugEnabled(value);
}

bool QmDebug::Passes(LogLevel callLevel) {
    const Settings& s = TheSettings();
    return s.enable.load() && static_cast<std::int32_t>(s.level.load()) <= static_cast<std::int32_t>(callLevel) &&
           s.handler.load() != nullptr;
}

void QmDebug::Send(LogLevel callLevel, const IDebugContext* self, std::string_view text) {
    if (!Passes(callLevel))
        return;
    auto h = handler();
    if (!h)
        return;
    const std::string line = WithContext(self, text);
    switch (callLevel) {
    case LogLevel::Log:
        h->Log(line);
        break;
    case LogLevel::Warning:
        h->LogWarning(line);
        break;
    default:
        h->LogError(line);
        break;
    }
}

void QmDebug::LogException(const IDebugContext* self, const std::exception& exception) {
    if (!Passes(LogLevel::Exception))
        return;
    auto h = handler();
    if (!h)
        return;
    if (self)
        h->LogError(WithContext(self, ExceptionText(exception)));
    else
        h->LogException(exception);
}

void QmDebug::AssertFormat(bool condition, std::string_view fmt) {
    if (!Passes(LogLevel::Exception))
        return;
    if (auto h = handler())
        h->AssetFormat(condition, std::string(fmt));
}

std::string QmDebug::ExceptionText(const std::exception& exception) {
    std::string text = framework::Native::core::FullTypeName(typeid(exception));
    const char* message = exception.what();
    if (message && *message) {
        text += ": ";
        text += message;
    }
    return text;
}

} // namespace VeRaze
