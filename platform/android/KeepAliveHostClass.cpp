/*
 * Answers the framework's calls to the Java keep-alive manager without any service behind them.
 * getInstance hands out the one object created with the host class, so every caller of that host
 * class switches and reads the same flag. Instance calls then go to that object, which answers
 * IsOn from its own state. Method names that neither part knows fall through to the base class,
 * which raises NoSuchMethodError.
 */
#include "platform/android/KeepAliveHostClass.h"

#include <atomic>

#include "platform/journal/Journal.h"

namespace Platform {
namespace {

class KeepAliveManagerObject : public HostObject {
public:
    std::string JavaClassName() const override { return KeepAliveHostClass::kClassName; }

    // TurnOn and TurnOff journal each call, even one that leaves the flag as it was. TurnOn
    // without arguments records an empty text instead of reading args[0].
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "TurnOn") {
            m_on = true;
            Journal::Record(KeepAliveHostClass::kJournalFacility, "TurnOn",
                            {args.empty() ? std::string() : JavaValueText(args[0])});
            return JavaValue{};
        }
        if (method == "TurnOff") {
            m_on = false;
            Journal::Record(KeepAliveHostClass::kJournalFacility, "TurnOff", {});
            return JavaValue{};
        }
        if (method == "IsOn")
            return m_on.load();
        if (method == "SetNotificationSmallIcon") {
            std::vector<std::string> texts;
            for (auto& arg : args)
                texts.push_back(JavaValueText(arg));
            Journal::Record(KeepAliveHostClass::kJournalFacility, "SetNotificationSmallIcon", texts);
            return JavaValue{};
        }
        return HostObject::Call(method, args);
    }

private:
    // Atomic because Call may come from any thread.
    std::atomic<bool> m_on{false};
};

} // namespace

KeepAliveHostClass::KeepAliveHostClass() : m_manager(std::make_shared<KeepAliveManagerObject>()) {}

JavaValue KeepAliveHostClass::CallStatic(const std::string& method, const std::vector<JavaValue>& args) {
    if (method == "getInstance")
        return m_manager;
    if (method == "GetKeepAliveNotificationId")
        return kNotificationId;
    return HostClass::CallStatic(method, args);
}

} // namespace Platform
