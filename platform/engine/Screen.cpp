#include "platform/engine/Screen.h"

#include "platform/engine/Application.h"

namespace Platform {

int Screen::Width() {
    return Application::ScreenWidth();
}

int Screen::Height() {
    return Application::ScreenHeight();
}

} // namespace Platform
