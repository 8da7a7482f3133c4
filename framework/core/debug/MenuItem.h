// framework/core/debug/MenuItem.h
//
// MenuItem — one button of the debug panel's menu tree. Inner items open their children; leaves run the
// action they were registered with. The panel owns every item for its whole life (nothing removes them), so
// `Parent` is a plain pointer into that tree.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/RectTransform.h"

namespace Vorex::Core {

struct MenuItem {
    int Layer = 0; // depth, 0 at the top
    MenuItem* Parent = nullptr;
    std::string Path;
    std::vector<std::shared_ptr<MenuItem>> Children;
    std::string Title; // the button text
    std::function<void()> OnClick;
    Platform::Rect Rect; // where the item's button was at its last click
};

} // namespace Vorex::Core
