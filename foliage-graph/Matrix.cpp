/*
 * Builds, copies, samples and combines square float grids in place. Both constructors derive
 * `count` from the side, and the arithmetic loops run over `count`; `size` matters where (x, z)
 * becomes an index. Operations taking another grid call Need first and then walk raw pointers,
 * mostly through Zip, while those with a plain number go through Each. Results land in this grid's
 * array, which other grids may share, so take a Copy before an operation if the old values are
 * still needed.
 */
#include "foliage-graph/Matrix.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/log/Log.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/Texture2D.h"

namespace FoliageGraph {

namespace {
// Widens before multiplying so the product is not formed in 32 bits; a zero or negative side gives
// an empty grid.
std::size_t Cells(std::int32_t size) {
    return size > 0 ? static_cast<std::size_t>(size) * static_cast<std::size_t>(size) : 0;
}
} // namespace

Matrix::Matrix(std::int32_t side)
    : array(std::make_shared<std::vector<float>>(Cells(side), 0.0f)), count(static_cast<std::int32_t>(Cells(side))),
      size(side) {}

Matrix::Matrix(std::int32_t side, std::shared_ptr<std::vector<float>> values)
    : count(static_cast<std::int32_t>(Cells(side))), size(side) {
    const std::size_t length = values ? values->size() : 0;
    // Only a short array is replaced; a longer one is kept with its tail unused. For side 3, 8
    // values give nine zeros, while 12 values are kept and the arithmetic touches the first 9.
    if (length < static_cast<std::size_t>(count)) {
        Platform::Log::Warning("Array length: " + std::to_string(length) +
                               " is lower then matrix capacity: " + std::to_string(count));
        array = std::make_shared<std::vector<float>>(static_cast<std::size_t>(count), 0.0f);
    } else {
        array = std::move(values);
    }
}

float& Matrix::At(std::int64_t index) {
    // The flat index is checked, not x and z separately: with size 4, (4, 0) is index 4, the same
    // cell as (0, 1).
    if (index < 0 || static_cast<std::size_t>(index) >= array->size())
        throw std::out_of_range("Matrix: index " + std::to_string(index) + " outside " + std::to_string(array->size()) +
                                " values");
    return (*array)[static_cast<std::size_t>(index)];
}

// Checks both arrays because `array` and `count` are public and can be changed apart. Callers run
// it before their first write, so a throw leaves the grid unchanged.
void Matrix::Need(const Matrix& other) const {
    if (other.array->size() < static_cast<std::size_t>(count) || array->size() < static_cast<std::size_t>(count))
        throw std::out_of_range("Matrix: a grid of " + std::to_string(other.array->size()) +
                                " values is shorter than " + std::to_string(count));
}

std::shared_ptr<Matrix> Matrix::Copy(std::shared_ptr<Matrix> result) const {
    if (!result)
        result = std::make_shared<Matrix>(size);
    result->size = size;
    result->pos = pos;
    result->count = count;
    // With a shared array the values are already in place, so the header fields suffice.
    if (result->array == array)
        return result;
    // A length mismatch gives `result` a new array instead of resizing the old one, so other
    // holders of the old array keep their values. With equal lengths the copy writes in place and
    // those holders see it.
    if (!result->array || result->array->size() != array->size())
        result->array = std::make_shared<std::vector<float>>(array->size(), 0.0f);
    std::copy(array->begin(), array->end(), result->array->begin());
    return result;
}

void Matrix::FromTextureChannel(const Platform::Texture2D* texture, std::int32_t channel) {
    FromTextureChannel(texture, size, channel);
}

void Matrix::FromTextureChannel(const Platform::Texture2D* texture, std::int32_t side, std::int32_t channel) {
    if (!texture || side < 1 || channel < 0 || channel > 3)
        return;
    // Side 4 samples at 0, 0.25, 0.5 and 0.75, so 1 is never reached.
    const float inv = 1.0f / static_cast<float>(side);
    for (std::int32_t z = 0; z < side; ++z)
        for (std::int32_t x = 0; x < side; ++x) {
            const Platform::Color c = Platform::SampleTexture(
                *texture, static_cast<float>(x) * inv, static_cast<float>(z) * inv, Platform::FilterMode::Bilinear);
            const float v = channel == 0 ? c.r : channel == 1 ? c.g : channel == 2 ? c.b : c.a;
            (*this)(x, z) = v;
        }
}

void Matrix::Reset() {
    std::fill_n(array->begin(), std::min<std::size_t>(array->size(), static_cast<std::size_t>(count)), 0.0f);
}

// One pass over the first `count` values of this grid and `other`'s at the same index.
template <class Op> static void Zip(Matrix& self, const Matrix& other, Op op) {
    // Does no length check of its own and relies on the caller's Need. Passing the grid itself as
    // `other` works, since each index is read before it is written.
    float* a = self.data();
    const float* b = other.data();
    for (std::int32_t i = 0; i < self.count; ++i)
        a[i] = op(a[i], b[i]);
}

template <class Op> static void Each(Matrix& self, Op op) {
    float* a = self.data();
    for (std::int32_t i = 0; i < self.count; ++i)
        a[i] = op(a[i]);
}

void Matrix::Add(const Matrix& m) {
    Need(m);
    Zip(*this, m, [](float a, float b) { return a + b; });
}

void Matrix::Add(const Matrix& m, const Matrix& mask) {
    Need(m);
    Need(mask);
    float* a = data();
    // The mask weights what is added, not the sum: 0.2 with m 0.6 and mask 0.5 becomes 0.5.
    for (std::int32_t i = 0; i < count; ++i)
        a[i] += m.data()[i] * mask.data()[i];
}

void Matrix::Add(float f) {
    Each(*this, [f](float a) { return a + f; });
}

void Matrix::Subtract(const Matrix& m) {
    Need(m);
    Zip(*this, m, [](float a, float b) { return a - b; });
}

void Matrix::InvSubtract(const Matrix& m) {
    Need(m);
    Zip(*this, m, [](float a, float b) { return b - a; });
}

void Matrix::Multiply(const Matrix& m) {
    Need(m);
    Zip(*this, m, [](float a, float b) { return a * b; });
}

void Matrix::Multiply(float f) {
    Each(*this, [f](float a) { return a * f; });
}

void Matrix::Max(const Matrix& m) {
    Need(m);
    Zip(*this, m, [](float a, float b) { return b > a ? b : a; });
}

// Both bounds are inclusive, and an empty grid passes.
bool Matrix::CheckRange(float min, float max) const {
    for (std::int32_t i = 0; i < count; ++i)
        if (data()[i] < min || data()[i] > max)
            return false;
    return true;
}

void Matrix::Invert() {
    Each(*this, [](float a) { return -a; });
}

void Matrix::InvertOne() {
    Each(*this, [](float a) { return 1 - a; });
}

void Matrix::Clamp01() {
    Clamp(0, 1);
}

void Matrix::Clamp(float min, float max) {
    // A not-a-number value fails both comparisons and passes through unchanged.
    Each(*this, [min, max](float a) { return a < min ? min : a > max ? max : a; });
}

void Matrix::ClampSubtract(const Matrix& m) {
    Need(m);
    Zip(*this, m, [](float a, float b) {
        // The difference is clamped, not the operands: 0.3 - 0.8 gives 0 and 1.5 - 0.2 gives 1.
        const float r = a - b;
        return r < 0 ? 0 : r > 1 ? 1 : r;
    });
}

} // namespace FoliageGraph
