/*
 * Plays the Java side of asset-pack delivery from scripted data. The factories registered by
 * RegisterAll hand out a manager and an observer, which keep no data of their own and work on one
 * shared store behind a mutex. Tests write states and locations into that store, and Java-style
 * calls read them back as small objects holding copies, so later scripting does not alter an
 * answer already given. Requests to fetch, cancel or remove packs go to the Journal, where a test
 * can look for them.
 */
#include "platform/android/AssetPackHostClasses.h"

#include <map>
#include <mutex>

#include "platform/journal/Journal.h"
#include "platform/process/ProcessReset.h"

namespace Platform {
namespace {

// Both numbers are passed through to the getters as scripted, with no check of range or meaning.
struct PackState {
    std::int32_t status = 0;
    std::int32_t percent = 0;
};

struct Location {
    std::string path;
    std::string assetsPath;
};

struct Store {
    std::mutex mutex;
    std::map<std::string, PackState> states;   // under mutex
    std::map<std::string, Location> locations; // under mutex
    AssetPackHostClasses::Observed observed;   // under mutex
    std::function<void()> onQuery;             // under mutex
};

// The local static is built on first use, and the language makes that safe when several threads
// arrive at once.
Store& GetStore() {
    static Store* store = new Store(); // never destroyed: host objects may be released during exit
    return *store;
}

[[maybe_unused]] const bool kResetRegistered = ProcessReset::Register(
    ProcessReset::Layer::Platform, "AssetPackHostClasses", [] { AssetPackHostClasses::Reset(); });

// Demands the exact alternative held by the JavaValue, without conversion: an int32 1 is not
// accepted as a bool. The returned reference points into args, so it must not outlive that vector.
template <class T> const T& Arg(const std::vector<JavaValue>& args, std::size_t i, const char* what) {
    if (i >= args.size() || !std::holds_alternative<T>(args[i]))
        throw JavaException(std::string("java.lang.IllegalArgumentException: ") + what);
    return std::get<T>(args[i]);
}

// Has its own lock, separate from the store's, because each list is an independent object that
// several threads may share.
class ArrayListObject : public HostObject {
public:
    std::string JavaClassName() const override { return AssetPackHostClasses::kArrayList; }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "add" && args.size() == 1) {
            std::lock_guard lock(m_mutex);
            // Only strings are accepted. Arg throws before push_back runs, so a refused item
            // leaves the list as it was.
            m_items.push_back(Arg<std::string>(args, 0, "add needs a String"));
            return true;
        }
        return HostObject::Call(method, args);
    }
    // Returns a copy, so the caller can walk the items without holding the lock.
    std::vector<std::string> Items() const {
        std::lock_guard lock(m_mutex);
        return m_items;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_items;
};

class ArrayListClass : public HostClass {
public:
    std::shared_ptr<HostObject> NewObject(const std::vector<JavaValue>& args) override {
        if (!args.empty())
            throw JavaException("java.lang.IllegalArgumentException: new ArrayList() takes no arguments");
        return std::make_shared<ArrayListObject>();
    }
};

// Raises one of two errors: a missing argument or one that is not an object fails in Arg, while a
// null object or one of another class gives a null cast and a ClassCastException.
std::vector<std::string> ListArg(const std::vector<JavaValue>& args, const char* what) {
    auto& object = Arg<std::shared_ptr<HostObject>>(args, 0, what);
    auto* list = dynamic_cast<ArrayListObject*>(object.get());
    if (list == nullptr)
        throw JavaException(std::string("java.lang.ClassCastException: ") + what);
    return list->Items();
}

// A pack location or a pack state: an object whose only methods are getters without arguments.
class GetterObject : public HostObject {
public:
    // The values are fixed here and never change afterwards, so Call needs no lock.
    GetterObject(const char* className, std::map<std::string, JavaValue> getters)
        : m_className(className), m_getters(std::move(getters)) {}
    std::string JavaClassName() const override { return m_className; }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        // A getter called with arguments does not match and falls through to the base class, just
        // like an unknown name.
        if (auto it = m_getters.find(method); it != m_getters.end() && args.empty())
            return it->second;
        return HostObject::Call(method, args);
    }

private:
    std::string m_className;
    std::map<std::string, JavaValue> m_getters;
};

