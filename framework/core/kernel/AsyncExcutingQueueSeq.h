// framework/core/kernel/AsyncExcutingQueueSeq.h
//
// AsyncExcutingQueueSeq<R, T> — starts the tasks of a request one at a time through the asynchronous executor,
// each after the previous one is done. A request cancelled while a task runs skips its remaining tasks once
// that task is done; the request is then reported finished and the next one is taken.
#pragma once
#include "framework/core/kernel/AbsExcutingQueue.h"
#include "framework/core/kernel/TaskAsync.h"

namespace Vorex::Core {

template <class R, class T> class AsyncExcutingQueueSeq : public AbsExcutingQueue<R, T> {
public:
    Platform::Routine Excute() override {
        while (std::shared_ptr<R> req = this->NextRequest()) {
            for (int i = 0; i < req->TaskCount(); ++i) {
                std::shared_ptr<T> task = this->TaskAt(*req, i);
                this->ExcuteTaskAsync(task);
                co_yield std::make_shared<TaskAsync>(task);
                if (req->IsCancel())
                    break;
            }
            this->OnRequestExcuted(req);
        }
    }
};

} // namespace Vorex::Core
