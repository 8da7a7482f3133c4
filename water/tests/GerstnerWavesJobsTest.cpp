// The wave evaluator: the single-wave closed form, periodicity, parallel against one thread, registration
// limits, range reuse, short arrays, calls outside Init/Cleanup and degenerate waves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "water/shared/GerstnerWavesJobs.h"
#include "water/tests/WaterFixture.h"

namespace WaterSystem::Testing {
namespace {

using Platform::Vector3;

// The evaluator is static, so these tests share one state through the class rather than holding an
// object. Most of them follow one order: Init, registration, one Frame, then the reads.
class Gerstner : public WaterTest {
protected:
    // One evaluated frame: schedule, then wait the way floating objects do.
    static void Frame() {
        // This call only schedules the jobs; the wait below makes the output arrays complete
        // before a test reads them.
        GerstnerWavesJobs::UpdateHeights();
        GerstnerWavesJobs::CompleteJobs();
    }
    // Registration takes the range on the first call and the points on the next one.
    static void Register(std::span<const Vector3> points, int id, bool simple) {
        GerstnerWavesJobs::UpdateSamplePoints(points, id, simple);
        GerstnerWavesJobs::UpdateSamplePoints(points, id, simple);
    }
    // Rows of 17 points, 0.73 apart in x and 1.31 apart in z, all at height 0. The integer
    // division picks the row: i = 20 gives column 3 of row 1, which is (-0.81, 0, -3.69).
    static std::vector<Vector3> Grid(int n) {
        std::vector<Vector3> points;
        for (int i = 0; i < n; ++i)
            points.push_back({static_cast<float>(i % 17) * 0.73f - 3, 0, static_cast<float>(i / 17) * 1.31f - 5});
        return points;
    }
};

TEST_F(Gerstner, OneWaveWithoutSteepnessIsAPlainSine) {
    const Wave wave{0.8f, 30, 6, 1};
    // Sharpness 0 removes the horizontal displacement, so the height above each point is the sine
    // at that point's own x and z. The water level 2 must show up in the simple set only.
    GerstnerWavesJobs::Init(std::span(&wave, 1), /*sharpness*/ 0, /*waterLevel*/ 2);
    const auto points = Grid(40);
    Register(points, 1, false);
    Register(points, 2, true);
    Frame();
    std::vector<Vector3> offsets(points.size()), surface(points.size()), normals(points.size());
    GerstnerWavesJobs::GetData(1, offsets);
    GerstnerWavesJobs::GetSimpleData(2, surface, normals);
    // No engine step lies between Frame and this read, because the reference needs the time the
    // jobs were scheduled with.
    const double t = Platform::Time::TimeSinceStart();
    // Deep-water dispersion: a wavelength of 6 gives k of about 1.047 and omega of about 3.20. The
    // wave's speed has no term here.
    const double k = 2 * M_PI / 6, omega = std::sqrt(9.8 * k);
    // Degrees count from +z towards +x, so 30 gives dx = 0.5 and dz of about 0.866.
    const double dx = std::sin(30 * M_PI / 180), dz = std::cos(30 * M_PI / 180);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double y = 0.8 * std::sin(k * (points[i].x * dx + points[i].z * dz) - omega * t);
        EXPECT_FLOAT_EQ(offsets[i].x, 0) << i;
        EXPECT_FLOAT_EQ(offsets[i].z, 0) << i;
        // The main set reports the bare offset, while the simple set below reports the same height
        // with the water level added.
        EXPECT_NEAR(offsets[i].y, y, 1e-4) << i;
        EXPECT_NEAR(surface[i].y, y + 2, 1e-4) << i;
        const double len =
            std::sqrt(normals[i].x * normals[i].x + normals[i].y * normals[i].y + normals[i].z * normals[i].z);
        EXPECT_NEAR(len, 1, 1e-5) << i;
    }
}

TEST_F(Gerstner, SurfaceRepeatsAfterOneWavelength) {
    const Wave wave{1.1f, 0, 8, 1}; // direction 0 travels along +z
    GerstnerWavesJobs::Init(std::span(&wave, 1), 1.2f, 0);
    // Two pairs with equal x and with z differing by the wavelength 8: 1.7 and 9.7, then -2 and 6.
    const std::vector<Vector3> points{{0.3f, 0, 1.7f}, {0.3f, 0, 9.7f}, {-4, 0, -2}, {-4, 0, 6}};
    Register(points, 7, false);
    Frame();
    std::vector<Vector3> out(4);
    GerstnerWavesJobs::GetData(7, out);
    for (int pair : {0, 2}) {
        // The phases within a pair differ by a full turn, which float rounding does not reproduce
        // exactly, hence the tolerance.
        EXPECT_NEAR(out[pair].x, out[pair + 1].x, 1e-4);
        EXPECT_NEAR(out[pair].y, out[pair + 1].y, 1e-4);
        EXPECT_NEAR(out[pair].z, out[pair + 1].z, 1e-4);
    }
    // Keeps the comparison from passing on output that is all zero. x is left out because a wave
    // along +z does not move points in x.
    EXPECT_GT(std::abs(out[0].z) + std::abs(out[0].y), 0.01f);
}

TEST_F(Gerstner, ParallelBatchesEqualOneThreadOfTheSameJob) {
    const std::vector<Wave> waves{{1.2f, 20, 5, 1}, {0.7f, 75, 3.5f, 1.3f}, {0.4f, -30, 9, 0.8f}};
    GerstnerWavesJobs::Init(waves, 1.2f, 0.5f);
    const auto points = Grid(1000);
    const std::vector<Vector3> few(points.begin(), points.begin() + 300);
    Register(points, 1, false);
    Register(few, 2, true);
    Frame();
    std::vector<Vector3> offsets(points.size()), surface(few.size()), normals(few.size());
    GerstnerWavesJobs::GetData(1, offsets);
    GerstnerWavesJobs::GetSimpleData(2, surface, normals);

    // The main job computes no normals, so a single dummy element is enough for its normal span.
    std::vector<Vector3> refOffsets(points.size()), refSurface(few.size()), refNormals(few.size()), dummy(1);
    const float time = static_cast<float>(Platform::Time::TimeSinceStart());
    // The peak is the sharpness given to Init. The end bound is the set's capacity, not the number
    // of points, so the loops below must stop at 1000 and 300 to stay inside the spans. The main
    // job takes water level 0 although Init got 0.5, since its output is an offset.
    const HeightJob main{waves, points, refOffsets, dummy, 1.2f, time, {0, 4096}, 0, 0};
    const HeightJob simple{waves, few, refSurface, refNormals, 1.2f, time, {0, 1024}, 1, 0.5f};
    for (int i = 0; i < 1000; ++i)
        main.Execute(i);
    for (int i = 0; i < 300; ++i)
        simple.Execute(i);
    // Exact equality is right here: the same function on the same float inputs gives the same
    // bits, whichever thread runs it.
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(offsets[i], refOffsets[i]) << i;
    for (std::size_t i = 0; i < few.size(); ++i) {
        EXPECT_EQ(surface[i], refSurface[i]) << i;
        EXPECT_EQ(normals[i], refNormals[i]) << i;
    }
    // Both sets were scheduled by one Frame and count once; the counter must therefore stand at
    // zero when the test begins.
    EXPECT_EQ(GerstnerWavesJobs::CompletedFrames(), 1);
}

TEST_F(Gerstner, RegistrationsBeyondCapacityAreIgnoredAndFreedRangesReused) {
    const Wave wave{1, 0, 5, 1};
    GerstnerWavesJobs::Init(std::span(&wave, 1), 1, 0);
    // 5000 points exceed the 4096 of the main set, and the whole registration is dropped rather
    // than cut to fit.
    GerstnerWavesJobs::UpdateSamplePoints(Grid(5000), 1, false);
    EXPECT_EQ(GerstnerWavesJobs::UsedCount(false), 0);
    // The value 9 is a marker: reading an unregistered id must leave the caller's array as it was.
    std::vector<Vector3> out(10, Vector3{9, 9, 9});
    GerstnerWavesJobs::GetData(1, out);
    EXPECT_EQ(out[0], (Vector3{9, 9, 9}));

    // Objects that come and go: each releases its range on destroy, so the set never fills up.
    for (int id = 10; id < 200; ++id) {
        // Four ranges of 1000 fit in 4096 and a fifth does not, so later ids find room only
        // because earlier ones were released.
        GerstnerWavesJobs::UpdateSamplePoints(Grid(1000), id, false);
        ASSERT_LE(GerstnerWavesJobs::UsedCount(false), 4000) << id;
        GerstnerWavesJobs::Unregister(id);
    }
    // A hole in the middle is filled by a later registration that fits in it.
    GerstnerWavesJobs::UpdateSamplePoints(Grid(100), 1, false);
    GerstnerWavesJobs::UpdateSamplePoints(Grid(100), 2, false);
    GerstnerWavesJobs::UpdateSamplePoints(Grid(100), 3, false);
    GerstnerWavesJobs::Unregister(2);
    // The used count is the end of the highest range, not the sum of the points: ids 1 and 3 hold
    // 200 points, but id 3 still ends at 300.
    EXPECT_EQ(GerstnerWavesJobs::UsedCount(false), 300);
    // The 60 points take 100 to 160 inside the hole, so the end stays at 300. Once id 3 goes, the
    // end falls back to 160, where id 4 stops.
    GerstnerWavesJobs::UpdateSamplePoints(Grid(60), 4, false);
    EXPECT_EQ(GerstnerWavesJobs::UsedCount(false), 300);
    GerstnerWavesJobs::Unregister(3);
    EXPECT_EQ(GerstnerWavesJobs::UsedCount(false), 160);
}

TEST_F(Gerstner, ShortArraysAreCopiedOnlyAsFarAsTheyGo) {
    const Wave wave{1, 0, 5, 1};
    GerstnerWavesJobs::Init(std::span(&wave, 1), 1, 0);
    const auto points = Grid(64);
    GerstnerWavesJobs::UpdateSamplePoints(points, 1, false);
    // Fewer points than registered: the first ones are taken, nothing is read past the caller's array.
    const std::vector<Vector3> few(points.begin(), points.begin() + 3);
    GerstnerWavesJobs::UpdateSamplePoints(few, 1, false);
    Frame();
    // Shorter than the registered range of 64, so the copy must stop after two elements. Both
    // reads see the same finished frame, which allows exact comparison.
    std::vector<Vector3> out(2);
    GerstnerWavesJobs::GetData(1, out);
    std::vector<Vector3> full(64);
    GerstnerWavesJobs::GetData(1, full);
    EXPECT_EQ(out[0], full[0]);
    EXPECT_EQ(out[1], full[1]);
}

TEST_F(Gerstner, CallsBeforeInitAndAfterCleanupDoNothing) {
    std::vector<Vector3> out(4, Vector3{5, 5, 5}), normals(4);
    const auto points = Grid(4);
    GerstnerWavesJobs::UpdateSamplePoints(points, 1, false);
    GerstnerWavesJobs::GetData(1, out);
    GerstnerWavesJobs::UpdateHeights();
    EXPECT_FALSE(GerstnerWavesJobs::IsProcessing());

    const Wave wave{1, 0, 5, 1};
    GerstnerWavesJobs::Init(std::span(&wave, 1), 1, 0);
    GerstnerWavesJobs::UpdateSamplePoints(points, 1, false);
    // No CompleteJobs follows, so Cleanup meets a frame that is still outstanding.
    GerstnerWavesJobs::UpdateHeights();
    Platform::LogCapture log;
    GerstnerWavesJobs::Cleanup();
    EXPECT_TRUE(log.Has(Platform::LogLevel::Info, GerstnerWavesJobs::kCleanupMessage));
    EXPECT_EQ(GerstnerWavesJobs::UsedCount(false), 0);
    GerstnerWavesJobs::UpdateSamplePoints(points, 1, false);
    GerstnerWavesJobs::GetData(1, out);
    GerstnerWavesJobs::GetSimpleData(1, out, normals);
    EXPECT_EQ(out[0], (Vector3{5, 5, 5}));

    // A new Init starts with empty registries: the old id is not registered any more.
    GerstnerWavesJobs::Init(std::span(&wave, 1), 1, 0);
    // The array still holds its initial fives, since no earlier read was allowed to write to it.
    // The id was registered before Cleanup and offered again after it, and neither may survive
    // into this Init.
    GerstnerWavesJobs::GetData(1, out);
    EXPECT_EQ(out[0], (Vector3{5, 5, 5}));
}

TEST_F(Gerstner, FlatWavesAddNothingInsteadOfNaN) {
    // The first wave has amplitude 0 and the second wavelength 0; only the third contributes.
    const std::vector<Wave> waves{{0, 10, 5, 1}, {1, 0, 0, 1}, {0.5f, 0, 4, 1}};
    const std::vector<Vector3> points{{1, 0, 2}};
    std::vector<Vector3> out(1), dummy(1), normals(1);
    // The job runs directly on local arrays, so this test needs neither Init nor the job system.
    const HeightJob job{waves, points, out, normals, 1, 0.3f, {0, 1}, 1, 0};
    job.Execute(0);
    const std::vector<Wave> onlyGood{{0.5f, 0, 4, 1}};
    std::vector<Vector3> ref(1), refNormals(1);
    // The good wave with the count of three, as the shader divides: scaled by 3 against a lone wave of 1/3 weight.
    const HeightJob alone{onlyGood, points, ref, refNormals, 1, 0.3f, {0, 1}, 1, 0};
    alone.Execute(0);
    EXPECT_FALSE(std::isnan(out[0].x) || std::isnan(out[0].y) || std::isnan(out[0].z));
    EXPECT_FALSE(std::isnan(normals[0].y));
    // The skipped waves still count in the divisor: the sum is divided by 3 here and by 1 in the
    // lone job, so a reference height of 0.45 would go with 0.15.
    EXPECT_NEAR(out[0].y * 3, ref[0].y, 1e-5);
}

} // namespace
} // namespace WaterSystem::Testing
