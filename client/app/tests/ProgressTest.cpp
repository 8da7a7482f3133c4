/*
 * Checks the text a progress printer writes and the moments at which it writes it. The fixture
 * hands the printer a temporary file and a clock that moves only when a test changes `m_now`, so
 * rates and times left come out exact. Tests feed it updates and ticks, then read the whole file
 * back and compare. The last test needs no file or clock, as it formats single lines directly.
 */
#include "client/app/Progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using Vorex::Client::Progress;

// A progress printer on a manual clock writing into a temporary file, read back whole.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = std::tmpfile();
        ASSERT_NE(m_file, nullptr);
    }
    void TearDown() override { std::fclose(m_file); }

    Progress::Output Output(bool terminal) {
        // The clock reads `m_now` through `this` at each call, so adding to the field is all it
        // takes to pass time.
        return {m_file, terminal, [this] { return m_now; }};
    }
    std::string Written() {
        // A stream that was written must be flushed or repositioned before it is read.
        std::fflush(m_file);
        std::rewind(m_file);
        std::string text;
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

    std::FILE* m_file = nullptr;
    double m_now = 100;
};

TEST_F(ProgressTest, WorkWithinASecondPrintsNothing) {
    {
        // The inner scope ends the printer before the file is read, so its destruction must print
        // nothing either.
        Progress progress("download", Progress::Unit::Bytes, Output(false));
        progress.Update(0, 1000);
        m_now += 0.9;
        progress.Update(1000, 1000);
    }
    EXPECT_EQ(Written(), "");
}

// The clock moves in quarter seconds, which sum exactly.
TEST_F(ProgressTest, PlainLinesComeOncePerSecondWithRateAndTimeLeft) {
    const std::int64_t MiB = 1024 * 1024;
    Progress progress("download", Progress::Unit::Bytes, Output(false));
    progress.Update(MiB, 5 * MiB); // resumed: the first MiB was on the disk already
    for (int step = 1; step <= 10; ++step) {
        m_now += 0.25;
        // The rate leaves out the resumed MiB: after 1 s, 2 MiB are done but 1 MiB is new, giving
        // 1.0 MiB/s and 3 s for the other 3.
        progress.Update(MiB + step * MiB / 4, 5 * MiB);
    }
    progress.Finish();
    progress.Update(5 * MiB, 5 * MiB); // after the end: nothing more
    EXPECT_EQ(Written(), "download: 2.0 MiB of 5.0 MiB (40%), 1.0 MiB/s, 3 s left\n"
                         "download: 3.0 MiB of 5.0 MiB (60%), 1.0 MiB/s, 2 s left\n"
                         "download: 3.5 MiB of 5.0 MiB (70%), 1.0 MiB/s, 2 s left, in 2.5 s\n");
}

TEST_F(ProgressTest, ATerminalLineIsRewrittenInPlaceAndAStallShowsOnTick) {
    Progress progress("patch", Progress::Unit::Files, Output(true));
    progress.Update(0, 40);
    m_now += 1.0;
    progress.Update(10, 40);
    m_now += 0.125;
    progress.Update(11, 40); // within the rewrite interval: not printed
    for (int tick = 0; tick < 3; ++tick) {
        m_now += 0.125;
        progress.Tick(); // printed at 1.25 s and 1.5 s, not at 1.375 s
    }
    progress.Finish();
    // Percentages are cut and waits rounded up: 11 of 40 is 27.5%, shown as 27; 11 files in 1.25 s
    // is 8.8 a second, and the 29 left need 3.3 s, shown as 4.
    EXPECT_EQ(Written(), "\rpatch: 10 of 40 (25%) files, 10.0 files/s, 3 s left\x1b[K"
                         "\rpatch: 11 of 40 (27%) files, 8.8 files/s, 4 s left\x1b[K"
                         "\rpatch: 11 of 40 (27%) files, 7.3 files/s, 4 s left\x1b[K"
                         "\rpatch: 11 of 40 (27%) files, 7.3 files/s, 4 s left, in 1.5 s\x1b[K\n");
}

TEST(ProgressDescribeTest, UnknownTotalsZeroRatesAndLongWaits) {
    EXPECT_EQ(Progress::Describe(Progress::Unit::Bytes, 512, 0, 2.0), "512 B, 256 B/s");
    EXPECT_EQ(Progress::Describe(Progress::Unit::Bytes, 2048, 4096, 3.0, 2048),
              "2.0 KiB of 4.0 KiB (50%), 0 B/s, time left unknown");
    // 1021 MiB left at 3 MiB/s is 340.3 s, rounded up to 341.
    EXPECT_EQ(Progress::Describe(Progress::Unit::Bytes, 3 * 1024 * 1024, 1024 * 1024 * 1024, 1.0),
              "3.0 MiB of 1.0 GiB (0%), 3.0 MiB/s, 5 min 41 s left");
}

} // namespace
