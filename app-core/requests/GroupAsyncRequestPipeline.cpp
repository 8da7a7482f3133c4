// app-core/requests/GroupAsyncRequestPipeline.cpp
#include "app-core/requests/GroupAsyncRequestPipeline.h"

#include <limits>
#include <utility>

#include "app-core/util/IDTool.h"

namespace OrbCore {

namespace {
constexpr std::size_t kMapCapacity = 64;
constexpr std::size_t kMemberListCapacity = 4;
} // namespace

GroupAsyncRequestPipeline::GroupAsyncRequestPipeline(AsyncRequestPipeline::HashFunc hashHandler,
                                                     AsyncRequestPipeline::ExecuteFunc executeHandler)
    : idIndex(std::numeric_limits<std::int32_t>::min()), hashHandler(hashHandler),
      pipeline(std::move(hashHandler), std::move(executeHandler)) {
    requestCallbackDic.reserve(kMapCapacity);
    requestDataCountDic.reserve(kMapCapacity);
    requestIdDic.reserve(kMapCapacity);
    waitExeRequest.reserve(kMapCapacity);
}

std::int32_t GroupAsyncRequestPipeline::AddGroupRequest(const std::vector<std::any>& dataList, Complete complete) {
    if (!complete)
        return 0;
    if (dataList.empty()) {
        complete(std::nullopt, 1.0f);
        return 0;
    }
    // Nothing reaches the inner pipeline yet; the items wait here until StartGroupRequest.
    const std::int32_t id = IDTool::CreateInstId(idIndex);
    requestCallbackDic[id] = std::move(complete);
    requestIdDic[id].reserve(kMemberListCapacity);
    requestDataCountDic[id] = DataCount{0, static_cast<std::int32_t>(dataList.size())};
    waitExeRequest[id] = dataList;
    return id;
}

void GroupAsyncRequestPipeline::StartGroupRequest(std::int32_t requestId) {
    auto it = waitExeRequest.find(requestId);
    if (it == waitExeRequest.end())
        return;
    const std::vector<std::any> items = std::move(it->second);
    // Taken off the waiting map first, so a second start, even from a member's callback, finds
    // nothing and no member runs twice.
    waitExeRequest.erase(it);
    for (const std::any& item : items) {
        // The member's hash argument is ignored; the group id captured here leads the answer back
        // to its group.
        const std::int32_t member = pipeline.AddRequest(
            item, [this, requestId](const RequestError& err, std::int32_t) { DoGroupResponse(err, requestId); });
        if (member == 0) {
            // Never runs, so it is finished now, with the reason.
            DoGroupResponse(RequestError(kNullItemError), requestId);
            continue;
        }
        // Looked up instead of indexed: a callback may already have had the group forgotten, and
        // operator[] would create its list again.
        if (auto members = requestIdDic.find(requestId); members != requestIdDic.end())
            members->second.push_back(member);
        // Started last, because the execute callback may finish at once and that answer may
        // complete and forget the group.
        pipeline.StartRequest(member);
    }
}

void GroupAsyncRequestPipeline::StopGroupRequest(std::int32_t requestId) {
    waitExeRequest.erase(requestId);
    Forget(requestId);
}

void GroupAsyncRequestPipeline::Dispose() {
    pipeline.Dispose();
}

// These three maps share the group id and are dropped together; waitExeRequest is emptied
// separately, by the start or the stop.
void GroupAsyncRequestPipeline::Forget(std::int32_t groupId) {
    requestCallbackDic.erase(groupId);
    requestDataCountDic.erase(groupId);
    requestIdDic.erase(groupId);
}

void GroupAsyncRequestPipeline::DoGroupResponse(const RequestError& err, std::int32_t groupId) {
    auto callback = requestCallbackDic.find(groupId);
    if (callback == requestCallbackDic.end()) {
        if (auto members = requestIdDic.find(groupId); members != requestIdDic.end()) {
            const std::vector<std::int32_t> ids = std::move(members->second);
            for (std::int32_t id : ids)
                pipeline.StopRequest(id);
        }
        Forget(groupId);
        return;
    }
    DataCount& count = requestDataCountDic[groupId];
    ++count.cur;
    // A copy, because Forget erases the entry that count refers to, and the progress is still
    // needed below.
    const DataCount now = count;
    Complete complete = callback->second; // copied: forgetting the group below drops the stored one
    // For three items the calls carry 1/3, 2/3 and 1; the group is forgotten before the third, so
    // a callback that stops this id then changes nothing.
    if (now.cur == now.total)
        Forget(groupId);
    complete(err, now.progerss());
}

} // namespace OrbCore
