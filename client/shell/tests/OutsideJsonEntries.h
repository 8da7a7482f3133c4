// client/shell/tests/OutsideJsonEntries.h
//
// OutsideJsonEntries — every entry of the client that parses JSON from outside (control data, the diff manifest,
// the code manifest, report records, SDK messages, settings, the shell's JSON values), each as one call that
// answers with its refusal of a text: empty when it took the text, else its error's message, caught in the type
// the entry raises. The nesting test and the deep-JSON fuzz target push texts through all of them. (The
// attribution record takes JSON too; its scene object needs an engine, so its test adds it.)
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/shell/data/ASerializer.h"
#include "client/shell/sdk/SDKMessage.h"
#include "framework/core/filesystem/FileSystemSettingConfig.h"
#include "framework/core/report/ReportRecord.h"
#include "framework/hotfix/control/HFControlData.h"
#include "framework/hotfix/model/DiffInfo.h"
#include "platform/codeload/CodeManifest.h"
#include "platform/json/JsonException.h"
#include "platform/json/JsonRecord.h"

namespace Vorex::Shell::Testing {

struct OutsideJsonEntry {
    const char* name;
    std::function<std::string(const std::string&)> refusal;
};

// The message of the first of `Errors` that `call` raises; empty when it returns.
template <class... Errors, class Call> std::string Refusal(Call call) {
    try {
        call();
    } catch (const std::exception& e) {
        if ((... || (dynamic_cast<const Errors*>(&e) != nullptr)))
            return e.what();
        throw;
    }
    return {};
}

inline std::vector<OutsideJsonEntry> OutsideJsonEntries() {
    using Platform::JsonException;
    return {
        {"ControlData",
         [](const std::string& t) {
             return Refusal<JsonException>([&] { Vorex::Framework::Hotfix::HFControlData::FromJson(t); });
         }},
        {"DiffManifest",
         [](const std::string& t) {
             return Refusal<JsonException>([&] { Vorex::Framework::Hotfix::DiffData::FromJson(t); });
         }},
        {"CodeManifest",
         [](const std::string& t) {
             std::string error;
             const auto* bytes = reinterpret_cast<const std::uint8_t*>(t.data());
             return Platform::CodeLoad::CodeManifest::Parse({bytes, t.size()}, &error) ? std::string() : error;
         }},
        {"ReportRecords",
         [](const std::string& t) {
             return Refusal<JsonException>([&] { Vorex::Core::ReportSystem::ReportBatch::FromJson(t); });
         }},
        {"SDKMessage",
         [](const std::string& t) {
             return Refusal<std::invalid_argument>([&] { Tarsel::SDK::SDKMessage::FromJson(t); });
         }},
        {"Settings",
         [](const std::string& t) {
             return Refusal<JsonException>(
                 [&] { Platform::JsonRecord::FromJson<Vorex::Core::FileSystem::FileSystemSettingConfig>(t); });
         }},
        {"ShellJsonValue",
         [](const std::string& t) {
             return Refusal<std::invalid_argument, nlohmann::json::exception>(
                 [&] { (void)ASerializer::Deserialize<nlohmann::json>(t); });
         }},
    };
}

} // namespace Vorex::Shell::Testing
