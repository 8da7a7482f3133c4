// foliage-graph/Matrix.h
//
// Matrix — the square float grid the placement graph passes between its nodes: `size` x `size` values, row-major
// (column x, row z at array[z * size + x]). It is no math matrix: the values are densities or weights, kept in
// 0..1 only where a node says so.
//  - Matrix(size, array) takes the given array itself (shared, not copied); a shorter one is logged once
//    ("Array length: ... is lower then matrix capacity: ...") and the grid starts from zeros.
//  - The element-wise operations run over this grid's `count` values and read the other grid at the same index; an
//    other grid shorter than that throws std::out_of_range, as an index outside the array does.
//  - FromTextureChannel samples bilinearly at (x / size, z / size) (no half-cell offset); a missing texture, a
//    channel outside 0..3 or an explicit side below 1 leaves the grid as it is.
// Curve — a snapshot of an animation curve's keys, evaluated by the platform's one curve evaluator: first value at
// or before the first key, last value at or after the last, cubic Hermite between, 0 without keys.
// Threads: plain values; one thread at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/AnimationCurve.h"

namespace Platform {
class Texture2D;
}

namespace FoliageGraph {

class Matrix {
public:
    Matrix() : array(std::make_shared<std::vector<float>>()) {}
    explicit Matrix(std::int32_t size);
    Matrix(std::int32_t size, std::shared_ptr<std::vector<float>> values);

    float& operator()(std::int32_t x, std::int32_t z) { return At(static_cast<std::int64_t>(z) * size + x); }
    float operator()(std::int32_t x, std::int32_t z) const {
        return const_cast<Matrix&>(*this).At(static_cast<std::int64_t>(z) * size + x);
    }
    float* data() { return array->data(); }
    const float* data() const { return array->data(); }

    // Into `result` (a new grid of this size when null); returns the grid written.
    std::shared_ptr<Matrix> Copy(std::shared_ptr<Matrix> result = nullptr) const;
    void FromTextureChannel(const Platform::Texture2D* texture, std::int32_t channel);
    void FromTextureChannel(const Platform::Texture2D* texture, std::int32_t side, std::int32_t channel);

    void Reset();
    void Add(const Matrix& m);
    void Add(const Matrix& m, const Matrix& mask);
    void Add(float f);
    void Subtract(const Matrix& m);
    void InvSubtract(const Matrix& m);
    void Multiply(const Matrix& m);
    void Multiply(float f);
    void Max(const Matrix& m);
    bool CheckRange(float min, float max) const;
    void Invert();
    void InvertOne();
    void Clamp01();
    void Clamp(float min, float max);
    void ClampSubtract(const Matrix& m);

    std::shared_ptr<std::vector<float>> array;
    std::int32_t pos = 0;
    std::int32_t count = 0;
    std::int32_t size = 0;

private:
    float& At(std::int64_t index);
    void Need(const Matrix& other) const;
};

class Curve {
public:
    Curve() = default;
    explicit Curve(const Platform::AnimationCurve& animCurve) : keys(animCurve) {}
    float Evaluate(float time) const { return Platform::EvaluateCurve(keys, time); }

    // A snapshot of the keys: later edits of the source curve do not reach it.
    Platform::AnimationCurve keys;
};

} // namespace FoliageGraph
