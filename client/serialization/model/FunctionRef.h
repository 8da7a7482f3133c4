// client/serialization/model/FunctionRef.h
//
// FunctionRef<R(A...)> — a non-owning reference to a callable, for the visit callbacks of the type model: no
// allocation and one indirect call. The callable must outlive every call made through the reference.
#pragma once
#include <memory>
#include <type_traits>
#include <utility>

namespace Kavo::Serialization {

template <class Signature> class FunctionRef;

template <class R, class... A> class FunctionRef<R(A...)> {
public:
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, A...>)
        FunctionRef(F&& f) // NOLINT: implicit, as a lambda is passed where a callback is expected
        : m_object(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          m_call([](void* object, A... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<A>(args)...);
          }) {}

    R operator()(A... args) const { return m_call(m_object, std::forward<A>(args)...); }

private:
    void* m_object;
    R (*m_call)(void*, A...);
};

} // namespace Kavo::Serialization
