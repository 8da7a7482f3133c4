// Feeds app-bundle runtime settings ("VorexSetting/BuildinSetting/AABRuntimeSettings.json") to
// AABRuntimeSetting::Load the way the client reads them: through the file system, from the writable copy that
// shadows the built-in file. The built-in package and the writable package are set up once; each input replaces
// the writable copy.
// Invariants: a text is refused with JsonException or read into a setting, and reading it again gives the same
// values.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/filesystem/AABRuntimeSetting.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ShadowedSetting.h"
#include "platform/json/JsonException.h"

using Vorex::Framework::Core::AAB::AABRuntimeSetting;

namespace {

std::string g_writableCopy;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Only a build that ships the file reads it; its writable copy is what each input sets.
    const std::string shipped = R"({"OpenFastFollowMode":false})";
    g_writableCopy = Vorex::Fuzz::ShadowedSetting(AABRuntimeSetting::AABRuntimeSettingsVirtualPath,
                                                  {shipped.begin(), shipped.end()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vorex::Fuzz::WriteFile(g_writableCopy, std::span(data, size));
    try {
        const AABRuntimeSetting first = AABRuntimeSetting::Load();
        const AABRuntimeSetting again = AABRuntimeSetting::Load();
        Vorex::Fuzz::Check(first.OpenFastFollowMode == again.OpenFastFollowMode &&
                               first.FastFollowAssetPackCount == again.FastFollowAssetPackCount &&
                               first.MaxFastFollowAssetPackCount == again.MaxFastFollowAssetPackCount,
                           "reading the same settings twice gave other values");
    } catch (const Platform::JsonException&) {
    }
    return 0;
}
