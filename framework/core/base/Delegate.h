// framework/core/base/Delegate.h
//
// Delegate<R(Args...)> — a callable with identity. Two delegates are equal when they call the same
// function bound to the same object (or both to no object), so callback lists can refuse duplicates
// and remove a callback by value, as the hub's registration lists do.
//
// Make one with:
//   Delegate<void()>::From(&FreeFunction)
//   Delegate<void()>::From(object, &Class::Method)          (raw pointer; the caller keeps it alive)
//   Delegate<void()>::From(shared, &Class::Method)          (holds a weak reference; a dead target is a no-op)
//   Delegate<void()>(key, lambda)                           (identity is the key pointer)
// A delegate built from a plain lambda without a key equals only its own copies.
#pragma once
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Vorex::Core {

template <class Signature> class Delegate;

template <class R, class... Args> class Delegate<R(Args...)> {
public:
    Delegate() = default;

    // Identity is `key`; the delegate calls `fn`.
    template <class F>
    Delegate(const void* key, F&& fn) : m_fn(std::forward<F>(fn)), m_target(key), m_kind(Kind::Keyed) {}

    // A plain callable: equal only to its own copies.
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, Args...> &&
                                                !std::is_same_v<std::decay_t<F>, Delegate> &&
                                                !std::is_pointer_v<std::decay_t<F>>>>
    Delegate(F&& fn) : m_fn(std::forward<F>(fn)), m_kind(Kind::Unique) {
        m_unique = std::make_shared<char>();
        m_target = m_unique.get();
    }

    static Delegate From(R (*fn)(Args...)) {
        Delegate d;
        d.m_fn = fn;
        d.m_kind = Kind::Function;
        d.SetFunctionBytes(fn);
        return d;
    }

    template <class C, class M> static Delegate From(C* object, M method) {
        Delegate d;
        d.m_fn = [object, method](Args... args) -> R { return (object->*method)(std::forward<Args>(args)...); };
        d.m_target = object;
        d.m_kind = Kind::Method;
        d.SetFunctionBytes(method);
        return d;
    }

    template <class C, class M> static Delegate From(const std::shared_ptr<C>& object, M method) {
        Delegate d;
        std::weak_ptr<C> weak = object;
        d.m_fn = [weak, method](Args... args) -> R {
            if (auto strong = weak.lock())
                return ((*strong).*method)(std::forward<Args>(args)...);
            if constexpr (!std::is_void_v<R>)
                return R{};
        };
        d.m_target = object.get();
        d.m_kind = Kind::Method;
        d.SetFunctionBytes(method);
        return d;
    }

    R operator()(Args... args) const { return m_fn(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(m_fn); }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        if (!a.m_fn || !b.m_fn)
            return !a.m_fn && !b.m_fn;
        return a.m_kind == b.m_kind && a.m_target == b.m_target && a.m_fnSize == b.m_fnSize &&
               std::memcmp(a.m_fnBytes.data(), b.m_fnBytes.data(), a.m_fnSize) == 0;
    }

private:
    enum class Kind { Empty, Function, Method, Keyed, Unique };

    template <class P> void SetFunctionBytes(P p) {
        static_assert(sizeof(P) <= 32, "function pointer too large for a delegate's identity");
        m_fnSize = sizeof(P);
        std::memcpy(m_fnBytes.data(), &p, sizeof(P));
    }

    std::function<R(Args...)> m_fn;
    const void* m_target = nullptr;
    Kind m_kind = Kind::Empty;
    std::array<unsigned char, 32> m_fnBytes{};
    std::size_t m_fnSize = 0;
    std::shared_ptr<char> m_unique; // identity token of a plain callable
};

using Action = Delegate<void()>;
template <class T> using ActionOf = Delegate<void(T)>;

} // namespace Vorex::Core
