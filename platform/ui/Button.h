// platform/ui/Button.h
//
// Button — the engine's plain UI button: a selectable with a click event. Its label is a text component on
// its object or below.
// Threads: main thread only.
#pragma once
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace Platform {

class Button : public Selectable {
public:
    UIEvent<> onClick;
};

} // namespace Platform
