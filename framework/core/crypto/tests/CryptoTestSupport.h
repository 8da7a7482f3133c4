// Fixtures shared by the checksum and cipher tests: the shared temporary folder, file helpers,
// command runs for the independent tools (md5sum, python3, openssl) and a memory stream that
// hands out short reads.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "platform/io/Stream.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"

namespace CryptoTest {

using Bytes = std::vector<std::uint8_t>;

using Vorex::Testing::RandomBytes;
using Vorex::Testing::ReadFileBytes;
using Vorex::Testing::TempFolder;
using Vorex::Testing::ToBytes;
using Vorex::Testing::WriteFile;

inline std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (auto b : bytes) {
        text += Digits[b >> 4];
        text += Digits[b & 0x0F];
    }
    return text;
}

struct CommandResult {
    int exitCode;
    std::string output; // stdout only
};

// Runs `command` through the shell and collects its standard output.
inline CommandResult RunCommand(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("popen failed: " + command);
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

inline bool HaveCommand(const std::string& name) {
    return RunCommand("command -v " + name + " >/dev/null 2>&1").exitCode == 0;
}

// Read-only stream over a copy of `data` that returns at most `chunk` bytes per read, so readers
// must loop until a read gives 0.
class ChunkedMemoryStream : public Platform::Stream {
public:
    ChunkedMemoryStream(Bytes data, std::size_t chunk) : m_data(std::move(data)), m_chunk(chunk) {}

    bool CanRead() const override { return true; }
    bool CanSeek() const override { return true; }
    bool CanWrite() const override { return false; }
    std::int64_t Length() const override { return static_cast<std::int64_t>(m_data.size()); }
    std::int64_t Position() const override { return static_cast<std::int64_t>(m_position); }
    std::int32_t Read(std::span<std::uint8_t> buffer) override {
        std::size_t n = std::min({buffer.size(), m_chunk, m_data.size() - m_position});
        std::copy_n(m_data.begin() + static_cast<std::ptrdiff_t>(m_position), n, buffer.begin());
        m_position += n;
        return static_cast<std::int32_t>(n);
    }
    void Write(std::span<const std::uint8_t>) override { throw std::logic_error("read-only"); }
    std::int64_t Seek(std::int64_t offset, Platform::SeekOrigin origin) override {
        std::int64_t base = origin == Platform::SeekOrigin::Begin     ? 0
                            : origin == Platform::SeekOrigin::Current ? Position()
                                                                      : Length();
        m_position = static_cast<std::size_t>(std::clamp<std::int64_t>(base + offset, 0, Length()));
        return Position();
    }

private:
    Bytes m_data;
    std::size_t m_chunk;
    std::size_t m_position = 0;
};

} // namespace CryptoTest
