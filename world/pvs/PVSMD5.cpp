/*
 * Stores and restores one fingerprint string behind a variable-length size. SaveMD5 writes what
 * Encode builds, and ReadMD5 undoes the same form from bytes already in memory; both turn
 * exceptions into a log line.
 */
#include "world/pvs/PVSMD5.h"

#include <fstream>
#include <stdexcept>

#include "world/pvs/PVSLog.h"

namespace PVS {

std::vector<std::uint8_t> PVSMD5::Encode(const std::string& md5) {
    std::vector<std::uint8_t> out;
    // Emits seven bits per byte, with the high bit set while more follow: 32 becomes 0x20, and 300
    // becomes 0xAC 0x02. Size 0 still emits one zero byte.
    for (std::uint64_t n = md5.size();; n >>= 7) {
        if (n < 0x80) {
            out.push_back(static_cast<std::uint8_t>(n));
            break;
        }
        out.push_back(static_cast<std::uint8_t>((n & 0x7f) | 0x80));
    }
    out.insert(out.end(), md5.begin(), md5.end());
    return out;
}

void PVSMD5::SaveMD5(const std::string& md5, const std::string& path) {
    try {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        if (!f)
            throw std::runtime_error("cannot open the file");
        const auto bytes = Encode(md5);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the test brings buffered write errors to light here, while they can
        // still be logged.
        f.flush();
        if (!f)
            throw std::runtime_error("write failed");
    } catch (const std::exception& e) {
        PVSLog::Error(std::string(kSaveFailed) + path + " :" + e.what() + " ");
    }
}

// An empty result is ambiguous: a valid record of length 0 gives it as well as a failed read.
std::string PVSMD5::ReadMD5(std::span<const std::uint8_t> buffer) {
    try {
        std::uint64_t len = 0;
        std::size_t pos = 0;
        for (int shift = 0;; shift += 7) {
            // Shift 28 belongs to the fifth byte, so a sixth is refused.
            if (shift > 28)
                throw std::runtime_error("Too many bytes in what should have been a 7-bit encoded integer.");
            if (pos >= buffer.size())
                throw std::runtime_error("Unable to read beyond the end of the stream.");
            const std::uint8_t b = buffer[pos++];
            len |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80))
                break;
        }
        // pos never exceeds the buffer size, so the subtraction cannot wrap.
        if (len > buffer.size() - pos)
            throw std::runtime_error("Unable to read beyond the end of the stream.");
        return std::string(reinterpret_cast<const char*>(buffer.data() + pos), static_cast<std::size_t>(len));
    } catch (const std::exception& e) {
        PVSLog::Error(std::string(kReadFailed) + e.what() + " ");
        return {};
    }
}

} // namespace PVS
