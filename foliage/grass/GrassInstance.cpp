/*
 * Packs a placed object's values into the bit layouts of the two grass draw paths, and turns
 * random bits into floats. PackInstance quantises the inputs, builds draft words, then moves the
 * bits the marker displaces. CombineWords applies the same marker to two lightmap words.
 */
#include "foliage/grass/GrassInstance.h"

#include <bit>
#include <cmath>

namespace Foliage {

namespace {
// A float's exponent fills bits 23-30: bit 25 set keeps it above zero, and bit 24 clear keeps it
// below all ones.
constexpr std::uint32_t kMarker = 0x02000000u;
constexpr std::uint32_t kMarkerHole = 0xFCFFFFFFu;
std::uint32_t Bits2425(std::uint32_t word) {
    return (word >> 24) & 0x3u;
}
} // namespace

float InstanceRandom::GetValue() {
    static const float kScale = std::bit_cast<float>(0x34000001u);
    return static_cast<float>(Get() & 0x7FFFFFu) * kScale;
}

std::array<std::uint32_t, 4> PackInstance(const PackedInputs& in) {
    const auto xq = static_cast<std::uint32_t>(static_cast<std::int32_t>(in.u * 4095.0f)) & 0xFFFu;
    const auto zq = static_cast<std::uint32_t>(static_cast<std::int32_t>(in.v * 4095.0f)) & 0xFFFu;
    // Rounds to nearest: height 25 of 100 gives 8192. sizeY must not be zero.
    const auto hq =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(in.height * 32766.0f / in.sizeY + 0.5f))) &
        0xFFFFu;
    // Seven bits hold up to 127 / 15, about 8.47; larger sizes wrap.
    const auto s = static_cast<std::uint32_t>(static_cast<std::int32_t>(in.size * 15.0f)) & 0x7Fu;
    const auto rot = static_cast<std::uint32_t>(static_cast<std::int32_t>(in.rotation * 511.0f)) & 0x1FFu;
    const auto WX = static_cast<std::uint32_t>(in.worldX) & 0x3Fu;
    const auto WZ = static_cast<std::uint32_t>(in.worldZ) & 0x3Fu;
    const std::uint32_t L = in.lightmap, M = in.shadowMask;

    const std::uint32_t X0 = xq | zq << 12 | ((hq >> 8) & 0xFFu) << 24;
    const std::uint32_t Y0 = (hq & 0xFFu) | s << 8 | rot << 15 | WX << 24;
    const std::uint32_t x = (X0 & kMarkerHole) | kMarker;
    const std::uint32_t y = (Y0 & kMarkerHole) | ((WZ << 26) & 0xC0000000u) | kMarker;
    // The low four bits of WZ replace those of L, which move to the bottom of w.
    const std::uint32_t z = (L & 0xFCFFFFF0u) | (WZ & 0xFu) | kMarker;
    const auto shadow = static_cast<std::uint32_t>(static_cast<float>(M & 0xFFu) / 255.0f * 63.0f) & 0x3Fu;
    const std::uint32_t w = (L & 0xFu) | shadow << 4 | ((M >> 8) & 0xFFu) << 10 | kMarker | Bits2425(L) << 26 |
                            Bits2425(Y0) << 28 | Bits2425(X0) << 30;
    return {x, y, z, w};
}

std::array<std::uint32_t, 2> CombineWords(std::uint32_t lightmap, std::uint32_t shadowMask, bool useLightmap) {
    const std::uint32_t L = useLightmap ? lightmap : 0xFFFFFFFFu;
    return {(L & kMarkerHole) | kMarker, ((L >> 8) & 0x00FF0000u) | (shadowMask & kMarkerHole) | kMarker};
}

} // namespace Foliage