class ManagerObject : public HostObject {
public:
    std::string JavaClassName() const override { return AssetPackHostClasses::kManagerClass; }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        auto& store = GetStore();
        if (method == "getPackLocation" && args.size() == 1) {
            const auto& name = Arg<std::string>(args, 0, "getPackLocation needs a String");
            std::lock_guard lock(store.mutex);
            auto it = store.locations.find(name);
            // An empty JavaValue stands for Java null, which is how a pack without a location is
            // reported.
            if (it == store.locations.end())
                return JavaValue{};
            return std::shared_ptr<HostObject>(std::make_shared<GetterObject>(
                AssetPackHostClasses::kLocationClass,
                std::map<std::string, JavaValue>{{"path", it->second.path}, {"assetsPath", it->second.assetsPath}}));
        }
        // Only records the request: no state or location changes, so a test that wants progress
        // after a fetch has to script it. ListArg throws before anything is recorded if the
        // argument is not a list.
        if ((method == "fetch" || method == "cancel") && args.size() == 1) {
            Journal::Record(AssetPackHostClasses::kFacility, method, ListArg(args, "a pack list"));
            return JavaValue{};
        }
        if (method == "removePack" && args.size() == 1) {
            const auto& name = Arg<std::string>(args, 0, "removePack needs a String");
            {
                // The inner block drops the lock before Journal::Record, so the journal is not
                // entered with the store locked. Removing a pack without a location erases nothing
                // but is still recorded.
                std::lock_guard lock(store.mutex);
                store.locations.erase(name);
            }
            Journal::Record(AssetPackHostClasses::kFacility, method, {name});
            return JavaValue{};
        }
        return HostObject::Call(method, args);
    }
};

// A snapshot of the states at query time. Nothing modifies it after construction, so reads take no
// lock, and seeing newer states needs another getAssetPackStateMap call.
class StateMapObject : public HostObject {
public:
    explicit StateMapObject(std::map<std::string, PackState> states) : m_states(std::move(states)) {}
    std::string JavaClassName() const override { return AssetPackHostClasses::kMapClass; }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "containsKey" && args.size() == 1)
            return m_states.count(Arg<std::string>(args, 0, "containsKey needs a String")) > 0;
        if (method == "get" && args.size() == 1) {
            auto it = m_states.find(Arg<std::string>(args, 0, "get needs a String"));
            if (it == m_states.end())
                return JavaValue{};
            return std::shared_ptr<HostObject>(std::make_shared<GetterObject>(
                AssetPackHostClasses::kStateClass,
                std::map<std::string, JavaValue>{{"status", it->second.status},
                                                 {"transferProgressPercentage", it->second.percent}}));
        }
        return HostObject::Call(method, args);
    }

private:
    std::map<std::string, PackState> m_states;
};

class ObserverObject : public HostObject {
public:
    std::string JavaClassName() const override { return AssetPackHostClasses::kObserver; }
    JavaValue Call(const std::string& method, const std::vector<JavaValue>& args) override {
        auto& store = GetStore();
        if (method == "setShowLog" && args.size() == 1) {
            std::lock_guard lock(store.mutex);
            // A wrong type throws before the assignment, so the switch keeps its value, and the
            // guard frees the mutex during unwinding.
            store.observed.showLog = Arg<bool>(args, 0, "setShowLog needs a boolean");
            return JavaValue{};
        }
        if (method == "setAllowCarrierDataNetworkDownload" && args.size() == 1) {
            std::lock_guard lock(store.mutex);
            store.observed.allowCarrierData = Arg<bool>(args, 0, "setAllowCarrierDataNetworkDownload needs a boolean");
            return JavaValue{};
        }
        if ((method == "registerListener" || method == "unregisterListener") && args.empty()) {
            std::lock_guard lock(store.mutex);
            // The comparison yields true for registerListener and false for unregisterListener.
            // Repeating either call changes nothing, since this is a flag and not a count.
            store.observed.listening = method == "registerListener";
            return JavaValue{};
        }
        if (method == "getAssetPackStateMap" && args.size() == 1) {
            // The list is checked first, so a bad argument throws without running the hook.
            auto names = ListArg(args, "a pack list");
            std::function<void()> onQuery;
            {
                std::lock_guard lock(store.mutex);
                // The hook is copied so it can run unlocked. It may call SetPackState or even
                // SetOnStateQuery, which take this same non-recursive mutex and would deadlock if
                // it were still held.
                onQuery = store.onQuery;
            }
            if (onQuery)
                onQuery(); // outside the lock: the hook scripts the next states
            std::map<std::string, PackState> answer;
            // Locks again only after the hook, so this answer already holds what the hook has set.
            // With a state for "a" alone, a query for "a" and "b" gives a map of one entry:
            // containsKey("b") is false and get("b") is null. Names repeated in the list collapse
            // into one entry.
            std::lock_guard lock(store.mutex);
            for (const auto& name : names)
                if (auto it = store.states.find(name); it != store.states.end())
                    answer[name] = it->second;
            return std::shared_ptr<HostObject>(std::make_shared<StateMapObject>(std::move(answer)));
        }
        return HostObject::Call(method, args);
    }
};

