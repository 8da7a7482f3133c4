// framework/asset/optional/tests/TableProvider.h
//
// A provider of the optional package helper that answers tag states and records from tables, as a game's own
// provider would from its catalogue; its records are plain files whose save paths lie in the writable folder.
#pragma once
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/asset/optional/IOptionalPackageHelperProvider.h"
#include "framework/core/kernel/VorexCore.h"
#include "platform/async/Routine.h"

namespace Vorex::Testing::AssetTest {

using Framework::Asset::IOptionalPackageHelperProvider;
using Framework::Asset::OptionalTagState;
using Framework::Asset::ResFileList;
using Framework::Asset::Subpackage::SubPackageOtherInfo;
using Framework::Asset::Subpackage::SubPackageResFileInfo;

// The tables are public, so a test fills them before a run and reads the results back afterwards
// from states, downloads and changes. A lookup of an unknown tag adds that tag to its table.
class TableProvider : public IOptionalPackageHelperProvider {
public:
    // Kept in key order, so GetAllOptionalTags lists the tags alphabetically, whatever order a
    // test wrote them in.
    std::map<std::string, OptionalTagState> states;
    std::map<std::string, std::vector<std::string>> files; // tag -> resource names
    // Both hold resource names as in files, not save paths, because IsInInner and IsInCache
    // compare them with ResName.
    std::set<std::string> inner, cached;
    bool accessCheck = false;
    // One entry per download call, holding the tags of that call.
    std::vector<std::vector<std::string>> downloads;
    // The changes in the order they were made, repeats included, so a test can check the sequence
    // and not just the final state.
    std::vector<std::pair<std::string, OptionalTagState>> changes;
    std::function<void()> onDelete; // slow work of a delete, for the budget

    bool EnableAccessTimeCheck() override { return accessCheck; }
    std::optional<std::vector<std::string>> GetAllOptionalTags() override {
        std::vector<std::string> tags;
        for (auto& [tag, state] : states)
            tags.push_back(tag);
        return tags;
    }
    // The index operator inserts a missing tag with the enum's zero value, so after a query for an
    // unlisted tag GetAllOptionalTags reports it too.
    OptionalTagState GetOptionalTagState(const std::string& tag) override { return states[tag]; }
    std::optional<ResFileList> GetResFilesInTag(const std::string& tag) override {
        ResFileList list;
        // An unknown tag gives an empty list, not nullopt. Apart from the name, the records get
        // the same fixed values, so the name alone tells them apart.
        for (const auto& name : files[tag])
            list.push_back(std::make_shared<SubPackageOtherInfo>(name, 0, 1, "chunk", 0));
        return list;
    }
    bool IsInInner(const SubPackageResFileInfo& f) override { return inner.count(f.ResName) > 0; }
    bool IsInCache(const SubPackageResFileInfo& f) override { return cached.count(f.ResName) > 0; }
    void DisposeTagData(const std::string&) override {}
    void ChangeTagState(const std::string& tag, OptionalTagState state) override {
        states[tag] = state;
        changes.emplace_back(tag, state);
    }
    std::optional<std::vector<std::string>> GetResFileTags(const std::string& resFile) override {
        std::vector<std::string> tags;
        // A file listed under several tags returns them all, in tag order; a file in no list gives
        // an empty vector, not nullopt.
        for (auto& [tag, names] : files)
            if (std::find(names.begin(), names.end(), resFile) != names.end())
                tags.push_back(tag);
        return tags;
    }
    void DownloadSubpackageBundles(Framework::Asset::SubpackageProgressCallback,
                                   const std::vector<std::string>& tags) override {
        // Just records the request: the progress callback is dropped and the tag states stay as
        // they are, so a test that needs a new state sets it by hand.
        downloads.push_back(tags);
    }
    void Delete(const std::string& filePath) override {
        // A path that doesn't exist is no error here: remove then returns false. The hook runs
        // after the removal, so time it adds is counted once the file is gone.
        std::filesystem::remove(filePath);
        if (onDelete)
            onDelete();
    }
    void StartRoutine(Platform::Routine routine) override {
        Platform::StartRoutine(Core::VorexCore::InstancePtr(), std::move(routine));
    }
    std::string GetSavePath(SubPackageResFileInfo& info) override { return info.SavePath(); }
};

} // namespace Vorex::Testing::AssetTest
