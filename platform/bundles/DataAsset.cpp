/*
 * Keeps one process-wide table from record type name to factory and turns bundle records into
 * objects through it. A type has to be registered before Make meets a record of it, and again
 * after a process reset, which empties the table. Make reports a throwing factory and a null
 * result in the same runtime_error form.
 */
#include "platform/bundles/DataAsset.h"

#include <exception>
#include <stdexcept>
#include <unordered_map>

#include "platform/process/ProcessReset.h"
#include "platform/text/FormatText.h"

namespace Platform {
namespace {

// Built on first call, so a registration made during another file's static initialisation still
// finds a constructed table.
std::unordered_map<std::string, DataAssetTypes::Factory>& Factories() {
    static std::unordered_map<std::string, DataAssetTypes::Factory> factories;
    return factories;
}

[[maybe_unused]] const bool kResetRegistered =
    ProcessReset::Register(ProcessReset::Layer::Platform, "DataAssetTypes", [] { Factories().clear(); });

} // namespace

void DataAssetTypes::Register(std::string recordType, Factory factory) {
    Factories()[std::move(recordType)] = std::move(factory);
}

bool DataAssetTypes::IsRegistered(const std::string& recordType) {
    return Factories().contains(recordType);
}

std::shared_ptr<Object> DataAssetTypes::Make(const BundleFormat::DataRecord& record, const std::string& assetName,
                                             const TemplateComponents::AssetResolver& resolver) {
    const auto it = Factories().find(record.recordType);
    if (it == Factories().end())
        throw std::runtime_error(FormatText(kUnknownRecordType, {record.recordType}));
    std::shared_ptr<Object> asset;
    try {
        asset = it->second(assetName, record.json, resolver);
    } catch (const std::exception& e) {
        // A BlockList factory throwing "count: must not be negative" ends up as "record BlockList
        // of bad shape: count: must not be negative".
        throw std::runtime_error(FormatText(kBadShape, {record.recordType, e.what()}));
    }
    if (!asset)
        throw std::runtime_error(FormatText(kBadShape, {record.recordType, "no record made"}));
    return asset;
}

} // namespace Platform
