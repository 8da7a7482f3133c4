// devops/performance/TqTool.h
//
// TqTool — the logging hook and packing helpers of the profiler's TCP library: LogMsg stamps a line with the local
// time and hands it to the log callback (or the engine log); Compress and DeCompress are GZip (RFC 1952) in memory;
// Serialize packs a record as GZip-compressed UTF-8 JSON and PackNetMsg prefixes it with its length. Inflating is
// capped (DevopsSetting::maxFrameBytes): a body that inflates past the cap, or is not GZip, raises TqNetError.
// TqMsg — the plain record every session and message derives from (seq, cmd, err; never read by the library).
// JsonTool — JSON text of a record; a failing write logs "Serialize Error:" and yields "".
// Threads: LogMsg and the packers from any thread; SetLog once before use (the settings are then read-only).
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/json/JsonFields.h"
#include "platform/json/JsonRecord.h"

namespace TqNet {

enum class LogLevel : std::int32_t { None = 0, Warn = 1, Error = 2, Info = 3 };

class TqNetError : public std::runtime_error {
public:
    explicit TqNetError(const std::string& message) : std::runtime_error(message) {}
};

class TqMsg {
public:
    virtual ~TqMsg() = default;
    std::int32_t seq = 0;
    std::int32_t cmd = 0;
    std::int32_t err = 0;

    static constexpr auto Fields() {
        return std::make_tuple(PLATFORM_JSON_FIELD(TqMsg, seq), PLATFORM_JSON_FIELD(TqMsg, cmd),
                               PLATFORM_JSON_FIELD(TqMsg, err));
    }
};

class TqTool {
public:
    using LogCallback = std::function<void(const std::string& text, LogLevel level)>;
    static constexpr const char* kUnknowLogType = " >> Unknow Log Type\n";

    static void LogMsg(const std::string& msg, LogLevel lv);
    // A false `log` turns logging off for good; a given callback replaces the output.
    static void SetLog(bool log, LogCallback logCB);
    static bool LogEnabled();

    static std::vector<std::uint8_t> PackLenInfo(std::span<const std::uint8_t> data);
    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data);
    static std::vector<std::uint8_t> DeCompress(std::span<const std::uint8_t> data);

    template <class T> static std::vector<std::uint8_t> Serialize(const T& msg) {
        const std::string text = Platform::JsonRecord::ToJson(msg);
        return Compress(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    template <class T> static std::vector<std::uint8_t> PackNetMsg(const T& msg) { return PackLenInfo(Serialize(msg)); }
    // Raises TqNetError for a body that is not GZip or inflates past the cap, Platform::JsonException for text that
    // is not the record's JSON.
    template <class T> static T DeSerialize(std::span<const std::uint8_t> bytes) {
        const auto text = DeCompress(bytes);
        return Platform::JsonRecord::FromJson<T>(std::string(text.begin(), text.end()));
    }
};

class JsonTool {
public:
    static constexpr const char* kSerializeError = "Serialize Error:";
    template <class T> static std::string Serialize(const T& obj) {
        try {
            return Platform::JsonRecord::ToJson(obj);
        } catch (const std::exception& e) {
            TqTool::LogMsg(std::string(kSerializeError) + e.what(), LogLevel::Error);
            return std::string();
        }
    }
    template <class T> static T Deserialize(const std::string& text) { return Platform::JsonRecord::FromJson<T>(text); }
};

} // namespace TqNet
