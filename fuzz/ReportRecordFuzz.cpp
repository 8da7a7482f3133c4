// Feeds report record files to the report system's reader: the batch parser itself, and the data center that
// finds record files in its folder at start (one plain file with the input, one encrypted file holding the input
// sealed under the configured cipher) and hands their records out as upload groups. Invariants: a batch that
// parses writes a text that parses back to the same batch; the reader raises nothing out of its calls; groups
// hold at most the upload size of records of one store and one topic, every one above the reported id; and the
// data center ends with every file read and deleted once its records are reported.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/core/crypto/EncryptUtil.h"
#include "framework/core/report/ReportDataCenter.h"
#include "framework/core/report/ReportRecord.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/json/JsonException.h"

using namespace Vorex::Core::ReportSystem;
using Vorex::Fuzz::Check;

namespace {

constexpr const char* kKey = "0123456789abcdef0123456789ABCDEF";
constexpr const char* kVector = "fuzzvector012345";
constexpr std::int32_t kUploadSize = 3;

bool SameRecord(const ReportItem& a, const ReportItem& b) {
    const ReportRecord& x = a.record;
    const ReportRecord& y = b.record;
    return a.topic == b.topic && x.id == y.id && x.time == y.time && x.uid == y.uid && x.userName == y.userName &&
           x.playerName == y.playerName && x.hint == y.hint && x.store == y.store && x.numericId == y.numericId;
}

void CheckRoundTrip(std::string_view text) {
    ReportBatch batch;
    try {
        batch = ReportBatch::FromJson(text);
    } catch (const Platform::JsonException&) {
        return;
    } catch (const std::invalid_argument&) {
        return; // an id that is not a decimal integer
    }
    const ReportBatch again = ReportBatch::FromJson(batch.ToJson());
    Check(again.items.size() == batch.items.size(), "a written batch reads back with other items");
    for (std::size_t i = 0; i < batch.items.size(); ++i)
        Check(SameRecord(batch.items[i], again.items[i]), "a written record reads back as another");
}

void DrainFolder(const std::string& folder, std::string_view text) {
    Vorex::Fuzz::FreshFolder(folder);
    Vorex::Fuzz::WriteFile(folder + "vorex_report_20240102030405_1.json", text);
    Vorex::Fuzz::WriteFile(folder + "vorex_report_20240102030405_2_ECTA.json",
                           Vorex::Core::EncryptUtil::AesEncrypt(text, kKey, kVector));

    ReportDataCenterOptions options;
    options.folder = folder;
    options.key = kKey;
    options.vector = kVector;
    ReportDataCenter center(options);
    std::int64_t reported = -1;
    // Each call hands out records or moves past a file, so this ends once every file was read.
    for (;;) {
        const auto group = center.GetNextGroup(reported, kUploadSize);
        if (!group)
            break;
        Check(group->logs.size() <= static_cast<std::size_t>(kUploadSize), "a group over the upload size");
        for (const ReportRecord& record : group->logs) {
            Check(record.numericId > reported, "a group holds a record at or below the reported id");
            Check(record.store == group->store, "a group mixes stores");
        }
        if (group->logs.empty())
            continue;
        reported = std::max(reported, group->LastId());
        center.DeleteUploaded(reported);
    }
    center.DeleteUploaded(std::numeric_limits<std::int64_t>::max());
    Check(center.QueuedFileCount() == 0, "record files are still queued after every record was handed out");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        Check(!entry.path().filename().string().starts_with("vorex_report"),
              "a record file outlived the upload of its records: " + entry.path().filename().string());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = Vorex::Fuzz::ScratchFolder() + "/vorex_report/";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckRoundTrip(text);
    DrainFolder(folder, text);
    return 0;
}
