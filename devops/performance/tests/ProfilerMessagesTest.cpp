// The profiler's message format, byte for byte: the edge packets, text counts in UTF-8 bytes, absent and empty
// arrays, a rebuilt record leaving nothing of a longer one, every record read back, and refusals of bad input.
#include <gtest/gtest.h>

#include "devops/performance/ProfilerMessages.h"

namespace Devops::Profiler {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes, so the result stays valid when the record is built again.
Bytes Packet(const NetMsgSender& s) {
    return Bytes(s.Packet().begin(), s.Packet().end());
}
// The packet as a receiver takes it: from the message id on.
std::span<const std::uint8_t> Body(const NetMsgSender& s) {
    // A view into the sender's buffer, to be used before that sender is rebuilt. The four bytes
    // skipped are the length.
    return s.Packet().subspan(4);
}

// A packet is the body length, the id and the body, numbers low byte first. The length leaves out
// the 8-byte head.
TEST(ProfilerMessages, EdgePacketsAreExactBytes) {
    // An empty remark still sends its count of zero, so the body is 4 bytes long.
    HeartBeatInfo heartbeat;
    EXPECT_EQ((Bytes{4, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}), Packet(heartbeat.GetMsgSender()));

    // Nothing is written between construction and WriteEnd, yet the packet carries one zero byte
    // and a length of 1.
    NetMsgSender objectSnapshot(static_cast<std::int32_t>(EMessageType::ObjectMemorySnapshot));
    objectSnapshot.WriteEnd();
    EXPECT_EQ((Bytes{1, 0, 0, 0, 4, 0, 0, 0, 0}), Packet(objectSnapshot));

    TagFrameInfo tag;
    tag.frame = 5;
    tag.tag = "abc";
    // The length 11 is 4 for the frame, 4 for the text count and 3 for the text.
    EXPECT_EQ((Bytes{11, 0, 0, 0, 12, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}), Packet(tag.GetMsgSender()));

    heartbeat.remark = "é中"; // 2 + 3 bytes of UTF-8
    // Two characters count as 5 bytes, at offset 8; with the count's own 4 bytes the length is 9.
    const Bytes utf8 = Packet(heartbeat.GetMsgSender());
    EXPECT_EQ(5, utf8[8]);
    EXPECT_EQ(9, utf8[0]);

    MemoryInfo memory{};
    memory.vss = 100;
    memory.uss = 30;
    memory.pss = 20;
    memory.rss = -1;
    EXPECT_EQ((Bytes{16, 0, 0, 0, 8, 0, 0, 0, 100, 0, 0, 0, 30, 0, 0, 0, 20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
              Packet(memory.GetMsgSender()));
}

TEST(ProfilerMessages, ARebuiltRecordLeavesNoTraceOfALongerOne) {
    HeartBeatInfo heartbeat;
    heartbeat.remark = std::string(1000, 'x');
    // The size reports the bytes used, head included, not the buffer's capacity.
    EXPECT_EQ(8 + 4 + 1000, heartbeat.GetMsgSender().GetBufferSize());
    heartbeat.remark = "y";
    // The same record built again: had the writer not gone back to the start, old bytes or the old
    // length would show up here.
    const auto& sender = heartbeat.GetMsgSender();
    EXPECT_EQ((Bytes{5, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 'y'}), Packet(sender));
}

TEST(ProfilerMessages, EveryRecordReadsBackWhatItWrote) {
    ClientSystemInfo info;
    info.deviceName = "Pixel";
    info.operatingSystem = "Android OS 13 ";
    info.screenResolution = "2400 x 1080";
    info.autoConnect = true;
    info.reportId = "345";
    info.testPlan = "plan";
    info.tags = std::vector<std::string>{"a", "bb"};
    ClientSystemInfo back;
    back.Receiver(Body(info.GetMsgSender()));
    EXPECT_EQ("Pixel", back.deviceName);
    EXPECT_EQ("2400 x 1080", back.screenResolution);
    EXPECT_EQ(info.tags, back.tags);
    EXPECT_TRUE(back.autoConnect);
    EXPECT_EQ("345", back.reportId);
    EXPECT_EQ("plan", back.testPlan);
    // `back` still holds the two tags from the round before, so this also proves that Receiver
    // clears them.
    for (const auto& tags : {StringArray{}, StringArray{std::vector<std::string>{}}}) {
        info.tags = tags;
        const Bytes packet = Packet(info.GetMsgSender());
        back.Receiver(Body(info.GetMsgSender()));
        EXPECT_FALSE(back.tags) << "absent and empty both come back absent";
    }

    ScreenShotTextureInfo shot;
    shot.frame = 9;
    shot.textureName = "12/reportId-345/0_1.jpg";
    shot.isAuto = true;
    shot.reason = static_cast<std::int32_t>(eScreenShotReason::ObjectSnapShot);
    ScreenShotTextureInfo shotBack;
    shotBack.Receiver(Body(shot.GetMsgSender()));
    EXPECT_EQ(9, shotBack.frame);
    EXPECT_EQ(shot.textureName, shotBack.textureName);
    EXPECT_TRUE(shotBack.isAuto);
    EXPECT_EQ(1, shotBack.reason);

    ScreenShotTextureInfoBuffer buffer;
    buffer.imageBuffer = Bytes{1, 2, 3};
    ScreenShotTextureInfoBuffer bufferBack;
    bufferBack.Receiver(Body(buffer.GetMsgSender()));
    EXPECT_EQ(buffer.imageBuffer, bufferBack.imageBuffer);
    ScreenShotTextureInfoString text;
    text.imageInfoBase64 = "AAEC";
    ScreenShotTextureInfoString textBack;
    textBack.Receiver(Body(text.GetMsgSender()));
    EXPECT_EQ("AAEC", textBack.imageInfoBase64);
    SDKMemory sdk;
    sdk.pss = 7;
    // Reading one type with the other works because SDKMemory goes out with MemoryInfo's id and
    // layout.
    MemoryInfo memoryBack;
    memoryBack.Receiver(Body(sdk.GetMsgSender()));
    EXPECT_EQ(7, memoryBack.pss);
    EXPECT_EQ(8, Body(sdk.GetMsgSender())[0]);

    // The id is read when the receiver is constructed; the values must then be read in the order
    // they were written.
    NetMsgSender longs(3);
    longs.WriteLong(-2);
    longs.WriteByte(9);
    longs.WriteEnd();
    NetMsgReceiver r(Body(longs));
    EXPECT_EQ(3, r.msgId);
    EXPECT_EQ(-2, r.ReadLong());
    EXPECT_EQ(9, r.ReadByte());
}

TEST(ProfilerMessages, BadInputAndOverflowAreRefused) {
    struct Case {
        const char* name;
        Bytes packet; // from the id on
    };
    // In turn: a count of -1, a count of 9 with one byte left, two of a count's four bytes, and
    // two of the id's four.
    const Case cases[] = {
        {"NegativeTextCount", {7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"TextPastTheEnd", {7, 0, 0, 0, 9, 0, 0, 0, 'a'}},
        {"TruncatedCount", {7, 0, 0, 0, 1, 0}},
        {"NoId", {7, 0}},
    };
    for (const auto& c : cases) {
        HeartBeatInfo heartbeat;
        EXPECT_THROW(heartbeat.Receiver(c.packet), NetMsgError) << c.name;
    }
    ClientSystemInfo info;
    Bytes huge(4, 0);
    huge[0] = 1; // id
    for (int i = 0; i < 16; ++i)
        huge.insert(huge.end(), {0, 0, 0, 0});
    // The count has to be checked against the bytes left before any list is sized by it, or this
    // small packet would ask for a huge allocation.
    huge.insert(huge.end(), {0xFF, 0xFF, 0xFF, 0x7F}); // two billion tags in a few bytes
    EXPECT_THROW(info.Receiver(huge), NetMsgError);

    HeartBeatInfo big;
    // The text alone fills the maximum, so the head and the count push the packet 12 bytes past
    // it.
    big.remark = std::string(NetMsgSender::SendBufferMaxSize, 'x');
    EXPECT_THROW(big.GetMsgSender(), NetMsgError) << "no automatic growth";
    big.remark = "ok";
    EXPECT_EQ(8 + 4 + 2, big.GetMsgSender().GetBufferSize()) << "the writer is usable again";

    NetMsgSender expand(10);
    // Growth has to be requested. The call also replaces the id, which is why 11 and not 10 is
    // found below, and the larger buffer takes an array 5 bytes over the normal maximum.
    expand.TryExpandBuffer(11, NetMsgSender::SendBufferMaxSize * 2);
    expand.WriteByteArray(Bytes(NetMsgSender::SendBufferMaxSize + 5, 1));
    expand.WriteEnd();
    EXPECT_EQ(11, Body(expand)[0]);
}

} // namespace
} // namespace Devops::Profiler
