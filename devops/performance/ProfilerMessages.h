// devops/performance/ProfilerMessages.h
//
// The profiler's message records, each with its fixed message id, its fields in wire order, a GetMsgSender() that
// rewrites the record class's one writer (made on first use, kept for the process) and returns it closed, and a
// Receiver(packet) that reads the fields back in the same order (the collecting side's; the client only writes).
// A write or read failure raises NetMsgError (NetMsg.h).
// Threads: main thread (the writers are shared by all instances of their record).
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "devops/performance/NetMsg.h"

namespace Devops::Profiler {

class ClientSystemInfo {
public:
    static constexpr EMessageType kId = EMessageType::Connect;
    std::string deviceName;
    std::string deviceModel;
    std::string graphicsDeviceID;
    std::string graphicsDeviceName;
    std::string graphicsDeviceType;
    std::string graphicsDeviceVendor;
    std::string graphicsDeviceVendorID;
    std::string operatingSystem;
    std::string engineVersion;
    std::string reportWebAddress;
    std::string remarkInfo;
    std::string buildTimestamp;
    std::string versionId;
    std::string platform;
    std::string processorType;
    std::string screenResolution;
    StringArray tags;
    bool autoConnect = false; // the wire's "auto"
    std::string packageVersion;
    std::string buildRunId;
    std::string deviceUuid;
    std::string reportId;
    std::string testPlan;

    NetMsgSender& GetMsgSender() const;
    void Receiver(std::span<const std::uint8_t> packet);
};

class HeartBeatInfo {
public:
    static constexpr EMessageType kId = EMessageType::HeartBeat;
    std::string remark;
    NetMsgSender& GetMsgSender() const;
    void Receiver(std::span<const std::uint8_t> packet);
};

class MemoryInfo {
public:
    static constexpr EMessageType kId = EMessageType::MemoryInfo;
    std::int32_t vss = 0;
    std::int32_t uss = 0;
    std::int32_t pss = 0;
    std::int32_t rss = 0;
    NetMsgSender& GetMsgSender() const;
    void Receiver(std::span<const std::uint8_t> packet);
};

// The platform SDK's memory figures: MemoryInfo's layout and id, its own writer.
class SDKMemory : public MemoryInfo {
public:
    NetMsgSender& GetMsgSender() const;
};

class TagFrameInfo {
public:
    static constexpr EMessageType kId = EMessageType::Tag;
    std::int32_t frame = 0;
    std::string tag;
    NetMsgSender& GetMsgSender() const;
    void Receiver(std::span<const std::uint8_t> packet);
};

class ScreenShotTextureInfo {
public:
    static constexpr EMessageType kId = EMessageType::ScreenShotTextureInfo;
    std::int32_t frame = 0;
    std::string textureName;
    bool isAuto = false;
    std::int32_t reason = 0;
    NetMsgSender& GetMsgSender() const;
    void Receiver(std::span<const std::uint8_t> packet);
};

class ScreenShotTextureInfoString {
public:
    static constexpr EMessageType kId = EMessageType::ScreenShotTextureString;
    std::int32_t frame = 0;
    std::string imageInfoBase64;
    bool isAuto = false;
    std::int32_t reason = 0;
    NetMsgSender& GetMsgSender() const;
    void Receiver(std::span<const std::uint8_t> packet);
};

class ScreenShotTextureInfoBuffer {
public:
    static constexpr EMessageType kId = EMessageType::ScreenShotTextureBuffer;
    std::int32_t frame = 0;
    ByteArray imageBuffer;
    bool isAuto = false;
    std::int32_t reason = 0;
    NetMsgSender& GetMsgSender() const;
    void Receiver(std::span<const std::uint8_t> packet);
};

} // namespace Devops::Profiler
