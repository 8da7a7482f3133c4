// framework/core/kernel/IModule.h
//
// IModule — a kernel service pumped by the application root: initialised once, updated once per frame.
#pragma once

namespace Vorex::Core {

class IModule {
public:
    virtual ~IModule() = default;
    virtual void Init() = 0;
    virtual void Update() = 0;
};

} // namespace Vorex::Core
