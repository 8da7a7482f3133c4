// framework/core/kernel/ILauncher.h
#pragma once
#include "framework/core/kernel/VorexLaunchErrorFlag.h"

namespace Vorex::Framework {

// One start-up step of the framework; reports its failures as launch-error bits.
class ILauncher {
public:
    virtual ~ILauncher() = default;
    virtual VorexLaunchErrorFlag Execute() = 0;
};

} // namespace Vorex::Framework
