// platform/engine/Tween.h
//
// Tween — the small value-tweening facility UI components use: one float moved from its getter's value at the
// start to a target over a duration, linearly, written through a setter once per frame, then a completion
// callback. Tweens advance by the frame's scaled time in a player-loop system of the Update phase
// (kSystemName, inserted with the first tween of an engine); the last frame writes the target exactly. A duration
// of 0 or less writes the target and completes at once. Kill stops a tween (completing it when asked).
// The state belongs to the current engine and ends with it.
// Threads: main thread only.
#pragma once
#include <functional>

namespace Platform {

class Tween {
public:
    static constexpr const char* kSystemName = "Tween";

    // Returns the tween's id (> 0). An empty getter or setter throws std::invalid_argument; without an engine,
    // std::logic_error.
    static int To(std::function<float()> getter, std::function<void(float)> setter, float target, float duration,
                  std::function<void()> onComplete = {});
    // False when no running tween has this id. With `complete`, the target is written and the callback runs.
    static bool Kill(int id, bool complete = false);
    static bool IsActive(int id);
};

} // namespace Platform
