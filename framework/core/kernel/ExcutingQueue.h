// framework/core/kernel/ExcutingQueue.h
//
// ExcutingQueue<R, T> — runs every task of a request at once through the synchronous executor, reports the
// request finished, and goes on with the next request in the next frame.
#pragma once
#include "framework/core/kernel/AbsExcutingQueue.h"

namespace Vorex::Core {

template <class R, class T> class ExcutingQueue : public AbsExcutingQueue<R, T> {
public:
    Platform::Routine Excute() override {
        while (std::shared_ptr<R> req = this->NextRequest()) {
            // The count is read again each step, so tasks added by an executor run too.
            for (int i = 0; i < req->TaskCount(); ++i)
                this->ExcuteTask(this->TaskAt(*req, i));
            this->OnRequestExcuted(req);
            co_yield nullptr;
        }
    }
};

} // namespace Vorex::Core
