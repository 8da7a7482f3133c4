/*
 * Implements the transport's log output and its byte packing. LogMsg stamps a line and sends it
 * either to the installed callback or to the platform log, never both. Compress and DeCompress run
 * zlib over memory buffers, and PackLenInfo puts a length in front of the result. The log switch
 * and callback are process-wide state, put back to their defaults by a registered reset; the
 * packers keep no state between calls.
 */
#include "devops/performance/TqTool.h"

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>

#include "devops/core/DevopsCoreDefine.h"
#include "platform/log/Log.h"
#include "platform/process/ProcessReset.h"

namespace TqNet {
namespace {

std::atomic<bool> s_log{true};
std::mutex s_callbackMutex;
TqTool::LogCallback s_logCB; // under s_callbackMutex

// The variable exists so that its initializer registers the reset at startup. The reset is also
// what turns logging back on after SetLog(false).
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::Devops, "TqTool", [] {
        s_log = true;
        std::lock_guard lock(s_callbackMutex);
        s_logCB = nullptr;
    });

// Uses localtime_r because it fills the caller's struct, while localtime shares one buffer between
// threads.
std::string LocalLongTime() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// A negative setting becomes 0 instead of wrapping to a huge size_t; at 0 only an empty body
// passes.
std::size_t InflateCap() {
    return static_cast<std::size_t>(std::max(0, Devops::Core::DevopsSetting::Current().maxFrameBytes));
}

} // namespace

void TqTool::LogMsg(const std::string& msg, LogLevel lv) {
    if (!s_log.load())
        return;
    const std::string text = LocalLongTime() + " >> " + msg;
    // Copied under the lock and called outside it, so a callback may itself call LogMsg or SetLog
    // without deadlock.
    LogCallback callback;
    {
        std::lock_guard lock(s_callbackMutex);
        callback = s_logCB;
    }
    if (callback) {
        callback(text, lv);
        return;
    }
    switch (lv) {
    case LogLevel::Warn:
        Platform::Log::Warning(text);
        break;
    case LogLevel::Error:
        Platform::Log::Error(text);
        break;
    case LogLevel::None:
    case LogLevel::Info:
        Platform::Log::Info(text);
        break;
    default:
        Platform::Log::Error(text + kUnknowLogType);
    }
}

// Works one way: true does not turn logging back on, and an empty callback leaves the present one
// in place.
void TqTool::SetLog(bool log, LogCallback logCB) {
    if (!log)
        s_log = false;
    if (logCB) {
        std::lock_guard lock(s_callbackMutex);
        s_logCB = std::move(logCB);
    }
}

bool TqTool::LogEnabled() {
    return s_log.load();
}

// The prefix is little-endian and does not count itself: 300 bytes of data become 2C 01 00 00 and
// then the data, 304 bytes in all.
std::vector<std::uint8_t> TqTool::PackLenInfo(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out(4 + data.size());
    const auto n = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(n >> (8 * i));
    std::copy(data.begin(), data.end(), out.begin() + 4);
    return out;
}

std::vector<std::uint8_t> TqTool::Compress(std::span<const std::uint8_t> data) {
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib write a GZip header and trailer.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw TqNetError("GZip: deflateInit2 failed");
    // Sized for the worst case, so a single deflate call with Z_FINISH can complete the stream.
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw TqNetError("GZip: deflate failed");
    return out;
}

std::vector<std::uint8_t> TqTool::DeCompress(std::span<const std::uint8_t> data) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) // GZip only
        throw TqNetError("GZip: inflateInit2 failed");
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    const std::size_t cap = InflateCap();
    std::vector<std::uint8_t> out;
    std::uint8_t block[1024];
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        stream.next_out = block;
        stream.avail_out = sizeof block;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            inflateEnd(&stream);
            throw TqNetError("GZip: bad or truncated stream");
        }
        const std::size_t produced = sizeof block - stream.avail_out;
        // Checked before the append, so the output never grows past the cap. With a cap of 2000, a
        // first full block gives 1024 and a second would make 2048, which raises the error.
        if (out.size() + produced > cap) {
            inflateEnd(&stream);
            throw TqNetError("GZip: the body inflates past " + std::to_string(cap) + " bytes");
        }
        out.insert(out.end(), block, block + produced);
        // No output and no input left means no further progress, so this keeps the loop from
        // spinning on a cut-off stream.
        if (result == Z_OK && produced == 0 && stream.avail_in == 0) {
            inflateEnd(&stream);
            throw TqNetError("GZip: truncated stream");
        }
    }
    inflateEnd(&stream);
    return out;
}

} // namespace TqNet
