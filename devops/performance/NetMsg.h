// devops/performance/NetMsg.h
//
// The profiler's binary message format. NetMsgSender builds one packet in a fixed buffer (1 MiB): payload length
// and message id (int32 each), then the fields in order, all little-endian with no padding; texts are an int32
// byte count and UTF-8, arrays an int32 count (an absent array is written as 0 and read back absent, so an empty
// one comes back absent too). A message without fields carries one zero byte. NetMsgReceiver reads a packet from
// its message id on.
// Failures: a write past the buffer's end raises NetMsgError and the message is not to be sent (no growth); a read
// of a negative count or one past the end raises NetMsgError, with nothing read beyond the fields already read.
// Threads: a writer belongs to the main thread (one per record class, shared by its instances).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "devops/performance/TqTool.h"

namespace Devops::Profiler {

enum class EMessageType : std::int32_t {
    Connect = 1,
    Disconnect = 2,
    MemorySnapshot = 3,
    ObjectMemorySnapshot = 4,
    ScreenShot = 5,
    ScreenShotBase64 = 6,
    HeartBeat = 7,
    MemoryInfo = 8,
    ScreenShotBuffer = 9,
    ScreenShotTextureString = 10,
    ScreenShotTextureBuffer = 11,
    Tag = 12,
    ScreenShotTextureInfo = 13,
};

enum class eScreenShotReason : std::int32_t { None = 0, ObjectSnapShot = 1 };

class NetMsgError : public std::runtime_error {
public:
    explicit NetMsgError(const std::string& message) : std::runtime_error(message) {}
};

using StringArray = std::optional<std::vector<std::string>>;
using ByteArray = std::optional<std::vector<std::uint8_t>>;

class NetMsgSender : public TqNet::TqMsg {
public:
    static constexpr std::int32_t SendBufferMaxSize = 1048576;

    explicit NetMsgSender(std::int32_t msgId);

    void WriteInt(std::int32_t value);
    void WriteLong(std::int64_t value);
    void WriteBool(bool value);
    void WriteByte(std::uint8_t value);
    void WriteString(const std::string& value);
    void WriteStringArray(const StringArray& value);
    void WriteByteArray(const ByteArray& value);
    // Closes the packet: one zero byte when no field was written, then the payload length at offset 0.
    void WriteEnd();
    void Reset() { cursor = 8; }
    void TryExpandBuffer(std::int32_t msgId, std::int32_t length);
    std::int32_t GetBufferSize() const { return cursor; }
    // The packet to send: the first `cursor` bytes.
    std::span<const std::uint8_t> Packet() const { return {buffer.data(), static_cast<std::size_t>(cursor)}; }

    std::vector<std::uint8_t> buffer;
    std::int32_t cursor = 0;

private:
    void Start(std::int32_t msgId);
    std::uint8_t* Reserve(std::size_t bytes);
};

class NetMsgReceiver : public TqNet::TqMsg {
public:
    // `packet` is the packet from its message id on (without the leading payload length).
    explicit NetMsgReceiver(std::span<const std::uint8_t> packet);

    std::int32_t ReadInt();
    std::int64_t ReadLong();
    bool ReadBool();
    std::uint8_t ReadByte();
    std::string ReadString();
    StringArray ReadStringArray();
    ByteArray ReadByteArray();

    std::span<const std::uint8_t> buffer;
    std::int32_t cursor = 0;
    std::int32_t msgId = 0;

private:
    const std::uint8_t* Take(std::size_t bytes);
    std::size_t Count();
};

} // namespace Devops::Profiler
