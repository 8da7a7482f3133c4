// client/shell/ext/UStaticFuncs.h
//
// UStaticFuncs — the shell's scene-tree searches that the UI widgets use.
// Threads: main thread only (engine objects).
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Transform.h"

namespace Vorex::Shell {

class UStaticFuncs {
public:
    // The name of the transform's scene object (the object's name is the one that renames follow).
    static std::string NameOf(const Platform::Transform& transform);
    // The descendant named `childName` (exact, case-sensitive), or null. Direct children are checked first, in
    // order; only then is each child's subtree searched in order by the same rule, and the first hit returned.
    static std::shared_ptr<Platform::Transform> FindChild(const std::shared_ptr<Platform::Transform>& transform,
                                                          std::string_view childName);
};

} // namespace Vorex::Shell
