// water/shared/WaterJsonFile.h
//
// LoadWaterRecord — the one reader of the water assets' stored JSON files: the record read from `path`, or none
// with one logged error "<what> <path>: <reason>" (the reason names the field for a mistyped member) when the file
// cannot be read or its text is truncated or of the wrong shape; nothing is returned half read. ParseWaterRecord
// does the same for text already read (a built-in resource), `source` naming it in the error.
// Threads: any thread (logging is thread-safe).
#pragma once
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"

namespace WaterSystem {

template <class T>
std::optional<T> ParseWaterRecord(std::string_view text, const std::string& source, const std::string& what) {
    try {
        return Platform::JsonRecord::FromJson<T>(text);
    } catch (const std::exception& e) {
        Platform::Log::Error(what + " " + source + ": " + e.what());
        return std::nullopt;
    }
}

template <class T> std::optional<T> LoadWaterRecord(const std::filesystem::path& path, const std::string& what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Platform::Log::Error(what + " " + path.string() + ": cannot be read");
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseWaterRecord<T>(text.str(), path.string(), what);
}

} // namespace WaterSystem
