/*
 * Gives the graph its small numeric, grid, texture and name helpers. The grid overloads of the
 * texture writers only unwrap the matrix and pass its array to the vector forms, while
 * WriteRToTexture fills the raw floats itself.
 */
#include "foliage-graph/Extensions.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <regex>
#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {

namespace {
constexpr std::int32_t kNibbleBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
} // namespace

// For 0xB7 the low group 7 adds 3, then the group 11 adds 3, giving 6; the loop ends once the rest
// fits in one group.
std::int32_t Extensions::BitCount(std::uint32_t n) {
    std::int32_t count = 0;
    while (n != 0) {
        count += kNibbleBits[n & 15u];
        if (n <= 15u)
            break;
        n >>= 4;
    }
    return count;
}

std::int32_t Extensions::RoundfToInt(float f) {
    return static_cast<std::int32_t>(std::floor(f + 0.5f));
}

void Extensions::Add(Matrix& data, const Matrix& m) {
    data.Add(m);
    float* a = data.data();
    // Only the upper side is limited: 0.75 + 0.5 becomes 1, but a negative sum stays negative.
    for (std::int32_t i = 0; i < data.count; ++i)
        a[i] = std::min(a[i], 1.0f);
}

void Extensions::Fill(std::vector<float>& data, const std::vector<float>& m) {
    // A longer source is accepted and its surplus ignored.
    if (m.size() < data.size())
        throw std::out_of_range("Extensions::Fill: source shorter than data");
    std::copy_n(m.begin(), data.size(), data.begin());
}

void Extensions::WriteToTexture(Platform::Texture2D& tex, const Matrix& buffer) {
    WriteToTexture(tex, *buffer.array);
}

void Extensions::WriteToTexture01(Platform::Texture2D& tex, const Matrix& buffer) {
    WriteToTexture01(tex, *buffer.array);
}

void Extensions::WriteRToTexture(Platform::Texture2D& tex, const Matrix& m) {
    auto raw = tex.GetRawFloatData();
    // Copies the shorter of the two lengths, so neither buffer is overrun and remaining texels
    // keep their values.
    std::copy_n(m.array->begin(), std::min(raw.size(), m.array->size()), raw.begin());
    tex.Apply();
}

float Extensions::ParseFloat(const std::string& s) {
    return std::any_cast<float>(Parse(s, typeid(float)));
}

std::string Extensions::LastTierMatch(const std::string& name) {
    static const std::regex word(TierMatchWord());
    std::string last;
    // Each match overwrites the one before, so "a_grasslayer1_grasslayer12" gives "_grasslayer12".
    for (auto it = std::sregex_iterator(name.begin(), name.end(), word); it != std::sregex_iterator(); ++it)
        last = it->str();
    return last;
}

std::string Extensions::GetSavePath() {
    return Platform::Application::DataPath() + "/foliage/heightmapfile/";
}

} // namespace FoliageGraph
