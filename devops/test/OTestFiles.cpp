#include "devops/test/OTestFiles.h"

#include <nlohmann/json.hpp>

#include <any>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "devops/test/OTestConfig.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "platform/engine/Application.h"
#include "platform/io/FileSystem.h"
#include "platform/json/JsonRecord.h"
#include "platform/log/Log.h"
#include "platform/net/DownloadHandler.h"
#include "platform/net/WebRequest.h"
#include "platform/reflection/TypeRegistry.h"
#include "platform/storage/PlayerPrefs.h"

namespace Devops::Test {
namespace {

std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const auto found = text.find(at, from);
        parts.push_back(text.substr(from, found == std::string::npos ? std::string::npos : found - from));
        if (found == std::string::npos)
            return parts;
        from = found + 1;
    }
}

bool Has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}
bool Opens(const std::string& piece) {
    return Has(piece, "[") || Has(piece, "{");
}
bool Closes(const std::string& piece) {
    return Has(piece, "]") || Has(piece, "}");
}

// A data line's comma pieces regrouped into cells: bracketed lists and maps keep their commas.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells, group;
    bool grouping = false;
    for (auto& piece : Split(line, ',')) {
        if (grouping) {
            if (Has(piece, "[]"))
                continue;
            group.push_back(piece);
            if (Closes(piece)) {
                std::string cell;
                for (std::size_t i = 0; i < group.size(); ++i)
                    cell += (i ? "," : "") + group[i];
                cells.push_back(cell);
                group.clear();
                grouping = false;
            }
        } else if (!Has(piece, "[]") && Opens(piece) && !Closes(piece)) {
            group = {piece};
            grouping = true;
        } else {
            cells.push_back(piece);
        }
    }
    if (grouping) { // an unclosed group is the line's last cell
        std::string cell;
        for (std::size_t i = 0; i < group.size(); ++i)
            cell += (i ? "," : "") + group[i];
        cells.push_back(cell);
    }
    return cells;
}

[[noreturn]] void Refuse(const std::string& why) {
    Platform::Log::Error(OTestFiles::kLogCsvRefused + why);
    throw std::invalid_argument(OTestFiles::kLogCsvRefused + why);
}

// A non-text value as JSON: a number or true/false, nothing else (it is written into the text as it is).
std::string Scalar(const std::string& value, std::size_t line, const std::string& name) {
    const auto parsed = nlohmann::json::parse(value, nullptr, false);
    if (parsed.is_discarded() || !(parsed.is_number() || parsed.is_boolean()))
        Refuse("line " + std::to_string(line) + " field " + name + " is not a number: " + value);
    return parsed.dump();
}

std::string Value(const std::string& value, bool text, std::size_t line, const std::string& name) {
    return text ? nlohmann::json(value).dump() : Scalar(value, line, name);
}

std::string Strip(std::string value, const char* chars) {
    std::string out;
    for (char c : value)
        if (!std::strchr(chars, c))
            out += c;
    return out;
}

// One member, or nothing when the rules leave it out.
std::optional<std::string> Member(const std::string& name, const std::string& type, const std::string& value,
                                  std::size_t line) {
    const bool text = Has(type, "string");
    const std::string key = nlohmann::json(name).dump() + ":";
    if (!Has(type, "[") && !Has(type, "{")) {
        if (value.empty())
            return key + (text ? std::string("\"\"") : std::string("null"));
        return key + Value(value, text, line, name);
    }
    if (Has(value, "[]"))
        return key + "[]";
    if (Has(value, "[")) {
        std::string out = key + "[";
        const auto items = Split(Strip(value, "[]"), ',');
        for (std::size_t i = 0; i < items.size(); ++i)
            out += (i ? "," : "") + Value(items[i], text, line, name);
        return out + "]";
    }
    if (Has(value, "{")) {
        std::string out = key + "{";
        const auto pairs = Split(Strip(value, "{}"), ',');
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const auto colon = pairs[i].find(':');
            const std::string k = pairs[i].substr(0, colon);
            const std::string item = colon == std::string::npos ? std::string() : pairs[i].substr(colon + 1);
            out += (i ? "," : "") + nlohmann::json(k).dump() + ":" + Value(item, text, line, name);
        }
        return out + "}";
    }
    if (value.empty())
        return key + "null";
    return std::nullopt;
}

// The non-empty lines of a table text, carriage returns and double quotes removed.
std::vector<std::string> TableLines(const std::string& raw) {
    std::vector<std::string> lines;
    for (auto& line : Split(Strip(raw, "\r\""), '\n'))
        if (!line.empty())
            lines.push_back(std::move(line));
    return lines;
}

