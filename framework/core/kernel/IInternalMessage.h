// framework/core/kernel/IInternalMessage.h
//
// IInternalMessage — one message of the system message queue, told apart by its id.
#pragma once
#include <cstdint>

namespace Vorex::Core {

class IInternalMessage {
public:
    virtual ~IInternalMessage() = default;
    virtual std::int32_t GetMessageId() const = 0;
};

} // namespace Vorex::Core
