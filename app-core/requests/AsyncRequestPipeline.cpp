// app-core/requests/AsyncRequestPipeline.cpp
#include "app-core/requests/AsyncRequestPipeline.h"

#include <limits>
#include <utility>

#include "app-core/util/IDTool.h"

namespace OrbCore {

namespace {
constexpr std::size_t kMapCapacity = 16;
constexpr std::size_t kHashListCapacity = 4;
} // namespace

AsyncRequestPipeline::AsyncRequestPipeline(HashFunc hashHandler, ExecuteFunc executeHandler)
    : idIndex(std::numeric_limits<std::int32_t>::min()), hashHandler(std::move(hashHandler)),
      executeHandler(std::move(executeHandler)) {
    requestCallbackDic.reserve(kMapCapacity);
    requestExecuteDic.reserve(kMapCapacity);
    waitExeRequest.reserve(kMapCapacity);
}

// A request is spread over three maps: its callback and its data are keyed by id, and its id joins
// the list of its hash.
std::int32_t AsyncRequestPipeline::AddRequest(const std::any& data, Complete complete) {
    if (!data.has_value() || !complete || !hashHandler)
        return 0;
    const std::int32_t id = IDTool::CreateInstId(idIndex);
    requestCallbackDic[id] = std::move(complete);
    waitExeRequest[id] = data;
    // try_emplace keeps a list that already exists, so a second request of the same hash joins
    // behind the first.
    auto [it, added] = requestExecuteDic.try_emplace(hashHandler(data));
    if (added)
        it->second.reserve(kHashListCapacity);
    it->second.push_back(id);
    return id;
}

void AsyncRequestPipeline::StartRequest(std::int32_t requestId) {
    auto it = waitExeRequest.find(requestId);
    if (it == waitExeRequest.end() || !executeHandler)
        return;
    std::any data = std::move(it->second);
    // Off the waiting map before the handler runs, so starting the same id again, even from inside
    // the handler, does nothing. The hash list keeps the id, since the answer is looked up there.
    waitExeRequest.erase(it);
    // Dispose drops both handlers together, so the executeHandler test above also covers
    // hashHandler here.
    const std::int32_t hash = hashHandler(data);
    // Copied: the handler may dispose this pipeline's handlers while it runs.
    ExecuteFunc execute = executeHandler;
    // The weak token is tested before `this` is used; capturing the shared pointer instead would
    // keep the token alive and hide the pipeline's end.
    execute(data, [this, hash, alive = std::weak_ptr<int>(m_alive)](const RequestError& err) {
        if (!alive.expired())
            DoResponse(err, hash);
    });
}

// The id stays in its hash list; DoResponse skips it there because its callback is gone.
void AsyncRequestPipeline::StopRequest(std::int32_t requestId) {
    waitExeRequest.erase(requestId);
    requestCallbackDic.erase(requestId);
}

void AsyncRequestPipeline::StopAllRequest(const std::any& data) {
    if (!data.has_value() || !hashHandler)
        return;
    auto it = requestExecuteDic.find(hashHandler(data));
    if (it == requestExecuteDic.end())
        return;
    const std::vector<std::int32_t> ids = std::move(it->second);
    requestExecuteDic.erase(it);
    for (std::int32_t id : ids)
        StopRequest(id);
}

void AsyncRequestPipeline::Dispose() {
    requestCallbackDic.clear();
    requestExecuteDic.clear();
    hashHandler = nullptr;
    executeHandler = nullptr;
}

void AsyncRequestPipeline::DoResponse(const RequestError& err, std::int32_t hash) {
    auto it = requestExecuteDic.find(hash);
    if (it == requestExecuteDic.end())
        return;
    // Taken out first: a callback may add requests of the same hash, which then wait for their own execution.
    const std::vector<std::int32_t> ids = std::move(it->second);
    requestExecuteDic.erase(it);
    for (std::int32_t id : ids) {
        auto callback = requestCallbackDic.find(id);
        if (callback == requestCallbackDic.end())
            continue; // stopped
        // Moved out and erased before the call: the callback may add or stop requests and so
        // change the map.
        Complete complete = std::move(callback->second);
        requestCallbackDic.erase(callback);
        // A request answered by another one's execution may never have been started; without this
        // a later StartRequest would still run it.
        waitExeRequest.erase(id);
        complete(err, hash);
    }
}

} // namespace OrbCore
