// app-core/pools/CommonObjectPool.h
//
// CommonObjectPool — a registry of pools keyed by object type.
// - Register<T> makes an ObjectPool<T> (with onCreate and one object in advance) or, when isConcurrent, a
//   ConcurrentObjectPool<T> (which always makes objects with T's default constructor); a second Register for T
//   keeps the first pool and its callbacks.
// - Get<T> takes from T's pool; for an unregistered T it makes a new T, counted nowhere. Release<T> gives back to
//   T's pool; for an unregistered T the object is dropped. ReleaseObject looks the pool up by the object's own
//   run-time type (the most-derived type of a polymorphic object).
// - UnRegister<T> and Clear() remove entries; an ObjectPool stays registered with PoolMgr while it lives (the
//   registry entry owns it, so removal destroys it and it leaves PoolMgr then).
// Threads: registration main thread only; a concurrent entry's Get/Release are safe from any thread once
// registration is finished.
#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "app-core/pools/ConcurrentObjectPool.h"
#include "app-core/pools/ObjectPool.h"

namespace OrbCore {

class CommonObjectPool {
public:
    static constexpr int kInitialCapacity = 32;

    struct PoolItem {
        std::shared_ptr<void> pool;
        std::function<std::shared_ptr<void>(void* pool)> GetAction;
        std::function<void(void* pool, void* object, const std::shared_ptr<void>& owner)> ReleaseAction;
    };

    template <class T>
    static void Register(bool isConcurrent, Action<T> onGetAction, Action<T> onReleaseAction, Func<T> onCreate = {}) {
        auto& dict = Dict();
        if (dict.count(typeid(T)) != 0)
            return;
        PoolItem item;
        if (isConcurrent)
            item = Entry<ConcurrentObjectPool<T>>(
                std::make_shared<ConcurrentObjectPool<T>>(std::move(onGetAction), std::move(onReleaseAction)));
        else
            item = Entry<ObjectPool<T>>(std::make_shared<ObjectPool<T>>(
                std::move(onGetAction), std::move(onReleaseAction), std::move(onCreate), 1));
        dict.emplace(typeid(T), std::move(item));
    }

    template <class T> static bool HasRegister() { return Dict().count(typeid(T)) != 0; }
    template <class T> static void UnRegister() { Dict().erase(typeid(T)); }

    template <class T> static std::shared_ptr<T> Get() {
        auto& dict = Dict();
        auto found = dict.find(typeid(T));
        if (found == dict.end())
            return std::make_shared<T>();
        return std::static_pointer_cast<T>(found->second.GetAction(found->second.pool.get()));
    }

    template <class T> static void Release(const std::shared_ptr<T>& t) {
        if (t)
            ReleaseAs(typeid(T), t.get(), t);
    }

    template <class T> static void ReleaseObject(const std::shared_ptr<T>& obj) {
        if (!obj)
            return;
        if constexpr (std::is_polymorphic_v<T>)
            ReleaseAs(typeid(*obj), dynamic_cast<void*>(obj.get()), obj);
        else
            ReleaseAs(typeid(T), obj.get(), obj);
    }

    static void Clear() { Dict().clear(); }

private:
    using Map = std::unordered_map<std::type_index, PoolItem>;

    static Map& Dict() {
        static Map s_poolDict(kInitialCapacity);
        return s_poolDict;
    }

    template <class Pool> static PoolItem Entry(std::shared_ptr<Pool> pool) {
        PoolItem item;
        item.GetAction = [](void* p) -> std::shared_ptr<void> { return static_cast<Pool*>(p)->Get(); };
        item.ReleaseAction = [](void* p, void* object, const std::shared_ptr<void>& owner) {
            using T = typename decltype(static_cast<Pool*>(p)->Get())::element_type;
            // Shares the owner's count, pointing at the object as its own type.
            static_cast<Pool*>(p)->Release(std::shared_ptr<T>(owner, static_cast<T*>(object)));
        };
        item.pool = std::move(pool);
        return item;
    }

    // `object` is the address of the most-derived object of the type `type` names.
    static void ReleaseAs(std::type_index type, void* object, const std::shared_ptr<void>& owner) {
        auto& dict = Dict();
        auto found = dict.find(type);
        if (found != dict.end())
            found->second.ReleaseAction(found->second.pool.get(), object, owner);
    }
};

} // namespace OrbCore
