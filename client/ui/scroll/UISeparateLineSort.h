// client/ui/scroll/UISeparateLineSort.h
//
// UISeparateLineSort — spreads `count` separator lines evenly across its rectangle on its first frame: the step is
// the width / (count + 1), truncated to whole units; the given line goes to the first step and count - 1 copies of
// it (children of this object) to the following ones. Nothing happens without a rectangle or a line.
// Threads: main thread only.
#pragma once
#include <memory>

#include "platform/engine/Behaviour.h"

namespace Platform {
class Transform;
}

namespace Vorex::Framework::UI {

class UISeparateLineSort : public Platform::Behaviour {
public:
    // Scene settings.
    void SetCount(int value) { count = value; }
    void SetLineTransform(std::shared_ptr<Platform::Transform> line) { lineTransform = std::move(line); }

    void Start() override;

private:
    int count = 0;
    std::shared_ptr<Platform::Transform> lineTransform;
};

} // namespace Vorex::Framework::UI
