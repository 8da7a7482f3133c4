// framework/core/base/RepeatedRegisterException.h
#pragma once
#include "framework/core/base/VorexException.h"

namespace Vorex::Core {

// Raised when a callback is registered twice in one list. Carries no message of its own.
class RepeatedRegisterException : public Vorex::VorexException {
public:
    RepeatedRegisterException() : Vorex::VorexException() {}
};

} // namespace Vorex::Core