std::string ReadText(const std::string& path) {
    const auto bytes = Platform::FileSystem::ReadAllBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

std::string OTestFiles::FilePath(const std::string& contentName) {
    return Vorex::Core::FileSystem::VirtualPath::Resolve(Platform::Application::PersistentDataPath(), contentName);
}

std::string OTestFiles::CsvTextToJson(const std::string& raw) {
    const auto lines = TableLines(raw);
    if (lines.size() < 2)
        Refuse("a table needs a line of names and a line of types");
    const auto names = Split(lines[0], ',');
    const auto types = Split(lines[1], ',');
    std::string out = "[";
    for (std::size_t l = 2; l < lines.size(); ++l) {
        const auto cells = Cells(lines[l]);
        if (cells.size() != names.size() || types.size() < names.size())
            Refuse("line " + std::to_string(l) + " has " + std::to_string(cells.size()) + " cells for " +
                   std::to_string(names.size()) + " fields");
        std::string object = "{";
        bool first = true;
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (auto member = Member(names[i], types[i], cells[i], l)) {
                object += (first ? "" : ",") + *member;
                first = false;
            }
        out += object + (l + 1 < lines.size() ? "}," : "}") + "\n";
    }
    return out + "]";
}

std::string OTestFiles::ReadCSVToJson(const std::string& path) {
    return CsvTextToJson(ReadText(path));
}

Platform::Reflection::Object& OTestFiles::SetCSVValue(Platform::Reflection::Object& data,
                                                      const std::vector<std::string>& infos) {
    const Platform::Reflection::Type* type = Platform::Reflection::TypeRegistry::Find(typeid(data));
    if (type == nullptr)
        Refuse(std::string("no registered class for ") + typeid(data).name());
    const auto fields = type->PublicInstanceFields();
    if (infos.size() < fields.size())
        Refuse(std::to_string(infos.size()) + " cells for the " + std::to_string(fields.size()) + " fields of " +
               type->FullName());
    // Every cell is converted before any field is written: a bad cell leaves the object as it was.
    std::vector<std::any> values;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i]->HasTextAccessors())
            Refuse("field " + fields[i]->name + " of " + type->FullName() + " cannot be set from text");
        try {
            values.push_back(fields[i]->parse(infos[i]));
        } catch (const Platform::Reflection::FormatException& e) {
            Refuse("field " + fields[i]->name + ": " + e.what());
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->set(data, values[i]);
    return data;
}

std::vector<std::unique_ptr<Platform::Reflection::Object>>
OTestFiles::CsvTextToObjects(const std::string& text, const Platform::Reflection::Type& type) {
    const auto lines = TableLines(text);
    std::vector<std::unique_ptr<Platform::Reflection::Object>> records;
    for (std::size_t l = 1; l < lines.size(); ++l) {
        auto record = type.CreateInstance();
        try {
            SetCSVValue(*record, Split(lines[l], ','));
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(std::string(e.what()) + " (line " + std::to_string(l) + ")");
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<std::unique_ptr<Platform::Reflection::Object>> OTestFiles::ReadCSV(const std::string& path,
                                                                               const Platform::Reflection::Type& type) {
    return CsvTextToObjects(ReadText(path), type);
}

std::vector<std::unique_ptr<Platform::Reflection::Object>> OTestFiles::ReadCSV(const std::string& path,
                                                                               const Platform::Reflection::Object& t) {
    const Platform::Reflection::Type* type = Platform::Reflection::TypeRegistry::Find(typeid(t));
    if (type == nullptr)
        Refuse(std::string("no registered class for ") + typeid(t).name());
    return ReadCSV(path, *type);
}

Platform::Task<std::string> OTestFiles::DownCSV(std::string url, std::string contentName) {
    std::string target;
    try {
        target = FilePath(contentName);
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(OTestTexts::kLogDownFailed) + e.what());
        co_return e.what();
    }
    auto request = Platform::WebRequest::Get(url);
    co_await request->SendWebRequest();
    const auto code = request->ResponseCode();
    if (request->Result() != Platform::WebRequestResult::Success || code < 200 || code > 299) {
        // An error page is not the table: nothing is written.
        const std::string error = request->Error().empty() ? "HTTP " + std::to_string(code) : request->Error();
        Platform::Log::Error(std::string(OTestTexts::kLogDownFailed) + error);
        co_return error;
    }
    try {
        const auto body = request->GetDownloadHandler()->Data();
        Platform::FileSystem::ReplaceAtomically(target, body);
    } catch (const std::exception& e) {
        Platform::Log::Error(std::string(OTestTexts::kLogDownFailed) + e.what());
        co_return e.what();
    }
    Platform::Log::Error(OTestTexts::kLogDownDone);
    co_return std::string();
}

Platform::Task<std::string> OTestFiles::DownCSVToJson(std::string url, std::string contentName,
                                                      std::function<void(const std::string&)> handler) {
    std::string error = co_await DownCSV(url, contentName);
    if (!error.empty())
        co_return error;
    std::string json;
    try {
        json = ReadCSVToJson(FilePath(contentName));
    } catch (const std::exception& e) {
        co_return e.what();
    }
    if (handler)
        handler(json);
    Platform::Log::Error(OTestTexts::kLogDownDone);
    co_return std::string();
}

CaseHistoryData OTestFiles::LoadHistory() {
    CaseHistoryData history;
    const std::string text = Platform::PlayerPrefs::GetString(OTestConfig::TestHistory);
    if (!text.empty()) {
        try {
            history = Platform::JsonRecord::FromJson<CaseHistoryData>(text);
        } catch (const std::exception& e) {
            Platform::Log::Error(e.what());
        }
    }
    if (history.caseHistories.size() > CaseHistoryData::kMaxRuns)
        history.caseHistories.resize(CaseHistoryData::kMaxRuns);
    return history;
}

void OTestFiles::SaveHistory(CaseHistoryItemData run) {
    CaseHistoryData history = LoadHistory();
    history.Push(std::move(run));
    Platform::PlayerPrefs::SetString(OTestConfig::TestHistory, Platform::JsonRecord::ToJson(history));
    Platform::PlayerPrefs::Save();
}

} // namespace Devops::Test
