// framework/core/kernel/FileReaderTaskManager.h
//
// FileReaderTaskManager — starts asynchronous file reads through AsyncManager: the files are read on the
// thread pool and the callback receives the results on the main thread, in a later frame of the application
// root (one needs to exist). Invalid arguments are logged and the callback is never called.
// Threads: call from the main thread.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "framework/core/kernel/FileReadResult.h"

namespace Vorex::Core {

class FileReaderTaskManager {
public:
    using Callback = std::function<void(const FileReadResult&)>;
    using BatchCallback = std::function<void(const std::vector<FileReadResult>&)>;

    // Reads one file; `callback` receives its result.
    static void BeginLoadFile(std::shared_ptr<FileReadRequest> request, Callback callback);
    // Reads the files in order; `callback` receives one result per request, in request order.
    static void BeginLoadFile(std::vector<std::shared_ptr<FileReadRequest>> requests, BatchCallback callback);
};

} // namespace Vorex::Core
