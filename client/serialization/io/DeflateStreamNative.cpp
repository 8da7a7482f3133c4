#include "client/serialization/io/DeflateStreamNative.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/serialization/io/FlexibleStream.h"
#include "platform/io/IOException.h"

namespace Kavo::Shared::IO {
namespace {

// Results of the layer's own, beside zlib's.
constexpr int kInvalidArgumentsResult = -10;
constexpr int kIOErrorResult = -11;

} // namespace

struct DeflateStreamNative::ZState {
    z_stream z{};
    bool compress = false;
    bool gzip = false;
    bool started = false;  // zlib's init succeeded, so its end is owed
    bool finished = false; // the compressed stream's end was read
    std::uint8_t work[BufferSize];
    std::vector<std::uint8_t> whole; // DeflateWhole's output, at most kWholeBufferSize, kept for the next stream

    ~ZState() {
        if (started)
            compress ? deflateEnd(&z) : inflateEnd(&z);
    }

    static std::unique_ptr<ZState> Create(bool compress, bool gzip) {
        auto state = std::make_unique<ZState>();
        state->compress = compress;
        state->gzip = gzip;
        const int windowBits = gzip ? 31 : -15;
        const int result =
            compress ? deflateInit2(&state->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY)
                     : inflateInit2(&state->z, windowBits);
        if (result != Z_OK)
            return nullptr;
        state->started = true;
        return state;
    }
};

DeflateStreamNative::DeflateStreamNative(FlexibleStream* compressedStream) : baseStream(compressedStream) {}

DeflateStreamNative::~DeflateStreamNative() {
    Dispose();
}

std::unique_ptr<DeflateStreamNative> DeflateStreamNative::Create(FlexibleStream* compressedStream, CompressionMode mode,
                                                                 bool gzip) {
    std::unique_ptr<DeflateStreamNative> native(new DeflateStreamNative(compressedStream));
    native->zStream = ZState::Create(mode == CompressionMode::Compress, gzip);
    if (!native->zStream)
        return nullptr;
    return native;
}

std::int32_t DeflateStreamNative::UnmanagedWrite(const std::uint8_t* buffer, std::int32_t length) {
    try {
        baseStream->Write(buffer, 0, length);
        return length;
    } catch (...) {
        lastError = std::current_exception();
        return kIOErrorResult;
    }
}

std::span<const std::uint8_t> DeflateStreamNative::UnreadInput() const {
    std::span<std::uint8_t> data;
    if (!baseStream->TryGetBuffer(data))
        return {};
    const auto at = static_cast<std::size_t>(std::max<std::int64_t>(baseStream->Position(), 0));
    return at < data.size() ? std::span<const std::uint8_t>(data.subspan(at)) : std::span<const std::uint8_t>();
}

std::int32_t DeflateStreamNative::ReadZStream(std::uint8_t* buffer, std::int32_t length) {
    int result = Z_OK;
    if (!zStream || zStream->compress) {
        result = Z_STREAM_ERROR;
    } else if (length < 0) {
        result = kInvalidArgumentsResult;
    } else if (!zStream->finished && length > 0) {
        ZState& s = *zStream;
        // The input is taken afresh from the base stream at each call, so a store that moved between calls is
        // never read through an old pointer; the base stream's position moves past what zlib consumed.
        const std::span<const std::uint8_t> input = UnreadInput();
        s.z.next_in = const_cast<Bytef*>(input.data()); // zlib reads it only
        s.z.avail_in = static_cast<uInt>(std::min<std::size_t>(input.size(), UINT32_MAX));
        const uInt fed = s.z.avail_in;
        s.z.next_out = buffer;
        s.z.avail_out = static_cast<uInt>(length);
        while (s.z.avail_out > 0) {
            const int inflated = inflate(&s.z, Z_NO_FLUSH);
            if (inflated == Z_STREAM_END) {
                s.finished = true;
                break;
            }
            if (inflated == Z_BUF_ERROR) {
                // Out of input before the end: what came out so far is handed over, the failure follows on the
                // next read.
                if (s.z.avail_out == static_cast<uInt>(length))
                    result = Z_BUF_ERROR;
                break;
            }
            if (inflated != Z_OK) {
                result = inflated == Z_NEED_DICT ? Z_DATA_ERROR : inflated;
                break;
            }
        }
        baseStream->SetPosition(baseStream->Position() + (fed - s.z.avail_in));
        s.z.next_in = nullptr;
        s.z.avail_in = 0;
        if (result == Z_OK)
            result = length - static_cast<std::int32_t>(s.z.avail_out);
    }
    CheckResult(result, kReadInternal);
    return result;
}

int DeflateStreamNative::Drain(int flush) {
    ZState& s = *zStream;
    do {
        s.z.next_out = s.work;
        s.z.avail_out = BufferSize;
        const int deflated = deflate(&s.z, flush);
        if (deflated == Z_STREAM_ERROR)
            return deflated;
        const auto produced = static_cast<std::int32_t>(BufferSize - s.z.avail_out);
        if (produced > 0 && UnmanagedWrite(s.work, produced) < 0)
            return kIOErrorResult;
        if (deflated == Z_STREAM_END)
            break;
    } while (s.z.avail_out == 0);
    return Z_OK;
}

void DeflateStreamNative::WriteZStream(const std::uint8_t* buffer, std::int32_t length) {
    int result;
    if (!zStream || !zStream->compress) {
        result = Z_STREAM_ERROR;
    } else if (length < 0) {
        result = kInvalidArgumentsResult;
    } else {
        zStream->z.next_in = const_cast<Bytef*>(buffer); // zlib reads it only
        zStream->z.avail_in = static_cast<uInt>(length);
        result = Drain(Z_NO_FLUSH);
    }
    CheckResult(result, kWriteInternal);
}

void DeflateStreamNative::Flush() {
    int result = Z_STREAM_ERROR;
    if (zStream && zStream->compress) {
        zStream->z.avail_in = 0;
        result = Drain(Z_SYNC_FLUSH);
    }
    CheckResult(result, kFlush);
}

void DeflateStreamNative::DisposeZStream() {
    if (!zStream)
        return;
    int result = Z_OK;
    if (zStream->compress) {
        zStream->z.avail_in = 0;
        result = Drain(Z_FINISH);
    }
    // A state that ended cleanly is kept for the next ResetZStream: starting zlib afresh costs its whole window
    // and hash (over 256 KiB, zeroed) per stream, a reset a fraction of that, with the same output.
    if (result >= 0)
        spent = std::move(zStream);
    zStream.reset();
    CheckResult(result, kFlush);
}

std::vector<std::uint8_t> DeflateStreamNative::DeflateWhole(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    int result = Z_OK;
    if (!zStream || !zStream->compress) {
        result = Z_STREAM_ERROR;
    } else if (data.size() > UINT32_MAX) {
        result = kInvalidArgumentsResult;
    } else {
        ZState& s = *zStream;
        // deflateBound is what the whole stream can take, so a small input ends in the one call.
        const std::size_t bound = deflateBound(&s.z, static_cast<uLong>(data.size()));
        if (s.whole.size() < std::min(bound, kWholeBufferSize))
            s.whole.resize(std::min(bound, kWholeBufferSize));
        s.z.next_in = const_cast<Bytef*>(data.data()); // zlib reads it only
        s.z.avail_in = static_cast<uInt>(data.size());
        int deflated = Z_OK;
        while (deflated == Z_OK) {
            s.z.next_out = s.whole.data();
            s.z.avail_out = static_cast<uInt>(s.whole.size());
            deflated = deflate(&s.z, Z_FINISH);
            if (deflated != Z_OK && deflated != Z_STREAM_END) {
                result = deflated;
                break;
            }
            out.insert(out.end(), s.whole.data(), s.whole.data() + (s.whole.size() - s.z.avail_out));
        }
        s.z.next_in = nullptr;
        s.z.avail_in = 0;
        if (result == Z_OK)
            spent = std::move(zStream); // ended cleanly: ResetZStream reuses it
        zStream.reset();
    }
    CheckResult(result, kWriteInternal);
    return out;
}

void DeflateStreamNative::ResetZStream(CompressionMode mode, bool gzip) {
    // An inflater that read its stream's end is as clean as a spent state: reset, not freed and made again (its
    // window, 32 KiB, was allocated and freed per stream).
    if (!spent && zStream && !zStream->compress && zStream->finished)
        spent = std::move(zStream);
    zStream.reset();
    lastError = nullptr;
    const bool compress = mode == CompressionMode::Compress;
    std::unique_ptr<ZState> reused = std::move(spent);
    if (reused && reused->compress == compress && reused->gzip == gzip &&
        (compress ? deflateReset(&reused->z) : inflateReset(&reused->z)) == Z_OK) {
        reused->finished = false;
        zStream = std::move(reused);
        return;
    }
    reused.reset();
    zStream = ZState::Create(compress, gzip);
}

bool DeflateStreamNative::HasState() const {
    return zStream != nullptr;
}

void DeflateStreamNative::Dispose() {
    zStream.reset();
    spent.reset();
    lastError = nullptr;
    disposed = true;
}

void DeflateStreamNative::CheckResult(int result, const char* where) {
    if (result >= 0)
        return;
    if (lastError) {
        std::exception_ptr error = std::exchange(lastError, nullptr);
        std::rethrow_exception(error);
    }
    throw Platform::IOException(std::string(ErrorText(result)) + " " + where);
}

const char* DeflateStreamNative::ErrorText(int result) {
    switch (result) {
    case -2:
        return kInternalError;
    case -3:
        return kCorruptedData;
    case -4:
        return kNotEnoughMemory;
    case -5:
        return kNoProgress;
    case -6:
        return kInvalidVersion;
    case -10:
        return kInvalidArguments;
    case -11:
        return kIOError;
    default:
        return kUnknownError;
    }
}

} // namespace Kavo::Shared::IO
