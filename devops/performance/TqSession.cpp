/*
 * Runs one session as a chain of asynchronous reads beside a chain of asynchronous writes. Read
 * asks TqPkg where the next bytes go, and OnRead feeds the count to Advance, whose answer decides
 * whether to read on, deliver a message or end. Only one read is outstanding, so the packet state
 * needs no lock; the write queue is shared between threads and is guarded by m_writeMutex. End and
 * Clear each have their own flag, so either may be reached first.
 */
#include "devops/performance/TqSession.h"

#include <exception>
#include <string>

#include "devops/core/DevopsCoreDefine.h"
#include "platform/net/TcpStream.h"

namespace TqNet {
namespace {

// Bytes 2C 01 00 00 give 300, and FF FF FF FF gives -1. Widening to unsigned first keeps the top
// byte's shift out of the sign bit.
std::int32_t ReadInt32(const std::uint8_t* at) {
    return static_cast<std::int32_t>(std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
                                     std::uint32_t(at[3]) << 24);
}

} // namespace

void TqPkg::InitBodyBuff() {
    bodyLen = ReadInt32(headBuff);
    msgId = ReadInt32(headBuff + 4);
}

// With 3 head bytes in, this is the 5 bytes from offset 3. The span points into this packet, so
// the packet must not be reset or replaced while a read is pending.
std::span<std::uint8_t> TqPkg::ReadSpace() {
    if (headIndex < 8)
        return {headBuff + headIndex, static_cast<std::size_t>(8 - headIndex)};
    return {bodyBuff.data() + bodyIndex, static_cast<std::size_t>(bodyLen - bodyIndex)};
}

// Example: a full head declaring 300 gives More and a 300-byte buffer; body reads of 200 and 100
// then give More and Message.
TqPkgStep TqPkg::Advance(std::size_t count, std::int32_t cap, std::string& refusal) {
    if (count < 1)
        return TqPkgStep::Closed;
    if (headIndex < 8) {
        headIndex += static_cast<std::int32_t>(count);
        if (headIndex < 8)
            return TqPkgStep::More;
        InitBodyBuff();
        // Must come before the buffer is made: a negative length cast to size_t would ask for a
        // huge allocation.
        if (bodyLen < 0 || bodyLen > cap) {
            refusal = "body length " + std::to_string(bodyLen) + " outside 0.." + std::to_string(cap);
            return TqPkgStep::Refused;
        }
        if (bodyLen == 0)
            return TqPkgStep::Closed;
        bodyBuff.assign(static_cast<std::size_t>(bodyLen), 0);
        bodyIndex = 0;
        return TqPkgStep::More;
    }
    bodyIndex += static_cast<std::int32_t>(count);
    return bodyIndex < bodyLen ? TqPkgStep::More : TqPkgStep::Message;
}

// headBuff needs no clearing, since with headIndex at 0 all eight bytes are overwritten before
// they are decoded again.
void TqPkg::ResetData() {
    bodyBuff = {};
    headIndex = 0;
    msgId = -1;
    bodyLen = 0;
    bodyIndex = 0;
}

TqSession::~TqSession() = default;

// An override that skips this base version leaves IsDisconnect() returning true.
void TqSession::OnConnected() {
    isDisconnect = false;
    TqTool::LogMsg(kLogConnected, LogLevel::Info);
}

void TqSession::OnReciveMsg(std::int32_t, const std::vector<std::uint8_t>&) {}

void TqSession::OnDisConnected() {
    isDisconnect = true;
    TqTool::LogMsg(kLogDisconnected, LogLevel::Info);
}

void TqSession::StartRcvData(std::shared_ptr<Platform::TcpStream> stream, std::function<void()> onClose) {
    try {
        {
            // Senders on other threads read the stream under the write lock.
            std::lock_guard lock(m_writeMutex);
            skt = std::move(stream);
        }
        // Set before OnConnected and the first read, as either may lead to Clear, which calls it.
        closeCB = std::move(onClose);
        OnConnected();
        pkg = TqPkg{};
        Read();
    } catch (const std::exception& e) {
        TqTool::LogMsg(std::string(kLogStartRcvData) + e.what(), LogLevel::Error);
    }
}

// The captured pointer keeps the session alive until the read completes, so the object must be
// owned by a shared_ptr.
void TqSession::Read() {
    auto self = shared_from_this();
    skt->AsyncReadSome(pkg.ReadSpace(),
                       [self](const std::error_code& error, std::size_t count) { self->OnRead(error, count); });
}

void TqSession::OnRead(const std::error_code& error, std::size_t count) {
    // Taken before Advance moves headIndex, so the catch below can name the stage in which the
    // read began.
    const bool inHead = pkg.headIndex < 8;
    try {
        if (error || (inHead && !skt->IsOpen())) {
            End();
            return;
        }
        std::string refusal;
        switch (pkg.Advance(count, Devops::Core::DevopsSetting::Current().maxFrameBytes, refusal)) {
        case TqPkgStep::More:
            Read();
            return;
        case TqPkgStep::Message:
            // The handler gets a reference to the buffer that ResetData empties next, so it must
            // copy what it keeps. The next read waits until it returns.
            OnReciveMsg(0, pkg.bodyBuff); // the client keeps its own event values in the id's number space
            pkg.ResetData();
            Read();
            return;
        case TqPkgStep::Refused: // a peer's length is never trusted with memory: the session ends here
            TqTool::LogMsg(std::string(kLogRcvHeadError) + refusal, LogLevel::Error);
            End();
            return;
        case TqPkgStep::Closed:
            End();
            return;
        }
    } catch (const std::exception& e) {
        TqTool::LogMsg(std::string(inHead ? kLogRcvHeadError : kLogRcvBodyError) + e.what(), LogLevel::Error);
        End();
    }
}

void TqSession::End() {
    if (ended.exchange(true))
        return;
    OnDisConnected();
    Clear();
}

void TqSession::Clear() {
    if (cleared.exchange(true))
        return;
    isDisconnect = true;
    if (closeCB)
        closeCB();
    // The mutex is held only to copy the pointer, not across Close, because write completions take
    // the same mutex.
    std::shared_ptr<Platform::TcpStream> stream;
    {
        std::lock_guard lock(m_writeMutex);
        stream = skt;
    }
    if (stream)
        stream->Close();
}

void TqSession::SendMsg(std::span<const std::uint8_t> data, std::int32_t size) {
    if (size < 0 || static_cast<std::size_t>(size) > data.size()) {
        TqTool::LogMsg(std::string(kLogSndMsgError) + "size " + std::to_string(size) + " outside the buffer",
                       LogLevel::Error);
        return;
    }
    std::lock_guard lock(m_writeMutex);
    // Frames sent before the stream is set or after Clear are dropped without a log line.
    if (!skt || cleared)
        return;
    m_waiting.insert(m_waiting.end(), data.begin(), data.begin() + size);
    if (!m_writing) {
        m_writing = true;
        WriteNext();
    }
}

// Takes the whole queue at once: if frames of 20 and 30 bytes arrived during a write, the next one
// carries 50. The completion locks the non-recursive mutex the caller holds here, so it must not
// run inside AsyncWrite.
void TqSession::WriteNext() {
    auto self = shared_from_this();
    std::vector<std::uint8_t> bytes;
    bytes.swap(m_waiting);
    skt->AsyncWrite(std::move(bytes), [self](const std::error_code& error, std::size_t) {
        std::lock_guard lock(self->m_writeMutex);
        // A failed write does not end the session; with m_writing cleared, a later SendMsg starts
        // a new write.
        if (error) {
            TqTool::LogMsg(std::string(kLogSndMsgError) + error.message(), LogLevel::Error);
            self->m_waiting.clear();
            self->m_writing = false;
            return;
        }
        if (self->m_waiting.empty())
            self->m_writing = false;
        else
            self->WriteNext();
    });
}

} // namespace TqNet
