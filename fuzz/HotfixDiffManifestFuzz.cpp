// Feeds patch manifests ("diffManifest.json") to DiffData::FromJson and merges what reads into a pending version.
// Invariants: a text is refused with a JSON error or reads; the merged version holds each virtual path once, and
// every change of the manifest that is not a skipped DELETE is in it.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "framework/core/service/ServiceFactory.h"
#include "framework/hotfix/model/DiffInfo.h"
#include "framework/hotfix/model/HFPatchProgressInfo.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/json/JsonException.h"

using namespace Vorex::Framework::Hotfix;
using Vorex::Core::Service::OptionalTagState;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool kStates = [] {
        Vorex::Core::Service::ServiceFactory::SetOptionalPackageExistFunc([](const std::string& tag) {
            return tag == "present" ? OptionalTagState::Complete : OptionalTagState::None;
        });
        return true;
    }();
    (void)kStates;
    DiffData manifest;
    try {
        manifest = DiffData::FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Platform::JsonException&) {
        return 0;
    }
    HFPatchProgressInfo version("1.0.0", PatchSubStep::Unzip, {},
                                [](HFPatchProgressInfo::ListFill&, HFPatchProgressInfo::ListFill&) {});
    version.AddPatchInfo(manifest.diffInfos);
    std::set<std::string> paths;
    for (const ListedChange& d : version.UnFinishedPatchTaskList())
        Vorex::Fuzz::Check(paths.emplace(d.VirtualPath()).second, "a virtual path twice after a merge");
    for (const DiffInfo& d : manifest.diffInfos) {
        const bool skippable = d.patchType == PatchType::DELETE;
        Vorex::Fuzz::Check(skippable || version.FindUnFinished(d.virtualPath) != nullptr, "a change lost in a merge");
    }
    return 0;
}
