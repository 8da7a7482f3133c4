#include "framework/hotfix/model/HFPatchProgressInfo.h"

#include <unordered_set>
#include <utility>

#include "framework/core/service/ServiceFactory.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/error/HotfixException.h"

namespace Vorex::Framework::Hotfix {

using Core::Service::OptionalTagState;
using Core::Service::ServiceFactory;

HFPatchProgressInfo::HFPatchProgressInfo(const HFPatchConfigData& config)
    : m_resVersion(config.TargetVersion), m_patchStep(PatchSubStep::Unzip) {
    const std::string unzipPath = config.GetPatchUnzipPath();
    std::unordered_set<std::string> seen;
    for (const HFPackagePatchInfo& package : config.AllPackagePatchInfos()) {
        std::string savePath = package.GetPatchSavePath();
        if (!seen.insert(savePath).second)
            continue;
        m_unzipTasks.emplace_back(m_resVersion, package.PackageName(), std::move(savePath), unzipPath,
                                  config.PatchCompressType);
    }
}

HFPatchProgressInfo::HFPatchProgressInfo(std::string resVersion, PatchSubStep patchStep,
                                         std::vector<UnzipTask> unzipTasks,
                                         const std::function<void(DiffList&, DiffList&)>& readChanges)
    : m_resVersion(std::move(resVersion)), m_patchStep(patchStep), m_unzipTasks(std::move(unzipTasks)) {
    readChanges(m_unfinished, m_failed);
    // A record read back holds thousands of changes: the indexes are sized once and point at the nodes in place.
    for (auto [list, index] : {std::pair{&m_unfinished, &m_unfinishedDict}, std::pair{&m_failed, &m_failedDict}}) {
        index->reserve(list->size());
        for (auto it = list->begin(); it != list->end(); ++it)
            IndexNode(*list, *index, it);
    }
}

const DiffInfo* HFPatchProgressInfo::FindUnFinished(const std::string& virtualPath) const {
    const auto it = m_unfinishedDict.find(virtualPath);
    return it == m_unfinishedDict.end() ? nullptr : &*it->second;
}

void HFPatchProgressInfo::Add(DiffList& list, Index& index, DiffInfo info) {
    list.push_back(std::move(info));
    IndexNode(list, index, std::prev(list.end()));
}

void HFPatchProgressInfo::IndexNode(DiffList& list, Index& index, DiffList::iterator at) {
    // One look-up: the insert itself tells whether the path was there.
    bool inserted = false;
    try {
        inserted = index.try_emplace(at->virtualPath, at).second;
    } catch (...) {
        list.erase(at);
        throw;
    }
    if (!inserted) {
        std::string path = std::move(at->virtualPath);
        list.erase(at);
        throw HotfixException(kDuplicatePath + path);
    }
}

bool HFPatchProgressInfo::Remove(DiffList& list, Index& index, const DiffInfo& info) {
    const auto it = index.find(info.virtualPath);
    if (it == index.end())
        return false;
    list.erase(it->second);
    index.erase(it);
    return true;
}

void HFPatchProgressInfo::AddUnFinishPatchInfo(const DiffInfo& info) {
    Add(m_unfinished, m_unfinishedDict, info);
}

void HFPatchProgressInfo::AddFailedPatchInfo(const DiffInfo& info) {
    Add(m_failed, m_failedDict, info);
}

bool HFPatchProgressInfo::RemoveUnFinishPatchInfo(const DiffInfo& info) {
    return Remove(m_unfinished, m_unfinishedDict, info);
}

bool HFPatchProgressInfo::RemoveFailedPatchInfo(const DiffInfo& info) {
    return Remove(m_failed, m_failedDict, info);
}

void HFPatchProgressInfo::AddPatchInfo(const std::vector<DiffInfo>& infos) {
    for (const DiffInfo& info : infos) {
        if (const auto it = m_unfinishedDict.find(info.virtualPath); it != m_unfinishedDict.end()) {
            DiffInfo& recorded = *it->second;
            if (recorded.patchType == PatchType::DIFF &&
                (info.patchType == PatchType::NEW || info.patchType == PatchType::REPLACE))
                recorded.patchType = info.patchType;
            continue;
        }
        if (info.patchType == PatchType::DELETE) {
            if (info.isInFirst || info.isInAll)
                continue;
            bool usedByPresentPackage = false;
            for (const std::string& tag : info.referenceTags) {
                if (ServiceFactory::GetOptionalPackageExistFunc(tag) != OptionalTagState::None) {
                    usedByPresentPackage = true;
                    break;
                }
            }
            if (usedByPresentPackage)
                continue;
        }
        AddUnFinishPatchInfo(info);
    }
}

} // namespace Vorex::Framework::Hotfix
