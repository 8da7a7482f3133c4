/*
 * Turns profiler records into wire messages and back. A GetMsgSender() gets its class's writer
 * from Writer, already cleared, writes the fields and closes the message with WriteEnd. The
 * matching Receiver sets a reader over the packet and assigns the fields in the same sequence. No
 * field names are written here, so the two sides agree by order and type alone: a field added,
 * moved or retyped on one side needs the same change on the other.
 */
#include "devops/performance/ProfilerMessages.h"

namespace Devops::Profiler {
namespace {

// The writer of a record class, made on first use with its id and restarted for each message.
template <class Record> NetMsgSender& Writer() {
    // A static inside a function template exists once per Record type, so two classes never share
    // a writer even when their ids are equal. The id is passed on the first call only.
    static NetMsgSender sender(static_cast<std::int32_t>(Record::kId));
    sender.Reset();
    return sender;
}

} // namespace

// The result refers to the shared writer, so the next call for this class, even on another object,
// overwrites the message. Finish with one before asking for the next.
NetMsgSender& ClientSystemInfo::GetMsgSender() const {
    auto& s = Writer<ClientSystemInfo>();
    for (const std::string* text :
         {&deviceName, &deviceModel, &graphicsDeviceID, &graphicsDeviceName, &graphicsDeviceType, &graphicsDeviceVendor,
          &graphicsDeviceVendorID, &operatingSystem, &engineVersion, &reportWebAddress, &remarkInfo, &buildTimestamp,
          &versionId, &platform, &processorType, &screenResolution})
        s.WriteString(*text);
    s.WriteStringArray(tags);
    s.WriteBool(autoConnect);
    for (const std::string* text : {&packageVersion, &buildRunId, &deviceUuid, &reportId, &testPlan})
        s.WriteString(*text);
    s.WriteEnd();
    return s;
}

// Fields are assigned as they are read, so an exception part way leaves the earlier ones new and
// the later ones unchanged.
void ClientSystemInfo::Receiver(std::span<const std::uint8_t> packet) {
    NetMsgReceiver r(packet);
    for (std::string* text :
         {&deviceName, &deviceModel, &graphicsDeviceID, &graphicsDeviceName, &graphicsDeviceType, &graphicsDeviceVendor,
          &graphicsDeviceVendorID, &operatingSystem, &engineVersion, &reportWebAddress, &remarkInfo, &buildTimestamp,
          &versionId, &platform, &processorType, &screenResolution})
        *text = r.ReadString();
    tags = r.ReadStringArray();
    autoConnect = r.ReadBool();
    for (std::string* text : {&packageVersion, &buildRunId, &deviceUuid, &reportId, &testPlan})
        *text = r.ReadString();
}

NetMsgSender& HeartBeatInfo::GetMsgSender() const {
    auto& s = Writer<HeartBeatInfo>();
    s.WriteString(remark);
    s.WriteEnd();
    return s;
}

void HeartBeatInfo::Receiver(std::span<const std::uint8_t> packet) {
    NetMsgReceiver r(packet);
    remark = r.ReadString();
}

namespace {
// Closes the message itself, so callers must not add fields or a second WriteEnd after it.
void WriteMemory(NetMsgSender& s, const MemoryInfo& m) {
    s.WriteInt(m.vss);
    s.WriteInt(m.uss);
    s.WriteInt(m.pss);
    s.WriteInt(m.rss);
    s.WriteEnd();
}
} // namespace

NetMsgSender& MemoryInfo::GetMsgSender() const {
    auto& s = Writer<MemoryInfo>();
    WriteMemory(s, *this);
    return s;
}

// Not virtual: a call through a MemoryInfo reference runs the base version and fills the base
// writer. The id is the inherited kId, so it does not tell the two apart.
NetMsgSender& SDKMemory::GetMsgSender() const {
    auto& s = Writer<SDKMemory>();
    WriteMemory(s, *this);
    return s;
}

void MemoryInfo::Receiver(std::span<const std::uint8_t> packet) {
    NetMsgReceiver r(packet);
    vss = r.ReadInt();
    uss = r.ReadInt();
    pss = r.ReadInt();
    rss = r.ReadInt();
}

NetMsgSender& TagFrameInfo::GetMsgSender() const {
    auto& s = Writer<TagFrameInfo>();
    s.WriteInt(frame);
    s.WriteString(tag);
    s.WriteEnd();
    return s;
}

void TagFrameInfo::Receiver(std::span<const std::uint8_t> packet) {
    NetMsgReceiver r(packet);
    frame = r.ReadInt();
    tag = r.ReadString();
}

NetMsgSender& ScreenShotTextureInfo::GetMsgSender() const {
    auto& s = Writer<ScreenShotTextureInfo>();
    s.WriteInt(frame);
    s.WriteString(textureName);
    s.WriteBool(isAuto);
    s.WriteInt(reason);
    s.WriteEnd();
    return s;
}

void ScreenShotTextureInfo::Receiver(std::span<const std::uint8_t> packet) {
    NetMsgReceiver r(packet);
    frame = r.ReadInt();
    textureName = r.ReadString();
    isAuto = r.ReadBool();
    reason = r.ReadInt();
}

NetMsgSender& ScreenShotTextureInfoString::GetMsgSender() const {
    auto& s = Writer<ScreenShotTextureInfoString>();
    s.WriteInt(frame);
    s.WriteString(imageInfoBase64);
    s.WriteBool(isAuto);
    s.WriteInt(reason);
    s.WriteEnd();
    return s;
}

void ScreenShotTextureInfoString::Receiver(std::span<const std::uint8_t> packet) {
    NetMsgReceiver r(packet);
    frame = r.ReadInt();
    imageInfoBase64 = r.ReadString();
    isAuto = r.ReadBool();
    reason = r.ReadInt();
}

// Differs from ScreenShotTextureInfoString in its id and its second field, which goes through
// WriteByteArray and must be read with ReadByteArray.
NetMsgSender& ScreenShotTextureInfoBuffer::GetMsgSender() const {
    auto& s = Writer<ScreenShotTextureInfoBuffer>();
    s.WriteInt(frame);
    s.WriteByteArray(imageBuffer);
    s.WriteBool(isAuto);
    s.WriteInt(reason);
    s.WriteEnd();
    return s;
}

void ScreenShotTextureInfoBuffer::Receiver(std::span<const std::uint8_t> packet) {
    NetMsgReceiver r(packet);
    frame = r.ReadInt();
    imageBuffer = r.ReadByteArray();
    isAuto = r.ReadBool();
    reason = r.ReadInt();
}

} // namespace Devops::Profiler
