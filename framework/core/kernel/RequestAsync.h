// framework/core/kernel/RequestAsync.h
//
// RequestAsync — a wait a routine yields (as a shared_ptr) until one request is done or cancelled. Polled once
// per frame on the main thread; MoveNext answers whether to keep waiting and Reset does nothing. A null request
// raises std::invalid_argument.
#pragma once
#include <memory>
#include <stdexcept>

#include "framework/core/kernel/Request.h"
#include "platform/async/Routine.h"

namespace Vorex::Core {

class RequestAsync : public Platform::CustomYieldInstruction {
public:
    explicit RequestAsync(std::shared_ptr<Request> req) : Req(std::move(req)) {
        if (!Req)
            throw std::invalid_argument("req");
    }
    bool MoveNext() const { return !Req->IsDone() && !Req->IsCancel(); }
    void Reset() {}
    bool KeepWaiting() override { return MoveNext(); }

    std::shared_ptr<Request> Req;
};

} // namespace Vorex::Core
