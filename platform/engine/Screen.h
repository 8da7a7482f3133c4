// platform/engine/Screen.h
//
// Screen — the size of the screen in pixels, as the application was configured (ApplicationConfig). It
// answers from Application, which holds the one copy of the size, so the two never disagree.
// Threads: any.
#pragma once

namespace Platform {

class Screen {
public:
    static int Width();
    static int Height();
};

} // namespace Platform
