// Runs read scripts against a ByteArray that wraps outside bytes. An input is a settings byte (bit 0: SMALL byte
// order, bit 1: varints on), a script length byte, that many script bytes (an opcode each, some followed by their
// arguments) and then the data. Invariants: no read goes past the written data (the wrapped array is exactly the
// data, so AddressSanitizer sees any byte beyond it), a read that succeeds moves the read position by what it
// read, fixed-width values equal a plain decode of the data, and a read that fails raises one of the codec's
// texts and moves nothing.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "app-core/codec/ByteArray.h"
#include "fuzz/support/FuzzSupport.h"

using OrbCore::ByteArray;
using OrbCore::CodingType;
using Vorex::Fuzz::Check;
using Vorex::Fuzz::Script;

namespace {

std::uint64_t Plain(const std::vector<std::uint8_t>& data, std::int32_t at, int width, bool big) {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) {
        const int shift = big ? 8 * (width - 1 - i) : 8 * i;
        v |= std::uint64_t{data[static_cast<std::size_t>(at + i)]} << shift;
    }
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const bool big = (data[0] & 1) == 0;
    const bool varints = (data[0] & 2) != 0;
    const std::size_t scriptLength = std::min<std::size_t>(data[1], size - 2);
    Script script(data + 2, scriptLength);
    std::vector<std::uint8_t> bytes(data + 2 + scriptLength, data + size);
    ByteArray a(&bytes, big ? CodingType::BIG : CodingType::SMALL);
    a.SetVarintEnabled(varints);
    const std::int32_t end = a.writeOffset();

    while (script.More()) {
        const std::int32_t before = a.readOffset();
        const std::int32_t available = a.dataAvailable();
        const std::uint8_t op = script.Byte() % 16;
        int fixed = 0;         // the width of a fixed-width read, checked against a plain decode
        std::int64_t want = 0; // what the fixed or length-given read needs
        std::uint64_t got = 0;
        try {
            switch (op) {
            case 0:
                got = a.readByte(), fixed = 1;
                break;
            case 1:
                got = a.readBool(), want = 1;
                break;
            case 2:
                got = static_cast<std::uint16_t>(a.readInt16()), fixed = 2;
                break;
            case 3:
                got = static_cast<std::uint32_t>(a.readInt32());
                fixed = varints ? 0 : 4;
                break;
            case 4:
                got = static_cast<std::uint64_t>(a.readInt64()), fixed = 8;
                break;
            case 5: {
                const float f = a.readFloat();
                std::uint32_t bits;
                std::memcpy(&bits, &f, 4);
                got = bits, fixed = 4;
                break;
            }
            case 6:
                a.ReadVarint32();
                break;
            case 7:
            case 8:
                a.readUTF8Str();
                break;
            case 9:
                a.readUTF8StrLong();
                break;
            case 10: {
                const std::int32_t len = static_cast<std::int8_t>(script.Byte());
                want = len < 1 ? 0 : len;
                const auto run = a.readBytes(len);
                Check(run.size() == static_cast<std::size_t>(want), "readBytes gave another length");
                break;
            }
            case 11: { // a small target with a start and a length, either may be out of range
                std::vector<std::uint8_t> target(script.Byte() % 8);
                const std::int32_t start = static_cast<std::int8_t>(script.Byte()) % 8;
                const std::int32_t len = static_cast<std::int8_t>(script.Byte()) % 10;
                const bool refused =
                    target.empty() || start < 0 || len < 0 || static_cast<std::size_t>(len) > target.size();
                want = refused ? 0 : start + len;
                a.readBytes(target, start, len);
                break;
            }
            case 12: {
                const auto len = static_cast<std::int16_t>(script.Byte() << 8 | script.Byte());
                want = len < 0 ? 0 : len;
                a.readUTF8Str(len);
                break;
            }
            case 13:
                a.SetReadPosition(script.Byte() % (end + 1));
                break;
            case 14: {
                std::vector<std::uint8_t> target(script.Byte() % 16);
                const std::int32_t start = static_cast<std::int8_t>(script.Byte());
                try {
                    a.copyBytes(target, start, static_cast<std::int32_t>(target.size()));
                } catch (const std::logic_error&) {
                }
                break;
            }
            default: {
                const auto all = a.getReadBytes();
                Check(all.size() == static_cast<std::size_t>(end), "getReadBytes is not the whole data");
                break;
            }
            }
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            Check(text == OrbCore::kBytesNotEnough || text == OrbCore::kVarintTooLong, "a read failed with " + text);
            Check(a.readOffset() == before, "a failed read moved the read position");
            Check(a.writeOffset() == end, "a failed read moved the write position");
            Check(fixed == 0 || available < fixed, "a fixed-width read with its bytes there failed");
            Check(want == 0 || available < want, "a read with its bytes there failed");
            continue;
        } catch (const OrbCore::ArgumentOutOfRangeException&) {
            Check(op == 13, "only a position may be refused as out of range");
            continue;
        }
        Check(a.readOffset() <= end && a.readOffset() >= 0, "a read went past the data");
        Check(a.writeOffset() == end, "a read moved the write position");
        if (fixed != 0) {
            Check(a.readOffset() == before + fixed, "a fixed-width read moved by another width");
            Check(got == Plain(bytes, before, fixed, big), "a fixed-width read differs from the plain decode");
        }
        if (want != 0)
            Check(a.readOffset() == before + want, "a read moved by another count than it needed");
        if (op == 1)
            Check(got == (bytes[static_cast<std::size_t>(before)] == 1), "readBool is not 'the byte is 1'");
    }
    return 0;
}
