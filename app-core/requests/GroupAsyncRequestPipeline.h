// app-core/requests/GroupAsyncRequestPipeline.h
//
// GroupAsyncRequestPipeline — a list of data items run as one group on an AsyncRequestPipeline of its own (same
// hash and execute callbacks). The group callback is called once per finished member with the member's error
// and the group's progress after it (cur / total, total counted as 1 below 2); the last call has progress 1 and
// comes after the group is forgotten. A member item the inner pipeline refuses (an empty item) counts as finished
// at once with kNullItemError, so the group still completes. Group ids follow the request ids' counter.
// Threads: main thread only.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "app-core/requests/AsyncRequestPipeline.h"

namespace OrbCore {

class GroupAsyncRequestPipeline {
public:
    using Complete = std::function<void(const RequestError& err, float progress)>;

    // Error text a member gets when its item is empty (the inner pipeline refuses it).
    static constexpr const char* kNullItemError = "group request item is null";

    struct DataCount {
        std::int32_t cur = 0;
        std::int32_t total = 0;
        float progerss() const { return static_cast<float>(cur) / static_cast<float>(total >= 2 ? total : 1); }
    };

    GroupAsyncRequestPipeline(AsyncRequestPipeline::HashFunc hashHandler,
                              AsyncRequestPipeline::ExecuteFunc executeHandler);

    // 0 without a callback; for an empty list, calls complete(none, 1) at once and returns 0; otherwise records a
    // waiting group and returns its id.
    std::int32_t AddGroupRequest(const std::vector<std::any>& dataList, Complete complete);
    // Adds and starts one member request per item, in order; an unknown or started group does nothing.
    void StartGroupRequest(std::int32_t requestId);
    // Forgets the group; members already started keep running and their answers find no group.
    void StopGroupRequest(std::int32_t requestId);
    void Dispose();

private:
    void DoGroupResponse(const RequestError& err, std::int32_t groupId);
    void Forget(std::int32_t groupId);

    std::unordered_map<std::int32_t, Complete> requestCallbackDic;
    std::unordered_map<std::int32_t, DataCount> requestDataCountDic;
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> requestIdDic;
    std::unordered_map<std::int32_t, std::vector<std::any>> waitExeRequest;
    std::int32_t idIndex;
    AsyncRequestPipeline::HashFunc hashHandler;
    AsyncRequestPipeline pipeline;
};

} // namespace OrbCore
