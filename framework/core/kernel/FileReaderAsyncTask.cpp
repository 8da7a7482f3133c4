/*
 * Validates a batch of reads up front, performs them in one work step and passes the collected
 * results to the callback in the after step.
 */
#include "framework/core/kernel/FileReaderAsyncTask.h"

#include <algorithm>
#include <exception>
#include <string>

#include "framework/core/utility/FileUtil.h"
#include "platform/log/Log.h"

namespace Vorex::Core {

FileReaderAsyncTask::FileReaderAsyncTask(std::vector<std::shared_ptr<FileReadRequest>> requestList, Callback callback) {
    if (!callback) {
        Platform::Log::Error(kNullCallbackMessage);
        return;
    }
    // One null entry rejects the whole batch, which lets DoAsyncTask dereference each m_Request
    // unchecked.
    if (requestList.empty() || std::find(requestList.begin(), requestList.end(), nullptr) != requestList.end()) {
        Platform::Log::Error(kEmptyRequestMessage);
        return;
    }
    _requestList = std::move(requestList);
    _callback = std::move(callback);
    _resultList.reserve(_requestList.size());
    for (auto& request : _requestList)
        _resultList.emplace_back(request);
    // Set last, so both early returns leave the task invalid.
    m_valid = true;
}

AsyncState FileReaderAsyncTask::DoAsyncTask() {
    for (auto& result : _resultList) {
        result.m_Error = nullptr;
        const FileReadRequest& request = *result.m_Request;
        try {
            if (request.m_ReadType == FileType::Byte)
                result.m_byteContent = FileUtil::LoadFileBytes(request.m_strPath);
            else
                result.m_strContent = FileUtil::LoadFileText(request.m_strPath);
        } catch (const std::exception& e) {
            // The exception_ptr keeps the exception alive beyond this handler, so the callback can
            // rethrow it on another thread.
            result.m_Error = std::current_exception();
            Platform::Log::Error(kLoadErrorPrefix + request.m_strPath);
            Platform::Log::Exception(e);
        } catch (...) {
            result.m_Error = std::current_exception();
            Platform::Log::Error(kLoadErrorPrefix + request.m_strPath);
            Platform::Log::Exception("unknown error while reading a file");
        }
    }
    return AsyncState::After;
}

// The work step has finished writing _resultList before its message is queued, so the list is read
// here without a lock.
AsyncState FileReaderAsyncTask::AfterAsyncTask() {
    _callback(_resultList);
    return AsyncState::Done;
}

} // namespace Vorex::Core
