// framework/asset/optional/DefaultAssetDeleteHelperProvider.h
//
// The optional package helper's provider over the asset manager. Errors go to the engine error log with
// kErrorPrefix. Threads: main thread.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/asset/optional/IOptionalPackageHelperProvider.h"

namespace Vorex::Framework::Asset {

// The provider the helper falls back to while no other is set. Messages are built as kErrorPrefix,
// a begin text, the tag or file, then the end text where there is one.
class DefaultAssetDeleteHelperProvider : public IOptionalPackageHelperProvider {
public:
    static constexpr const char* kErrorPrefix = "[VorexError] ";
    // Around the tag.
    static constexpr const char* kTagInfoNullBegin = "DefaultAssetDeleteHelperProvider.GetResFilesInTag: "
                                                     "GetOptionalTagInfoData of ";
    static constexpr const char* kTagInfoNullEnd = " failed, with null returned";
    static constexpr const char* kNotOptionalBegin = "DefaultAssetDeleteHelperProvider.GetResFilesInTag: ";
    static constexpr const char* kNotOptionalEnd = " is not optinal tag";
    // Around the file.
    static constexpr const char* kResFileTagsNullBegin = "DefaultAssetDeleteHelperProvider.GetResFileTags: "
                                                         "GetResFileTags of ";

    static DefaultAssetDeleteHelperProvider& Instance();
    // Also called by VorexSubPackageHelper::ResetForTests, so helper and provider are reset
    // together.
    static void ResetForTests();

    bool EnableAccessTimeCheck() override;
    std::optional<std::vector<std::string>> GetAllOptionalTags() override;
    OptionalTagState GetOptionalTagState(const std::string& tag) override;
    // Null has two causes, each logged with its own text: the tag is not optional, or it is
    // optional but has no tag info. For "required" the log ends in kNotOptionalEnd.
    std::optional<ResFileList> GetResFilesInTag(const std::string& tag) override;
    bool IsInInner(const Subpackage::SubPackageResFileInfo& resFileInfo) override;
    bool IsInCache(const Subpackage::SubPackageResFileInfo& resFile) override;
    void DisposeTagData(const std::string& tag) override;
    void ChangeTagState(const std::string& tag, OptionalTagState tagState) override;
    std::optional<std::vector<std::string>> GetResFileTags(const std::string& resFile) override;
    void DownloadSubpackageBundles(SubpackageProgressCallback OnProgress,
                                   const std::vector<std::string>& tags) override;
    // A path with no file behind it is not an error: the call returns without throwing.
    void Delete(const std::string& filePath) override;
    void StartRoutine(Platform::Routine enumerator) override;
    std::string GetSavePath(Subpackage::SubPackageResFileInfo& info) override;

private:
    // Tag lists already asked for, by resource name. An entry holding null records that the
    // resource has no tags, which differs from having no entry: the first is answered from here,
    // the second goes to the asset manager.
    std::unordered_map<std::string, std::optional<std::vector<std::string>>> _resFile2Tags;
};

} // namespace Vorex::Framework::Asset
