#include "platform/android/BridgeHostClasses.h"

#include <mutex>

#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

constexpr float kDefaultBrightness = 0.5f;

struct BridgeState {
    std::mutex mutex;
    float brightness = kDefaultBrightness; // under mutex
    bool notch = false;                    // under mutex
};

BridgeState& State() {
    static BridgeState state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "BridgeHostClasses", [] {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        s.brightness = kDefaultBrightness;
        s.notch = false;
    });

class Activity : public HostObject {
public:
    std::string JavaClassName() const override { return BridgeHostClasses::kActivityClass; }
};

class NativeHelperClass : public HostClass {
public:
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args) override {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (method == "_getBrightness" && args.empty())
            return s.brightness;
        if (method == "_setBrightness" && args.size() == 1 && std::holds_alternative<float>(args[0])) {
            s.brightness = std::get<float>(args[0]);
            return {};
        }
        if (method == "_isNotch" && args.empty())
            return s.notch;
        // One String argument, null allowed.
        const bool oneText = args.size() == 1 && (std::holds_alternative<std::string>(args[0]) ||
                                                  std::holds_alternative<std::monostate>(args[0]));
        if ((method == "_shareText" || method == "_toNative") && oneText)
            return {};
        if (method == "SetActivity" && args.size() == 1 && std::holds_alternative<std::shared_ptr<HostObject>>(args[0]))
            return {};
        ThrowNoSuchMethod(BridgeHostClasses::kNativeHelper, method, args);
    }
};

class PlayerClass : public HostClass {
public:
    JavaValue GetStatic(const std::string& field) override {
        if (field == BridgeHostClasses::kCurrentActivity)
            return std::shared_ptr<HostObject>(m_activity);
        return HostClass::GetStatic(field);
    }

private:
    std::shared_ptr<Activity> m_activity = std::make_shared<Activity>();
};

} // namespace

void BridgeHostClasses::SetBrightness(float value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.brightness = value;
}

float BridgeHostClasses::Brightness() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.brightness;
}

void BridgeHostClasses::SetNotch(bool value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.notch = value;
}

void BridgeHostClasses::RegisterAll(const std::function<void(const std::string&, std::shared_ptr<HostClass>)>& add) {
    add(kNativeHelper, std::make_shared<NativeHelperClass>());
    add(kPlayer, std::make_shared<PlayerClass>());
}

} // namespace Platform
