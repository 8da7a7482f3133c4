#include "ecs/AccelHelper.h"

#include <cmath>
#include <cstring>

#include "native/core/memory/CopySmall.h"

namespace ECS {
namespace {

std::uint16_t LoadU16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr int kComponentHeader = 36; // the record's component area
constexpr int kBlockHeader = 8;
constexpr int kCountByte = 8;
constexpr int kClearByte = 6;

std::int32_t Scale(float value, float factor) {
    const float product = value * factor;
    // -2^31 and 2^31 are exact floats; a product outside [-2^31, 2^31), or NaN, has no int32 value.
    if (!(product >= -2147483648.0f && product < 2147483648.0f))
        return AccelHelper::kScaleInvalid;
    return static_cast<std::int32_t>(product);
}

} // namespace

void AccelHelper::UnmanagedComponentCopy(const std::uint8_t* src, std::uint8_t* target) {
    const int targetCount = target[kCountByte];
    const int srcCount = src[kCountByte];
    int targetPos = kComponentHeader;
    for (int t = 0; t < targetCount; ++t) {
        const std::uint16_t type = LoadU16(target + targetPos);
        const std::uint16_t targetSize = LoadU16(target + targetPos + 2);
        int srcPos = kComponentHeader;
        for (int s = 0; s < srcCount; ++s) {
            const std::uint16_t srcSize = LoadU16(src + srcPos + 2);
            // A removed block (clear byte set) is never the source: the live block of the type, if any, is.
            if (LoadU16(src + srcPos) == type && src[srcPos + kClearByte] == 0) {
                framework::Native::core::CopySmall(target + targetPos, src + srcPos, kBlockHeader + srcSize);
                break;
            }
            srcPos += kBlockHeader + srcSize;
        }
        targetPos += kBlockHeader + targetSize;
    }
}

void AccelHelper::CombineDelayEntity(std::uint8_t* const* tempChunks, std::uint8_t* mainChunks, int startIndex,
                                     int size, int count) {
    for (int i = 0; i < count; ++i)
        std::memcpy(mainChunks + static_cast<std::ptrdiff_t>(startIndex + i) * size, tempChunks[i],
                    static_cast<std::size_t>(size));
}

int AccelHelper::AccelIndexOfIntArray(const std::int32_t* array, int count, std::int32_t findTarget) {
    for (int i = 0; i < count; ++i) {
        if (array[i] == findTarget)
            return i;
    }
    return -1;
}

int AccelHelper::IndexOfIntArray(const std::int32_t* array, int count, std::int32_t findTarget) {
    return count < 1 ? -1 : AccelIndexOfIntArray(array, count, findTarget);
}

std::int32_t AccelHelper::SimpleRNG(std::int32_t seed) {
    const std::uint32_t v = (static_cast<std::uint32_t>(seed) * 0x90690001u) & 0xFFFF0000u;
    return static_cast<std::int32_t>(v + 0x0C21492Au);
}

std::int32_t AccelHelper::ThreeToOneIndex(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t w,
                                          std::int32_t h) {
    const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    return static_cast<std::int32_t>(u(x) + u(w) * (u(y) + u(z) * u(h)));
}

bool AccelHelper::MemEqual(const std::uint8_t* mem, int len, std::uint8_t value) {
    bool equal = true;
    for (int i = 0; i < len; ++i)
        equal &= mem[i] == value;
    return equal;
}

bool AccelHelper::IsEqual(float value, float target) {
    return std::fabs(value - target) <= 1e-5f;
}

std::int32_t AccelHelper::To1000(float value) {
    return Scale(value, 1000.0f);
}
std::int32_t AccelHelper::To10000(float value) {
    return Scale(value, 10000.0f);
}
std::int32_t AccelHelper::To100000(float value) {
    return Scale(value, 100000.0f);
}
std::int32_t AccelHelper::To1000000(float value) {
    return Scale(value, 1000000.0f);
}
float AccelHelper::To(std::int32_t value) {
    return static_cast<float>(value) * 0.1f;
}
float AccelHelper::To0(std::int32_t value) {
    return static_cast<float>(value) * 0.01f;
}
float AccelHelper::To00(std::int32_t value) {
    return static_cast<float>(value) * 0.001f;
}
float AccelHelper::To000(std::int32_t value) {
    return static_cast<float>(value) * 0.0001f;
}
float AccelHelper::To0000(std::int32_t value) {
    return static_cast<float>(value) * 0.00001f;
}
float AccelHelper::To00000(std::int32_t value) {
    return static_cast<float>(value) * 0.000001f;
}
float AccelHelper::To(double value) {
    return static_cast<float>(value * 0.1);
}
float AccelHelper::To000(double value) {
    return static_cast<float>(value * 0.0001);
}

} // namespace ECS
