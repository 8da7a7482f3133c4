/*
 * Builds finished log lines and passes them to the installed handlers. The header's level
 * templates check the gate and the handler before calling in here, while an error line is built
 * first and its handler checked last. Both paths take the level's one-shot colour, fall back to a
 * default and wrap the whole text. Exception reports are formatted first and then go through
 * Error, so they share its colour and handler.
 */
#include "client/shell/foundation/Log.h"

#include <stdexcept>

#include "client/shell/foundation/DateTimeHelper.h"
#include "client/shell/foundation/TextFormat.h"
#include "platform/engine/CallStack.h"
#include "platform/process/ProcessReset.h"

namespace Vorex::Shell {

namespace {

// The constant exists so that the registration runs during static initialization; the callback
// puts the shared static state back to its starting values.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Client, "Log", [] {
        Log::NoColor = false;
        Log::disabledebuglog = false;
        Log::disableinfolog = false;
        Log::GlobalDiagnosticsContextHandler = nullptr;
        for (Log::Handler* h : {&Log::logHandler, &Log::errorHandler, &Log::stressHandler, &Log::profilerHandler,
                                &Log::wmgamelogHandler, &Log::wmsnapshotHandler, &Log::startuplogHandler,
                                &Log::extraErrorHandler, &Log::extraFileHandler, &Log::extraProtoSendRecvMsg})
            *h = nullptr;
        for (ColorSlot* slot : {&Log::color_info, &Log::color_debug, &Log::color_warn, &Log::color_error})
            slot->Clear();
    });

} // namespace

void ColorSlot::Set(std::string color) {
    std::lock_guard lock(m_mutex);
    m_color = std::move(color);
}

std::optional<std::string> ColorSlot::Get() const {
    std::lock_guard lock(m_mutex);
    return m_color;
}

std::optional<std::string> ColorSlot::Take() {
    std::lock_guard lock(m_mutex);
    // Moving out of an optional leaves it engaged with a moved-from string, so the reset below is
    // what really empties the slot.
    std::optional<std::string> color = std::move(m_color);
    m_color.reset();
    return color;
}

std::string Log::Stamp() {
    return DateTimeHelper::GetServerFriendlyTime(true, true);
}

std::string Log::ColoredLog(std::string log, const std::optional<std::string>& color) {
    if (NoColor || !color || color->empty())
        return log;
    return std::string(kColorOpen) + *color + ">" + log + kColorClose;
}

namespace {
std::optional<std::string> ColourOf(ColorSlot& slot, const char* fallback) {
    std::optional<std::string> color = slot.Take();
    // An empty colour counts as unset, since ColoredLog would otherwise leave the line without
    // markup.
    return color && !color->empty() ? color : std::optional<std::string>(fallback);
}
} // namespace

void Log::WriteLevel(const char* label, ColorSlot& slot, const char* fallback, std::string joined) {
    // The label begins with the bracket that closes the stamp: "[" + "09:05:07-042" + "][Info]" +
    // "a".
    std::string text = "[" + Stamp() + label + joined;
    text = ColoredLog(std::move(text), ColourOf(slot, fallback));
    // Called without a check because Level has already returned when no handler is set; an empty
    // std::function would throw here.
    logHandler(text);
}

void Log::WriteError(std::string stamp, std::optional<std::string> joined) {
    // No value and an empty value differ: Error() logs the call stack, Error("") logs a line with
    // nothing after the label.
    std::string text = joined ? FormatText(kErrorLine, {stamp, *joined})
                              : "[" + stamp + "][Exception]" + Platform::CallStack::Current(1);
    // The colour is taken before the handler check, so an error without a handler still uses it
    // up.
    text = ColoredLog(std::move(text), ColourOf(color_error, defaulterrorcolor));
    if (errorHandler)
        errorHandler(text);
}

void Log::Exception(const std::exception* ex, std::string_view message) {
    const std::string msg(message);
    if (!ex) {
        Error(FormatText(kException0, {msg, Platform::CallStack::Current(1)}));
        return;
    }
    // The cast goes sideways to an unrelated base, so it succeeds only for errors that derive from
    // both types. An empty dictionary falls through to the last form, which still adds the stack
    // trace.
    if (const auto* details = dynamic_cast<const IExceptionDetails*>(ex); details && !details->Data().empty()) {
        const auto& data = details->Data();
        const auto entry = [&](const char* key) {
            auto it = data.find(key);
            return it == data.end() ? std::string() : it->second;
        };
        Error(FormatText(kException2, {msg, entry("Message"), entry("StackTrace")}));
        return;
    }
    const auto* details = dynamic_cast<const IExceptionDetails*>(ex);
    Error(std::string(kException1) + msg + " " + ex->what() + "\n" + (details ? details->StackTrace() : ""));
}

void Log::Assert(bool condition, std::string_view log) {
    if (condition)
        return;
    throw std::runtime_error(log.empty() ? Platform::CallStack::Current(1) : std::string(log));
}

void Log::GlobalDiagnosticsContextSet(const std::string& tag, const std::string& value) {
    if (GlobalDiagnosticsContextHandler)
        GlobalDiagnosticsContextHandler(tag, value);
}

} // namespace Vorex::Shell
