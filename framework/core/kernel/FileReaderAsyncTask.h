// framework/core/kernel/FileReaderAsyncTask.h
//
// FileReaderAsyncTask — reads a list of files on the thread pool and hands the results, in request order, to a
// callback on the main thread. A failed read never stops the batch: its result carries the error and no
// content, and "error on load file <path>" goes to the error log with the error at exception level.
// Built with no callback ("callback can't be null when read file") or no requests ("request can't be null &
// empty when read file") the task is invalid: the error is logged and FileReaderTaskManager does not run it.
// Threads: the work step touches only the task's own result list, on one pool thread; the callback runs on the
// main thread in a frame of the application root.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "framework/core/kernel/FileReadResult.h"
#include "framework/core/kernel/IAsyncTask.h"

namespace Vorex::Core {

class FileReaderAsyncTask : public IAsyncTask {
public:
    static constexpr const char* kNullCallbackMessage = "callback can't be null when read file";
    static constexpr const char* kEmptyRequestMessage = "request can't be null & empty when read file";
    static constexpr const char* kLoadErrorPrefix = "error on load file ";

    using Callback = std::function<void(const std::vector<FileReadResult>&)>;

    FileReaderAsyncTask(std::vector<std::shared_ptr<FileReadRequest>> requestList, Callback callback);

    bool IsValid() const { return m_valid; }

    AsyncState BeforeAsyncTask() override { return AsyncState::Doing; }
    AsyncState DoAsyncTask() override;
    AsyncState AfterAsyncTask() override;

private:
    std::vector<std::shared_ptr<FileReadRequest>> _requestList;
    Callback _callback;
    std::vector<FileReadResult> _resultList; // one per request, same order; filled on the pool thread
    bool m_valid = false;
};

} // namespace Vorex::Core
