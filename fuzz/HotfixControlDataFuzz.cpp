// Feeds control documents to HFControlData::FromJson. Invariants: a text is refused with a JSON error or an
// InitError, or reads; every entry of a document read is either no entry or has its path members in their
// token forms, and its store address lookup never fails.
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/error/HotfixException.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/json/JsonException.h"

using namespace Vorex::Framework::Hotfix;

namespace {

void CheckEntry(const HFPatchConfigData& entry) {
    if (!HFPatchConfigData::HasEntry(entry))
        return;
    Vorex::Fuzz::Check(IsVersionToken(entry.TargetVersion), "a target version that is no token");
    Vorex::Fuzz::Check(entry.SourceVersion.empty() || IsVersionToken(entry.SourceVersion),
                       "a source version that is no token");
    Vorex::Fuzz::Check(entry.PatchMd5.empty() || IsMd5Text(entry.PatchMd5), "an MD5 that is no MD5");
    Vorex::Fuzz::Check(IsArchiveExtension(ExtensionOf(entry.PatchPath)), "an archive extension refused later");
    for (const HotfixPatchFileInfo& optional : entry.OptionalPatchInfos)
        Vorex::Fuzz::Check(IsArchiveExtension(ExtensionOf(optional.PatchPath)), "an optional archive extension");
    (void)entry.GetAppStoreUrl("app");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    HFControlData document;
    try {
        document = HFControlData::FromJson(text);
    } catch (const Platform::JsonException&) {
        return 0;
    } catch (const HotfixException& e) {
        Vorex::Fuzz::Check(e.errorType() == HotfixError::InitError, "a refusal that is no InitError");
        return 0;
    }
    CheckEntry(document.PatchConfigData);
    CheckEntry(document.AppRecommendPatchConfigData);
    CheckEntry(document.TestingData.PatchConfigData);
    return 0;
}
