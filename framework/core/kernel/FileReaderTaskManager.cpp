/*
 * Wraps file requests in a task and starts it; the single-file form is turned into a batch of one.
 */
#include "framework/core/kernel/FileReaderTaskManager.h"

#include "framework/core/kernel/AsyncManager.h"
#include "framework/core/kernel/FileReaderAsyncTask.h"

namespace Vorex::Core {

void FileReaderTaskManager::BeginLoadFile(std::shared_ptr<FileReadRequest> request, Callback callback) {
    BatchCallback batch;
    // An empty callback must stay empty, because a wrapper around it would pass the task's null
    // check. results[0] exists since one request yields one result.
    if (callback)
        batch = [callback = std::move(callback)](const std::vector<FileReadResult>& results) { callback(results[0]); };
    std::vector<std::shared_ptr<FileReadRequest>> requests;
    // A null request leaves the list empty, which the task rejects.
    if (request)
        requests.push_back(std::move(request));
    BeginLoadFile(std::move(requests), std::move(batch));
}

void FileReaderTaskManager::BeginLoadFile(std::vector<std::shared_ptr<FileReadRequest>> requests,
                                          BatchCallback callback) {
    auto task = std::make_shared<FileReaderAsyncTask>(std::move(requests), std::move(callback));
    if (!task->IsValid())
        return;
    AsyncManager::Instance().ExecuteAsyncTask(AsyncState::Before, task);
}

} // namespace Vorex::Core
