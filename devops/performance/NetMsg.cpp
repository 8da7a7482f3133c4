/*
 * Encodes and decodes the profiler's packets one byte at a time, so the layout does not depend on
 * the byte order of the machine. The field writers claim their bytes through Reserve and the
 * readers through Take; these two check the bounds and move the cursor. A packet is built in a
 * fixed order: Start places the id, the fields follow, and WriteEnd fills in the length, which is
 * not valid before that.
 */
#include "devops/performance/NetMsg.h"

#include <cstring>

namespace Devops::Profiler {
namespace {

// Lowest byte first: 0x0102 in 4 bytes becomes 02 01 00 00.
void PutInt(std::uint8_t* at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t GetInt(const std::uint8_t* at, int bytes) {
    std::uint64_t value = 0;
    // Each byte is widened to 64 bits before its shift; shifting a plain int by 32 or more, as the
    // upper half of a long needs, would be undefined.
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(at[i]) << (8 * i);
    return value;
}

} // namespace

NetMsgSender::NetMsgSender(std::int32_t msgId) : buffer(SendBufferMaxSize) {
    Start(msgId);
}

void NetMsgSender::Start(std::int32_t msgId) {
    // Leaves the 4 length bytes free, so the id lands at offset 4 and the cursor ends at 8, the
    // value that Reset restores and WriteEnd tests for.
    cursor = 4;
    WriteInt(msgId);
}

std::uint8_t* NetMsgSender::Reserve(std::size_t bytes) {
    // Compares with the room left instead of adding to the cursor, so a huge size cannot wrap
    // around. At cursor 1048570 of 1048576, 6 bytes fit and 7 throw with the cursor unmoved.
    if (bytes > buffer.size() - static_cast<std::size_t>(cursor))
        throw NetMsgError("NetMsgSender: the message passes the end of its " + std::to_string(buffer.size()) +
                          "-byte buffer");
    std::uint8_t* at = buffer.data() + cursor;
    cursor += static_cast<std::int32_t>(bytes);
    return at;
}

void NetMsgSender::WriteInt(std::int32_t value) {
    PutInt(Reserve(4), static_cast<std::uint32_t>(value), 4);
}

void NetMsgSender::WriteLong(std::int64_t value) {
    PutInt(Reserve(8), static_cast<std::uint64_t>(value), 8);
}

void NetMsgSender::WriteBool(bool value) {
    *Reserve(1) = value ? 1 : 0;
}

void NetMsgSender::WriteByte(std::uint8_t value) {
    *Reserve(1) = value;
}

void NetMsgSender::WriteString(const std::string& value) {
    if (value.size() > buffer.size())
        throw NetMsgError("NetMsgSender: text too long");
    // The count and the text go in together or not at all: if the text does not fit, the cursor
    // returns to where the count began.
    const std::size_t start = static_cast<std::size_t>(cursor);
    try {
        WriteInt(static_cast<std::int32_t>(value.size()));
        if (!value.empty())
            std::memcpy(Reserve(value.size()), value.data(), value.size());
    } catch (...) {
        cursor = static_cast<std::int32_t>(start);
        throw;
    }
}

void NetMsgSender::WriteStringArray(const StringArray& value) {
    if (!value) {
        WriteInt(0);
        return;
    }
    // {"ab", "c"} takes 4 + 6 + 5 = 15 bytes: the array's count, then each text behind its own
    // count.
    WriteInt(static_cast<std::int32_t>(value->size()));
    for (const auto& text : *value)
        WriteString(text);
}

void NetMsgSender::WriteByteArray(const ByteArray& value) {
    if (!value) {
        WriteInt(0);
        return;
    }
    if (value->size() > buffer.size())
        throw NetMsgError("NetMsgSender: byte array too long");
    WriteInt(static_cast<std::int32_t>(value->size()));
    if (!value->empty())
        std::memcpy(Reserve(value->size()), value->data(), value->size());
}

void NetMsgSender::WriteEnd() {
    if (cursor == 8)
        WriteByte(0);
    // The length leaves out the 8 header bytes: after a single int field the cursor is 12 and the
    // length 4.
    PutInt(buffer.data(), static_cast<std::uint32_t>(cursor - 8), 4);
}

void NetMsgSender::TryExpandBuffer(std::int32_t msgId, std::int32_t length) {
    // The length is compared with the whole buffer, so it has to include the 8 header bytes.
    // Growing clears the buffer and Start rewinds the cursor in either case, so call this before
    // writing fields.
    if (length > 0 && buffer.size() < static_cast<std::size_t>(length))
        buffer.assign(static_cast<std::size_t>(length), 0);
    Start(msgId);
}

// The span is only a view, so the packet's bytes must outlive the receiver. A packet shorter than
// 4 bytes already throws here.
NetMsgReceiver::NetMsgReceiver(std::span<const std::uint8_t> packet) : buffer(packet) {
    msgId = ReadInt();
}

const std::uint8_t* NetMsgReceiver::Take(std::size_t bytes) {
    // A request for 0 bytes passes even at the end of the packet, which an empty text in last
    // place needs.
    if (bytes > buffer.size() - static_cast<std::size_t>(cursor))
        throw NetMsgError("NetMsgReceiver: a field passes the end of the packet");
    const std::uint8_t* at = buffer.data() + cursor;
    cursor += static_cast<std::int32_t>(bytes);
    return at;
}

std::size_t NetMsgReceiver::Count() {
    const std::int32_t n = ReadInt();
    // Tested before the conversion, which would turn -1 into an enormous size.
    if (n < 0)
        throw NetMsgError("NetMsgReceiver: negative count " + std::to_string(n));
    return static_cast<std::size_t>(n);
}

std::int32_t NetMsgReceiver::ReadInt() {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetInt(Take(4), 4)));
}

std::int64_t NetMsgReceiver::ReadLong() {
    return static_cast<std::int64_t>(GetInt(Take(8), 8));
}

bool NetMsgReceiver::ReadBool() {
    return *Take(1) != 0;
}

std::uint8_t NetMsgReceiver::ReadByte() {
    return *Take(1);
}

std::string NetMsgReceiver::ReadString() {
    const std::size_t n = Count();
    const auto* at = Take(n);
    return std::string(reinterpret_cast<const char*>(at), n);
}

StringArray NetMsgReceiver::ReadStringArray() {
    const std::size_t n = Count();
    if (n == 0)
        return std::nullopt;
    // Each text takes at least its 4-byte count: a count the rest cannot hold is refused before any allocation.
    if (n > (buffer.size() - static_cast<std::size_t>(cursor)) / 4)
        throw NetMsgError("NetMsgReceiver: a field passes the end of the packet");
    std::vector<std::string> texts;
    texts.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        texts.push_back(ReadString());
    return texts;
}

ByteArray NetMsgReceiver::ReadByteArray() {
    const std::size_t n = Count();
    if (n == 0)
        return std::nullopt;
    const auto* at = Take(n);
    return std::vector<std::uint8_t>(at, at + n);
}

} // namespace Devops::Profiler