// Both factories hand out one object each, as the Java singletons do.
template <class Object> class SingletonFactoryClass : public HostClass {
public:
    JavaValue CallStatic(const std::string& method, const std::vector<JavaValue>& args) override {
        if (method == "getInstance" && args.size() == 1) {
            // Called only for its check that an object was passed; the activity itself is not used
            // or kept.
            Arg<std::shared_ptr<HostObject>>(args, 0, "getInstance needs an Activity");
            std::lock_guard lock(m_mutex);
            // Created on the first getInstance under the lock, so racing callers get the same
            // object. It outlives Reset, which is harmless to its answers because the data sits in
            // the store.
            if (!m_object)
                m_object = std::make_shared<Object>();
            return std::shared_ptr<HostObject>(m_object);
        }
        return HostClass::CallStatic(method, args);
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<Object> m_object;
};

} // namespace

void AssetPackHostClasses::SetPackState(const std::string& pack, std::int32_t status,
                                        std::int32_t transferProgressPercentage) {
    auto& store = GetStore();
    std::lock_guard lock(store.mutex);
    // Replaces both numbers together, so a query never sees the status of one call with the
    // percentage of another.
    store.states[pack] = PackState{status, transferProgressPercentage};
}

void AssetPackHostClasses::ClearPackState(const std::string& pack) {
    auto& store = GetStore();
    std::lock_guard lock(store.mutex);
    // The pack then drops out of later answers altogether, which differs from a state of 0 and 0:
    // that one is still reported as present.
    store.states.erase(pack);
}

void AssetPackHostClasses::SetPackLocation(const std::string& pack, const std::string& path,
                                           const std::string& assetsPath) {
    auto& store = GetStore();
    std::lock_guard lock(store.mutex);
    // Independent of the pack's state: setting a location does not make the observer report the
    // pack, and setting a state does not give it a location.
    store.locations[pack] = Location{path, assetsPath};
}

void AssetPackHostClasses::ClearPackLocation(const std::string& pack) {
    auto& store = GetStore();
    std::lock_guard lock(store.mutex);
    store.locations.erase(pack);
}

AssetPackHostClasses::Observed AssetPackHostClasses::Observer() {
    auto& store = GetStore();
    std::lock_guard lock(store.mutex);
    // A copy taken under the lock, so the three switches belong to one moment and do not follow
    // later calls.
    return store.observed;
}

void AssetPackHostClasses::SetOnStateQuery(std::function<void()> onQuery) {
    auto& store = GetStore();
    std::lock_guard lock(store.mutex);
    // An empty function removes the hook, as the query tests it before calling.
    store.onQuery = std::move(onQuery);
}

std::vector<std::string> AssetPackHostClasses::ListItems(const JavaValue& list) {
    if (auto* object = std::get_if<std::shared_ptr<HostObject>>(&list))
        if (auto* items = dynamic_cast<ArrayListObject*>(object->get()))
            return items->Items();
    return {};
}

// Objects already handed out are not reached: lists keep their items, and state maps and locations
// keep their copied values.
void AssetPackHostClasses::Reset() {
    auto& store = GetStore();
    std::lock_guard lock(store.mutex);
    store.states.clear();
    store.locations.clear();
    store.observed = Observed{};
    store.onQuery = nullptr;
}

// Only these three classes are offered by name. Managers, observers, maps, states and locations
// are reached through calls on them. Each RegisterAll makes new factories, and with them new
// singletons, all working on the same store.
void AssetPackHostClasses::RegisterAll(const std::function<void(const std::string&, std::shared_ptr<HostClass>)>& add) {
    add(kManagerFactory, std::make_shared<SingletonFactoryClass<ManagerObject>>());
    add(kObserver, std::make_shared<SingletonFactoryClass<ObserverObject>>());
    add(kArrayList, std::make_shared<ArrayListClass>());
}

} // namespace Platform
