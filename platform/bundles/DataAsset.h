// platform/bundles/DataAsset.h
//
// DataAsset — a typed record stored in a bundle (kind BundleFormat::kDataAsset: a record type name and one JSON
// object whose members carry the record's stored field names, AssetFormat.h). RecordAsset<T> holds a record of a
// JSON record type (platform/json/JsonFields.h) as its value. DataAssetTypes — the registered record types: a
// subsystem that stores records in bundles registers a factory per type name, which makes the asset from the JSON
// text and checks its shape (JSON types of every member through JsonRecord, then the record's own check, such as
// a count that must not be negative). The bundle makes the asset at load: a type nobody registered or a record of
// bad shape is refused with a reason naming the record type and the field, and no asset is made (the bundle logs
// AssetBundle::kAssetLoadFailed with the asset and bundle names), so nothing of a bad record is ever applied.
//
//     DataAssetTypes::RegisterRecord<BlockList>("BlockList", [](const BlockList& r) -> std::optional<std::string> {
//         if (r.count < 0) return "count: must not be negative";
//         return std::nullopt;
//     });
//     auto list = bundle->LoadAsset<RecordAsset<BlockList>>("blocks.data"); // null, logged, for a bad shape
//
// Threads: registration and loading on the main thread (as the bundle's loads).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/bundles/AssetFormat.h"
#include "platform/bundles/TemplateComponents.h"
#include "platform/engine/Object.h"
#include "platform/json/JsonException.h"
#include "platform/json/JsonRecord.h"

namespace Platform {

class DataAsset : public ScriptableObject {
public:
    DataAsset(std::string name, std::string recordType)
        : ScriptableObject(std::move(name)), m_recordType(std::move(recordType)) {}
    // The name the record's type is registered under.
    const std::string& RecordType() const { return m_recordType; }

private:
    std::string m_recordType;
};

// A data asset whose value is one record of a JSON record type.
template <class T> class RecordAsset : public DataAsset {
public:
    RecordAsset(std::string name, std::string recordType, T value)
        : DataAsset(std::move(name), std::move(recordType)), record(std::move(value)) {}
    T record;
};

class DataAssetTypes {
public:
    // Makes the asset named `assetName` from `json`; throws (any std::exception, its text naming the field) for a
    // record of bad shape. `resolver` answers other assets of the bundle being loaded (a record naming a mesh).
    // The object may be of any type (a subsystem's own asset class); RegisterRecord makes RecordAsset<T>.
    using Factory = std::function<std::shared_ptr<Object>(const std::string& assetName, std::string_view json,
                                                          const TemplateComponents::AssetResolver& resolver)>;
    // The record's own check after its members were read: none when it is sound, else the reason, naming the
    // field ("blocks[2].count: must not be negative").
    template <class T> using Check = std::function<std::optional<std::string>(const T& record)>;

    // Reasons of a refused record. "{0}" the record type; "{1}" what is wrong, naming the field.
    static constexpr const char* kUnknownRecordType = "record type '{0}' is not registered";
    static constexpr const char* kBadShape = "record {0} of bad shape: {1}";

    // Registers (or replaces) the factory of a record type.
    static void Register(std::string recordType, Factory factory);
    // Registers a JSON record type T (members absent from the text keep T's defaults, unknown members are ignored,
    // a member of the wrong JSON type refuses the record), made as a RecordAsset<T>.
    template <JsonRecordType T>
    requires std::default_initializable<T>
    static void RegisterRecord(std::string recordType, Check<T> check = {}) {
        Register(recordType, [recordType, check = std::move(check)](const std::string& assetName, std::string_view json,
                                                                    const TemplateComponents::AssetResolver&) {
            T record = JsonRecord::FromJson<T>(json);
            if (check)
                if (auto reason = check(record))
                    throw JsonException(*reason);
            return std::shared_ptr<Object>(std::make_shared<RecordAsset<T>>(assetName, recordType, std::move(record)));
        });
    }
    static bool IsRegistered(const std::string& recordType);

    // The asset of `record`, named `assetName`. Throws std::runtime_error with kUnknownRecordType or kBadShape.
    static std::shared_ptr<Object> Make(const BundleFormat::DataRecord& record, const std::string& assetName,
                                        const TemplateComponents::AssetResolver& resolver);
};

} // namespace Platform
