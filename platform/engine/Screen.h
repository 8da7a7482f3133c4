// platform/engine/Screen.h
//
// Screen — the size of the screen in pixels, its safe area and its orientation. The size answers from
// Application, which holds the one copy of it, so the two never disagree. Tests change all three between frames
// (SetSize, SetSafeArea, SetOrientation); the safe area is the whole screen until one is set.
// Threads: reads from any thread; setters on the main thread between frames.
#pragma once
#include "platform/engine/Math.h"

namespace Platform {

// The engine's screen orientations, with its numbers.
enum class ScreenOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

class Screen {
public:
    static int Width();
    static int Height();
    // Sizes below 1 throw std::invalid_argument.
    static void SetSize(int width, int height);
    // The area not covered by notches and rounded corners, in pixels from the bottom-left corner.
    static Rect SafeArea();
    // Throws std::invalid_argument for a negative or non-finite size.
    static void SetSafeArea(Rect area);
    // Back to the whole screen.
    static void ResetSafeArea();
    // LandscapeLeft until set.
    // Seconds of inactivity before the screen dims; NeverSleep keeps it on, SystemSetting (the default) leaves
    // it to the device.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
    static int SleepTimeout();
    static void SetSleepTimeout(int seconds);

    static ScreenOrientation Orientation();
    // Values outside 0..5 throw std::invalid_argument.
    static void SetOrientation(ScreenOrientation orientation);
};

} // namespace Platform
