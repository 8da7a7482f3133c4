#include "platform/android/DownloaderHostClasses.h"

#include <atomic>

#include "platform/journal/Journal.h"

namespace Platform {
namespace {

bool BoolAnswer(const char* key, bool fallback) {
    return Journal::GetAnswer(key, fallback ? "true" : "false") == "true";
}

template <class T> const T& Arg(const std::vector<JavaValue>& args, std::size_t i, const char* what) {
    if (i >= args.size() || !std::holds_alternative<T>(args[i]))
        throw JavaException(std::string("java.lang.IllegalArgumentException: ") + what);
    return std::get<T>(args[i]);
}

class InternetUtilClass : public HostClass {
public:
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "IsCarrierDataNetwork" && args.empty())
            return BoolAnswer(DownloaderHostClasses::kCarrierDataKey, false);
        return HostClass::CallStatic(method, args);
    }
};

class BackgroundUtilClass : public HostClass {
public:
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "IsBackGround" && args.empty())
            return BoolAnswer(DownloaderHostClasses::kBackgroundKey, false);
        if (method == "UnRegistActivityLifecycleCallbacks" && args.empty())
            return JavaValue{};
        return HostClass::CallStatic(method, args);
    }
};

class NotificationUtilClass : public HostClass {
public:
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "IsNotificationAllow" && args.empty())
            return BoolAnswer(DownloaderHostClasses::kNotificationAllowKey, true);
        if (method == "GoToNotificationSetting" && args.empty())
            return JavaValue{};
        if (method == "ShowNotification" && args.size() == 1)
            return Show(NewId(), Arg<std::string>(args, 0, "ShowNotification needs a text"));
        if (method == "ShowNotification" && args.size() == 2)
            return Show(Arg<std::int32_t>(args, 0, "ShowNotification needs an id"),
                        Arg<std::string>(args, 1, "ShowNotification needs a text"));
        if (method == "ShowProgressNotification" && args.size() == 6) {
            auto id = Arg<std::int32_t>(args, 0, "ShowProgressNotification needs an id");
            if (id <= 0)
                id = NewId();
            Journal::Record(DownloaderHostClasses::kNotificationsFacility, "ShowProgress",
                            {std::to_string(id), Arg<std::string>(args, 1, "title"), Arg<std::string>(args, 2, "desc"),
                             std::to_string(Arg<std::int32_t>(args, 3, "max")),
                             std::to_string(Arg<std::int32_t>(args, 4, "progress")),
                             Arg<bool>(args, 5, "indeterminate") ? "true" : "false"});
            return id;
        }
        if (method == "CancelNotification" && args.size() == 1) {
            Journal::Record(DownloaderHostClasses::kNotificationsFacility, "Cancel",
                            {std::to_string(Arg<std::int32_t>(args, 0, "CancelNotification needs an id"))});
            return JavaValue{};
        }
        if (method == "SetNotificationSmallIcon" && args.size() == 5)
            return JavaValue{};
        return HostClass::CallStatic(method, args);
    }

private:
    std::int32_t NewId() { return m_nextId.fetch_add(1); }
    static JavaValue Show(std::int32_t id, const std::string& text) {
        Journal::Record(DownloaderHostClasses::kNotificationsFacility, "Show", {std::to_string(id), text});
        return id;
    }
    std::atomic<std::int32_t> m_nextId{1};
};

} // namespace

void DownloaderHostClasses::RegisterAll(
    const std::function<void(const std::string&, std::shared_ptr<HostClass>)>& add) {
    add(kInternetUtil, std::make_shared<InternetUtilClass>());
    add(kNotificationUtil, std::make_shared<NotificationUtilClass>());
    add(kBackgroundUtil, std::make_shared<BackgroundUtilClass>());
}

} // namespace Platform
