// engine/util/MainThreadInvoker.h
//
// MainThreadInvoker — runs a call one frame later on the main thread: an action handed over in frame n runs in
// frame n + 1 (handed over between frames, in the next frame that starts), with the arguments given at the time
// of the call. An empty action does nothing. The invoker is a component on its own scene object
// ("[MainThreadInvoker]"), made on first use and made again when that object was destroyed; actions still
// waiting on a destroyed invoker are dropped with it.
// Threads: main thread only.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace ElvoraEngine {

class MainThreadInvoker : public Platform::Behaviour {
public:
    static constexpr const char* kObjectName = "[MainThreadInvoker]";

    static std::shared_ptr<MainThreadInvoker> Instance();

    void Invoke(std::function<void()> action);
    template <class F, class A> void Invoke(F action, A arg) {
        std::function<void(A)> fn = std::move(action);
        if (fn)
            Invoke(std::function<void()>([fn = std::move(fn), arg = std::move(arg)] { fn(arg); }));
    }
    template <class F, class A1, class A2> void Invoke(F action, A1 arg1, A2 arg2) {
        std::function<void(A1, A2)> fn = std::move(action);
        if (fn)
            Invoke(std::function<void()>(
                [fn = std::move(fn), arg1 = std::move(arg1), arg2 = std::move(arg2)] { fn(arg1, arg2); }));
    }

    void Update() override;

    static inline std::shared_ptr<MainThreadInvoker> _instance;

private:
    struct Pending {
        int dueFrame;
        std::function<void()> action;
    };
    std::vector<Pending> m_pending;
};

} // namespace ElvoraEngine
