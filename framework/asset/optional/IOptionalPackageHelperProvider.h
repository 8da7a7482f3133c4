// framework/asset/optional/IOptionalPackageHelperProvider.h
//
// Everything the optional package helper needs from the outside, so that a game may put its own in place of the
// asset manager. Threads: main thread.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/asset/AssetFwd.h"
#include "framework/core/service/IDefaultSubpackageDownloadService.h"
#include "framework/subpackage/record/SubPackageResFileInfo.h"
#include "platform/async/Routine.h"

namespace Vorex::Framework::Asset {

using OptionalTagState = Core::Service::OptionalTagState;
using ResFileList = std::vector<Subpackage::SubPackageResFileInfoPtr>;

// The helper calls these methods while it sorts tags, collects files and deletes them. Null from a
// list method means "no answer", which the helper handles apart from an empty list where noted
// below.
class IOptionalPackageHelperProvider {
public:
    virtual ~IOptionalPackageHelperProvider() = default;

    virtual bool EnableAccessTimeCheck() = 0;
    // The helper keeps the answer until its Reset, and takes null as no optional tags.
    virtual std::optional<std::vector<std::string>> GetAllOptionalTags() = 0;
    virtual OptionalTagState GetOptionalTagState(const std::string& tag) = 0;
    // On null the helper collects no files for the tag, but still calls DisposeTagData.
    virtual std::optional<ResFileList> GetResFilesInTag(const std::string& tag) = 0;
    virtual bool IsInInner(const Subpackage::SubPackageResFileInfo& filePath) = 0;
    virtual bool IsInCache(const Subpackage::SubPackageResFileInfo& filePath) = 0;
    virtual void DisposeTagData(const std::string& tag) = 0;
    virtual void ChangeTagState(const std::string& tag, OptionalTagState tagState) = 0;
    // Null keeps the file on the device, since the helper cannot tell who shares it.
    virtual std::optional<std::vector<std::string>> GetResFileTags(const std::string& resFile) = 0;
    virtual void DownloadSubpackageBundles(SubpackageProgressCallback OnProgress,
                                           const std::vector<std::string>& tags) = 0;
    virtual void Delete(const std::string& filePath) = 0;
    // The deletion coroutine yields null to end its slice and expects to be resumed in a later
    // frame.
    virtual void StartRoutine(Platform::Routine enumerator) = 0;
    virtual std::string GetSavePath(Subpackage::SubPackageResFileInfo& info) = 0;
};

} // namespace Vorex::Framework::Asset
