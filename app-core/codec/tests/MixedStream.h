// app-core/codec/tests/MixedStream.h
//
// MixedStream — one record of every form of the codec, written and read in one fixed order. The golden script
// (golden_bytes.py) writes the same record with independent tools; the fuzz seeds are these records.
#pragma once
#include "app-core/codec/ByteArray.h"

#include <cstdint>
#include <vector>

namespace OrbCore::Testing {

inline const char* const kMixedText = "h\xC3\xA9llo \xE4\xB8\x96\xE7\x95\x8C";

// The record, in its fields' order, as one call per field: `step` is 0 up to kMixedSteps - 1.
inline constexpr int kMixedSteps = 11;

inline void WriteMixedStep(ByteArray& a, int step) {
    static const uint8_t run[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    switch (step) {
    case 0:
        a.writeByte(0xC8);
        break;
    case 1:
        a.writeBool(true);
        break;
    case 2:
        a.writeInt16(-12345);
        break;
    case 3:
        a.writeInt32(-70000);
        break;
    case 4:
        a.writeInt64(0x0102030405060708);
        break;
    case 5:
        a.writeFloat(-0.15625f);
        break;
    case 6:
        a.WriteVarint32(300);
        break;
    case 7:
        a.writeUTF8Str(kMixedText);
        break;
    case 8:
        a.writeUTF8Str(std::nullopt);
        break;
    case 9:
        a.writeUTF8StrLong("abc");
        break;
    default:
        a.writeBytes(run);
        break;
    }
}

// Reads field `step` back; true when it holds what WriteMixedStep wrote.
inline bool ReadMixedStep(ByteArray& a, int step) {
    switch (step) {
    case 0:
        return a.readByte() == 0xC8;
    case 1:
        return a.readBool();
    case 2:
        return a.readInt16() == -12345;
    case 3:
        return a.readInt32() == -70000;
    case 4:
        return a.readInt64() == 0x0102030405060708;
    case 5:
        return a.readFloat() == -0.15625f;
    case 6:
        return a.ReadVarint32() == 300;
    case 7:
        return a.readUTF8Str() == kMixedText;
    case 8:
        return !a.readUTF8Str().has_value();
    case 9:
        return a.readUTF8StrLong() == "abc";
    default:
        return a.readBytes(10) == std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    }
}

inline std::vector<uint8_t> MixedStream(CodingType order, bool varints) {
    ByteArray a(0, order);
    a.SetVarintEnabled(varints);
    for (int step = 0; step < kMixedSteps; ++step)
        WriteMixedStep(a, step);
    return a.getReadBytes();
}

} // namespace OrbCore::Testing
