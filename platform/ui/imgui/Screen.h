// platform/ui/imgui/Screen.h
//
// Screen — the size of the screen in pixels, as the application was configured (ApplicationConfig).
// Threads: any.
#pragma once

namespace Platform {

class Screen {
public:
    static int Width();
    static int Height();
};

} // namespace Platform
