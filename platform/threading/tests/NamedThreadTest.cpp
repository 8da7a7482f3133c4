/*
 * Checks the name and id a thread sees from inside, and the name the system holds for it. The
 * results are plain variables, read only after the thread has been joined.
 */
#include "platform/threading/NamedThread.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace {

TEST(NamedThread, RunsUnderItsNameWithAnIdOfItsOwn) {
    std::string seenName, systemName;
    std::int32_t workerId = 0;
    {
        Platform::NamedThread thread("FoliageThread", [&] {
            seenName = Platform::ThreadName();
            // Linux thread names take at most 16 bytes with the terminator, so this 13-character
            // name fits whole.
            char buffer[16] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            systemName = buffer;
            workerId = Platform::ManagedThreadId();
            EXPECT_EQ(workerId, Platform::ManagedThreadId());
        });
        EXPECT_EQ("FoliageThread", thread.Name());
    } // the destructor joins
    EXPECT_EQ("FoliageThread", seenName);
    EXPECT_EQ("FoliageThread", systemName);
    EXPECT_GT(workerId, 0);
    EXPECT_NE(workerId, Platform::ManagedThreadId());
    EXPECT_EQ("", Platform::ThreadName());
}

TEST(NamedThread, LongNamesAreCutForTheSystemOnly) {
    std::string seenName, systemName;
    Platform::NamedThread thread("AVeryLongWorkerThreadName", [&] {
        seenName = Platform::ThreadName();
        // Larger than the system's limit, so the cut seen below (15 characters) comes from the
        // stored name and not from this buffer.
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        systemName = buffer;
    });
    thread.Join();
    EXPECT_EQ("AVeryLongWorkerThreadName", seenName);
    EXPECT_EQ("AVeryLongWorker", systemName);
}

} // namespace
