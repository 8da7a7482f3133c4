#include "platform/android/BridgeHostClasses.h"

#include <mutex>

#include "platform/journal/Journal.h"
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

// A Journal answer, or null when none is set.
JavaValue Answer(const std::string& key) {
    if (!Journal::HasAnswer(key))
        return {};
    return Journal::GetAnswer(key);
}

class Named : public HostObject {
public:
    explicit Named(std::string name) : m_name(std::move(name)) {}
    std::string JavaClassName() const override { return m_name; }

private:
    std::string m_name;
};

class Activity : public HostObject {
public:
    std::string JavaClassName() const override { return BridgeHostClasses::kActivityClass; }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "getContentResolver" && args.empty())
            return std::shared_ptr<HostObject>(std::make_shared<Named>("android.content.ContentResolver"));
        return HostObject::Call(method, args);
    }
};

bool IsObject(const std::vector<JavaValue>& args, std::size_t index) {
    return args.size() > index && std::holds_alternative<std::shared_ptr<HostObject>>(args[index]);
}

class SecureSettingsClass : public HostClass {
public:
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "getString" && args.size() == 2 && IsObject(args, 0) &&
            std::holds_alternative<std::string>(args[1]))
            return Answer(BridgeHostClasses::kSecureSettingAnswer + std::get<std::string>(args[1]));
        ThrowNoSuchMethod(BridgeHostClasses::kSecureSettings, method, args);
    }
};

class ImeiHelperClass : public HostClass {
public:
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "getIMEI" && args.size() == 1 && IsObject(args, 0))
            return Journal::GetAnswer(BridgeHostClasses::kImeiAnswer, "IMEI_NOT_AVAILABLE");
        ThrowNoSuchMethod(BridgeHostClasses::kImeiHelper, method, args);
    }
};

class OaidWrapper : public HostObject {
public:
    std::string JavaClassName() const override { return BridgeHostClasses::kOaidWrapper; }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "register" && args.empty())
            return {};
        if (method == "getOAID" && args.empty())
            return Answer(BridgeHostClasses::kOaidAnswer);
        return HostObject::Call(method, args);
    }
};

class OaidWrapperClass : public HostClass {
public:
    std::shared_ptr<HostObject> NewObject(const std::vector<JavaValue>&) override {
        return std::make_shared<OaidWrapper>();
    }
};

class AdvertisingInfo : public HostObject {
public:
    explicit AdvertisingInfo(std::string id) : m_id(std::move(id)) {}
    std::string JavaClassName() const override {
        return std::string(BridgeHostClasses::kAdvertisingIdClient) + "$Info";
    }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "getId" && args.empty())
            return m_id;
        return HostObject::Call(method, args);
    }

private:
    std::string m_id;
};

class AdvertisingIdClientClass : public HostClass {
public:
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "getAdvertisingIdInfo" && args.size() == 1 && IsObject(args, 0)) {
            if (!Journal::HasAnswer(BridgeHostClasses::kAdvertisingIdAnswer))
                return {};
            return std::shared_ptr<HostObject>(
                std::make_shared<AdvertisingInfo>(Journal::GetAnswer(BridgeHostClasses::kAdvertisingIdAnswer)));
        }
        ThrowNoSuchMethod(BridgeHostClasses::kAdvertisingIdClient, method, args);
    }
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
    add(kSecureSettings, std::make_shared<SecureSettingsClass>());
    add(kImeiHelper, std::make_shared<ImeiHelperClass>());
    add(kOaidWrapper, std::make_shared<OaidWrapperClass>());
    add(kAdvertisingIdClient, std::make_shared<AdvertisingIdClientClass>());
}

} // namespace Platform
