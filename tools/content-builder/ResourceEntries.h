// tools/content-builder/ResourceEntries.h
//
// ResourceEntries — settings records for the built-in package's resources folder: a JSON object written as the
// archive entry "resources/<path>.json", which the game reads by the path without extension (for example
// "Setting/ShadowCacheConfig"). The record's shape is the reader's to check; this only refuses what can never be
// a record. Members are written in the order given (the stored order of the record).
// Errors: std::invalid_argument for an empty path, a path with "..", or a value that is not a JSON object.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "tools/content-builder/PackageBuilder.h"

namespace Vorex::Tools::ContentBuilder {

class ResourceEntries {
public:
    static RawEntry JsonRecord(const std::string& resourcePath, const nlohmann::ordered_json& record);
};

} // namespace Vorex::Tools::ContentBuilder
