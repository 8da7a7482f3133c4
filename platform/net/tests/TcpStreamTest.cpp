// The TCP listener: an accept begun after Close is answered as cancelled, once, like one that was waiting when
// the listener closed (a server that accepts again on every answer must not spin on a closed listener).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "platform/net/TcpStream.h"

namespace {

struct Answers {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    std::error_code last;

    Platform::TcpListener::AcceptHandler Handler() {
        return [this](const std::error_code& error, std::shared_ptr<Platform::TcpStream> stream) {
            std::lock_guard lock(mutex);
            ++count;
            last = stream ? std::error_code{} : error;
            changed.notify_all();
        };
    }
    bool WaitFor(int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return count >= n; });
    }
};

TEST(TcpListenerTest, AcceptsBegunBeforeOrAfterCloseAreAnsweredAsCancelledOnce) {
    Answers answers;
    Platform::TcpListener listener;
    listener.Listen("127.0.0.1", 0, 4);
    ASSERT_NE(0, listener.LocalPort());
    listener.AsyncAccept(answers.Handler()); // waiting when the listener closes
    listener.Close();
    ASSERT_TRUE(answers.WaitFor(1));
    EXPECT_EQ(std::errc::operation_canceled, answers.last);
    listener.AsyncAccept(answers.Handler()); // begun after the close
    ASSERT_TRUE(answers.WaitFor(2));
    EXPECT_EQ(std::errc::operation_canceled, answers.last);
    std::lock_guard lock(answers.mutex);
    EXPECT_EQ(2, answers.count);
}

} // namespace
