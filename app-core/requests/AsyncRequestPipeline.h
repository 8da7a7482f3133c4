// app-core/requests/AsyncRequestPipeline.h
//
// AsyncRequestPipeline — asynchronous requests run through one execute callback of the owner; requests whose data
// has the same hash share an answer: the first execution of a hash to finish answers every request of that hash
// that is still known, in the order they were added, and the later executions find the hash already answered.
// A request is added waiting, runs when started, and is answered at most once; a stopped request is never answered.
// Ids come from the wrapping counter (IDTool) starting at the smallest int32; 0 means "no request".
// Errors travel as text: what the execute callback reports (an error text, or none) reaches every answered request
// unchanged. An execution that finishes after the pipeline is destroyed answers nothing. Threads: main thread only (the
// execute callback may finish later, but on the main thread).
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrbCore {

// An error text, or none for success.
using RequestError = std::optional<std::string>;

class AsyncRequestPipeline {
public:
    using HashFunc = std::function<std::int32_t(const std::any& data)>;
    using Done = std::function<void(const RequestError& err)>;
    // Starts the real work for `data`; must call `done` once when it is finished.
    using ExecuteFunc = std::function<void(const std::any& data, Done done)>;
    using Complete = std::function<void(const RequestError& err, std::int32_t hash)>;

    AsyncRequestPipeline(HashFunc hashHandler, ExecuteFunc executeHandler);

    // Records a waiting request and returns its id; 0 (nothing recorded) for empty data or no callback.
    std::int32_t AddRequest(const std::any& data, Complete complete);
    // Runs a waiting request; an unknown or already started id does nothing.
    void StartRequest(std::int32_t requestId);
    // Forgets the request: it will not be answered (its execution, when started, still runs).
    void StopRequest(std::int32_t requestId);
    // Stops every request with the hash of `data`.
    void StopAllRequest(const std::any& data);
    // Forgets every callback and hash list and drops both handlers; later executions answer nothing.
    void Dispose();

private:
    void DoResponse(const RequestError& err, std::int32_t hash);

    std::unordered_map<std::int32_t, Complete> requestCallbackDic;
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> requestExecuteDic;
    std::unordered_map<std::int32_t, std::any> waitExeRequest;
    std::int32_t idIndex;
    HashFunc hashHandler;
    ExecuteFunc executeHandler;
    // Held by this pipeline only; an execution finishing after the pipeline is gone finds it expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace OrbCore
