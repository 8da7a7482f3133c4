// Feeds text to the platform's strict JSON reader and to the record reader for every record the file system, the
// report system and the asset manager read from files. Invariants: malformed text, and text of the wrong shape for a
// record, raise Platform::JsonException and nothing else; a parsed document dumps (compact or indented) to text that
// parses to the same document; a record that reads writes a text that reads back to the same record.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/asset/manager/AssetManagerSetting.h"
#include "framework/core/filesystem/AABRuntimeSetting.h"
#include "framework/core/filesystem/FileSystemSettingConfig.h"
#include "framework/core/filesystem/InApkSetting.h"
#include "framework/core/filesystem/Inner2OuterCopier.h"
#include "framework/core/filesystem/VorexSetting.h"
#include "framework/core/report/ReportGroup.h"
#include "framework/core/report/VorexReportConf.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/json/JsonDocument.h"
#include "platform/json/JsonException.h"
#include "platform/json/JsonRecord.h"

using Platform::JsonDocument;
using Platform::JsonException;
using Platform::JsonRecord;

namespace {

template <class T> void ReadRecord(std::string_view json) {
    T record{};
    try {
        JsonRecord::FromJsonOverwrite(json, record);
    } catch (const JsonException&) {
        return;
    }
    const std::string written = JsonRecord::ToJson(record);
    T again{};
    try {
        JsonRecord::FromJsonOverwrite(written, again);
    } catch (const JsonException& e) {
        Vorex::Fuzz::Violated(std::string("a written record does not read back: ") + e.what());
    }
    Vorex::Fuzz::Check(JsonRecord::ToJson(again) == written, "a written record reads back as another");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    std::optional<JsonDocument> doc;
    try {
        doc = JsonDocument::Parse(json);
    } catch (const JsonException&) {
    }
    if (doc) {
        const std::string compact = doc->Dump();
        try {
            Vorex::Fuzz::Check(JsonDocument::Parse(compact).Dump() == compact, "a dumped document parses to another");
            Vorex::Fuzz::Check(JsonDocument::Parse(doc->Dump(true)).Dump() == compact,
                               "an indented dump parses to another document");
        } catch (const JsonException& e) {
            Vorex::Fuzz::Violated(std::string("a dumped document does not parse: ") + e.what());
        }
    }
    namespace FS = Vorex::Core::FileSystem;
    ReadRecord<FS::FileSystemSettingConfig>(json);
    ReadRecord<FS::Inner2OuterFileConfig>(json);
    ReadRecord<FS::RetainPathList>(json);
    ReadRecord<FS::InApkSetting>(json);
    ReadRecord<FS::Inner2OuterCopier::Recorder>(json);
    ReadRecord<Vorex::Core::VorexSetting>(json);
    ReadRecord<Vorex::Framework::Core::AAB::AABRuntimeSetting>(json);
    ReadRecord<Vorex::Core::ReportSystem::VorexReportConf>(json);
    ReadRecord<Vorex::Core::ReportSystem::ReportGroup>(json);
    ReadRecord<Vorex::Framework::Asset::AssetManagerSetting>(json);
    return 0;
}
