// framework/core/kernel/AsyncExcutingQueue.h
//
// AsyncExcutingQueue<R, T> — starts every task of a request through the asynchronous executor, waits (checked
// once per frame, from the next frame on) until the request is done or cancelled, reports it finished, and
// goes on with the next request.
#pragma once
#include "framework/core/kernel/AbsExcutingQueue.h"
#include "framework/core/kernel/RequestAsync.h"

namespace Vorex::Core {

template <class R, class T> class AsyncExcutingQueue : public AbsExcutingQueue<R, T> {
public:
    Platform::Routine Excute() override {
        while (std::shared_ptr<R> req = this->NextRequest()) {
            for (int i = 0; i < req->TaskCount(); ++i)
                this->ExcuteTaskAsync(this->TaskAt(*req, i));
            co_yield std::make_shared<RequestAsync>(req);
            this->OnRequestExcuted(req);
        }
    }
};

} // namespace Vorex::Core
