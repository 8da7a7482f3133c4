// Runs scripts of writes, reads and seeks against the ring buffer and a plain queue that models it. An input is
// a capacity byte and then operations, each an opcode byte and its arguments. Invariants: every read gives the
// model's bytes (bytes committed by SeekWrite are not known and not compared), a read of more than is stored
// fails with its documented error and consumes nothing, a range that does not fit fails with an argument error
// and changes nothing, and Count, Capacity and AviliableSize agree with the model after every step.
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/base/Exceptions.h"
#include "framework/core/buffer/LoopByteBuffer.h"
#include "fuzz/support/FuzzSupport.h"

using Vorex::Core::LoopByteBuffer;
using Vorex::Fuzz::Check;
using Vorex::Fuzz::Script;

namespace {

// A stored byte, or -1 for one committed by SeekWrite whose value the buffer does not promise.
using Model = std::deque<int>;

void CheckRead(Model& model, const std::vector<std::uint8_t>& got, std::size_t from, const char* what) {
    for (std::size_t i = 0; i < got.size() - from; ++i) {
        const int expected = model.front();
        model.pop_front();
        Check(expected < 0 || expected == got[from + i], std::string(what) + " gave other bytes than were written");
    }
}

std::uint32_t ReadModel(Model& model, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | static_cast<std::uint32_t>(model.front() < 0 ? 0 : model.front());
        model.pop_front();
    }
    return value;
}

bool Known(const Model& model, int count) {
    for (int i = 0; i < count; ++i)
        if (model[static_cast<std::size_t>(i)] < 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script script(data, size);
    LoopByteBuffer buffer(script.Byte() % 64);
    Model model;
    int steps = 0;
    while (script.More() && ++steps < 4096) {
        const int count = static_cast<int>(model.size());
        switch (script.Byte() % 11) {
        case 0: { // bytes
            const auto bytes = script.Bytes(script.Byte());
            buffer.WriteBytes(bytes, static_cast<int>(bytes.size()));
            model.insert(model.end(), bytes.begin(), bytes.end());
            break;
        }
        case 1: { // a big-endian int
            const auto b = script.Bytes(4);
            std::uint32_t v = 0;
            for (std::size_t i = 0; i < 4; ++i)
                v = (v << 8) | (i < b.size() ? b[i] : 0);
            buffer.WriteInt(static_cast<std::int32_t>(v));
            for (int shift = 24; shift >= 0; shift -= 8)
                model.push_back(static_cast<int>((v >> shift) & 0xff));
            break;
        }
        case 2: { // a big-endian short
            const std::uint16_t v = static_cast<std::uint16_t>(script.Byte() << 8 | script.Byte());
            buffer.WriteShort(static_cast<std::int16_t>(v));
            model.push_back(v >> 8);
            model.push_back(v & 0xff);
            break;
        }
        case 3: { // bytes into an array at an index
            const int n = script.Byte();
            const std::size_t at = script.Byte() % 4;
            std::vector<std::uint8_t> out(at + static_cast<std::size_t>(n));
            if (n > count) {
                bool refused = false;
                try {
                    buffer.ReadBytes(out, static_cast<int>(at), n);
                } catch (const std::runtime_error&) {
                    refused = true;
                }
                Check(refused || n < 1, "a read of more than is stored did not fail");
            } else {
                buffer.ReadBytes(out, static_cast<int>(at), n);
                if (n > 0)
                    CheckRead(model, out, at, "ReadBytes");
            }
            break;
        }
        case 4:
        case 5: { // an int or a short
            const int width = script.Byte() % 2 ? 4 : 2;
            if (count < width) {
                bool refused = false;
                try {
                    width == 4 ? buffer.ReadInt() : buffer.ReadShort();
                } catch (const Vorex::Core::BufferOutOfRangeException&) {
                    refused = true;
                }
                Check(refused, "a read of an integer from too few bytes did not fail");
                break;
            }
            const bool known = Known(model, width);
            const std::uint32_t expected = ReadModel(model, width);
            const std::uint32_t got = width == 4 ? static_cast<std::uint32_t>(buffer.ReadInt())
                                                 : static_cast<std::uint16_t>(buffer.ReadShort());
            Check(!known || got == expected, "an integer read gave another value than was written");
            break;
        }
        case 6: { // skip stored bytes
            const int n = script.Byte() % (count + 1);
            buffer.SeekRead(n);
            model.erase(model.begin(), model.begin() + n);
            break;
        }
        case 7: { // commit bytes placed by hand
            const int n = script.Byte() % (buffer.AviliableSize() + 1);
            buffer.SeekWrite(n);
            model.insert(model.end(), static_cast<std::size_t>(n), -1);
            break;
        }
        case 8:
            buffer.Reset();
            model.clear();
            break;
        case 9: { // a source range that does not fit
            const auto bytes = script.Bytes(script.Byte() % 16);
            const int index = static_cast<int>(bytes.size()) + 1 - static_cast<int>(script.Byte() % 3);
            bool refused = false;
            try {
                buffer.WriteBytes(bytes, index, 2);
            } catch (const std::invalid_argument&) {
                refused = true;
            } catch (const std::out_of_range&) {
                refused = true;
            }
            Check(refused || static_cast<std::size_t>(index) + 2 <= bytes.size(), "a source range past its array");
            if (!refused)
                model.insert(model.end(), bytes.begin() + index, bytes.begin() + index + 2);
            break;
        }
        case 10: { // a destination range that does not fit
            std::vector<std::uint8_t> out(script.Byte() % 8);
            bool refused = false;
            try {
                buffer.ReadBytes(out, static_cast<int>(out.size()), 1);
            } catch (const std::invalid_argument&) {
                refused = true;
            }
            Check(refused, "a destination range past its array did not fail");
            break;
        }
        }
        const int stored = static_cast<int>(model.size());
        Check(buffer.Count() == stored, "Count differs from the bytes stored");
        Check(buffer.Capacity() > stored, "the ring holds more than its capacity allows");
        Check(buffer.AviliableSize() == buffer.Capacity() - 1 - stored, "AviliableSize differs");
    }
    return 0;
}
