// app-core/helpers/InputMouseHelper.h
//
// InputMouseHelper — turns the frame's mouse and touch input into callbacks: press, long press (held for more than
// countTime seconds of game time), release (onUp, then onClick, also after a long press) and a two-finger pinch
// (midpoint and distance each update while both fingers that began inside pinchRect are down; (1, 1, 0) when it
// ends). The game calls Update once per frame. The press, release and click callbacks each run guarded: what they
// throw is logged as an error with its message and the update goes on.
// A pinch ends when both fingers have lifted (at once) or when one finger stays lifted for kPinchEndDelay time
// units (a call-later on the timer manager's time clock; with no clock installed it only ends when both lift).
// All state is static: process state, put back by the process reset.
// Threads: main thread only.
#pragma once
#include <functional>

#include "platform/engine/Math.h"

namespace OrbCore {

class InputMouseHelper {
public:
    using PointerCallback = std::function<void(Platform::Vector3 pos)>;
    using PinchCallback = std::function<void(float x, float y, float distance)>;

    // Time units (the timer manager's time clock) a lifted finger waits before it ends the pinch.
    static constexpr int kPinchEndDelay = 200;

    static Platform::Rect pinchRect;
    static Platform::Vector3 mousePosition;
    static Platform::Vector3 pressPostion;
    static bool pinchFirst;
    static bool pinchSecond;
    static bool pinchOffFirst;
    static bool pinchOffSecond;
    static PointerCallback onPress;
    static PointerCallback onLongPress;
    static PointerCallback onClick;
    static PointerCallback onUp;
    static PinchCallback onPinch;
    static bool isStart;
    static float lastTime;
    static float countTime;
    static bool pressed;

    static void Update();
    static void Press(Platform::Vector3 touch0Pos);
    static void Up(Platform::Vector3 touch0Pos);
    static void LongPress(bool bStart);
    static void Pinch();
    static void PinchStart(int index);
    static void PinchOff(int index);
    // Drops the press, click, release and long-press callbacks; the pinch callback stays.
    static void ClearHandles();
};

} // namespace OrbCore
