// devops/performance/TqSession.h
//
// TqSession — one connected TCP session of the profiler's transport: it reads framed packets (an 8-byte head:
// body length and message id, signed 32-bit little-endian; then the body) without blocking and writes byte buffers.
// Derived sessions get OnConnected, OnReciveMsg (the message id passed is always 0) and OnDisConnected, all on the
// network I/O thread: anything that touches the game must be handed to the main thread.
// A session ends once, through its disconnect path (OnDisConnected, then the close callback, then the socket is
// closed): when the peer closes, a read fails, a head declares a body length below 1 or above the cap
// (DevopsSetting::maxFrameBytes, logged "RcvHeadError:"), or a handler throws ("RcvBodyError:").
// Writes: the bytes are copied when SendMsg is called; one write is in flight per session and the frames sent
// meanwhile wait whole, in order, and go out together in the next write, so frames never interleave. A failed
// write is logged "SndMsgError:" and the waiting frames dropped.
// Threads: SendMsg and Clear from any thread; Clear runs its body at most once (atomic exchange).
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "devops/performance/TqTool.h"

namespace Platform {
class TcpStream;
}

namespace TqNet {

// What a read did to the packet state.
enum class TqPkgStep { More, Message, Refused, Closed };

struct TqPkg {
    std::int32_t headLen = 8;
    std::uint8_t headBuff[8] = {};
    std::int32_t headIndex = 0;
    std::int32_t msgId = -1;
    std::int32_t bodyLen = 0;
    std::vector<std::uint8_t> bodyBuff;
    std::int32_t bodyIndex = 0;

    // Takes the length and the id from the head (Advance checks the length before making the body).
    void InitBodyBuff();
    void ResetData();
    // Where the next read goes: the missing head bytes, else the missing body bytes.
    std::span<std::uint8_t> ReadSpace();
    // Takes `count` bytes read into ReadSpace(). Message: bodyBuff holds a whole body (ResetData before reading
    // on); Refused: the head's length is below 0 or above `cap` (`refusal` says why); Closed: nothing was read, or
    // the head declares an empty body, which reads as a closed connection.
    TqPkgStep Advance(std::size_t count, std::int32_t cap, std::string& refusal);
};

class TqSession : public TqMsg, public std::enable_shared_from_this<TqSession> {
public:
    static constexpr const char* kLogConnected = "New Seesion Connected.";
    static constexpr const char* kLogDisconnected = "Session Disconnected.";
    static constexpr const char* kLogStartRcvData = "StartRcvData:";
    static constexpr const char* kLogRcvHeadError = "RcvHeadError:";
    static constexpr const char* kLogRcvBodyError = "RcvBodyError:";
    static constexpr const char* kLogSndMsgError = "SndMsgError:";

    ~TqSession() override;

    // Takes the connected stream, calls OnConnected and starts reading heads.
    void StartRcvData(std::shared_ptr<Platform::TcpStream> skt, std::function<void()> closeCB);
    // Sends the first `size` bytes of `data` (copied now).
    void SendMsg(std::span<const std::uint8_t> data, std::int32_t size);
    void Clear();
    bool IsDisconnect() const { return isDisconnect.load(); }

    virtual void OnConnected();
    virtual void OnReciveMsg(std::int32_t msgId, const std::vector<std::uint8_t>& buffer);
    virtual void OnDisConnected();

protected:
    std::atomic<bool> isDisconnect{true};

private:
    void Read();
    void OnRead(const std::error_code& error, std::size_t count);
    // The disconnect path: OnDisConnected, then Clear.
    void End();
    void WriteNext(); // with m_writeMutex held, m_writing set and bytes waiting

    std::shared_ptr<Platform::TcpStream> skt; // set once when reading starts, under m_writeMutex
    std::function<void()> closeCB;
    TqPkg pkg; // the read path's alone (one read outstanding)
    std::atomic<bool> cleared{false};
    std::atomic<bool> ended{false};
    std::mutex m_writeMutex;
    std::vector<std::uint8_t> m_waiting; // whole frames sent while a write is in flight; under m_writeMutex
    bool m_writing = false;              // under m_writeMutex
};

} // namespace TqNet
