// The process-wide allowance of syncs at once: room is taken up to the limit, a waiter is woken through its
// eventfd when room comes back and it is the oldest waiting, a younger one cannot take room an older one waits
// for, and a waiter that withdraws hands its turn on.
#include "platform/natives/httpdownloader/SyncBudget.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

using namespace VorexHttpDl;

namespace {

struct Fd {
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~Fd() { ::close(fd); }
    // Readable now; drains it.
    bool Woken() {
        pollfd p{fd, POLLIN, 0};
        bool woken = ::poll(&p, 1, 0) == 1;
        eventfd_t ignored = 0;
        ::eventfd_read(fd, &ignored);
        return woken;
    }
};

TEST(SyncBudget, RoomGoesToTheOldestWaiterAndWithdrawingHandsItOn) {
    SyncBudget budget(4);
    Fd a, b, c;
    EXPECT_EQ(budget.Take(3, 1, a.fd), 3u);
    EXPECT_EQ(budget.Take(5, 2, b.fd), 1u); // partial: b waits for the rest
    EXPECT_EQ(budget.Take(2, 3, c.fd), 0u);
    EXPECT_EQ(budget.Peak(), 4u);
    EXPECT_FALSE(b.Woken());
    EXPECT_FALSE(c.Woken());

    budget.Give(2);
    EXPECT_TRUE(b.Woken());
    EXPECT_FALSE(c.Woken());
    EXPECT_EQ(budget.Take(2, 3, c.fd), 0u); // b is older and waits
    EXPECT_EQ(budget.Take(1, 2, b.fd), 1u); // b wants less now: it takes it and waits no more, c is woken
    EXPECT_TRUE(c.Woken());
    EXPECT_EQ(budget.Take(2, 3, c.fd), 1u);

    budget.Give(2);
    EXPECT_TRUE(c.Woken());
    budget.Withdraw(c.fd);
    EXPECT_EQ(budget.Take(4, 9, a.fd), 2u);
    EXPECT_EQ(budget.Peak(), 4u);
}

TEST(SyncBudget, AWithdrawnWaiterPassesItsTurnToTheNext) {
    SyncBudget budget(1);
    Fd a, b, c;
    EXPECT_EQ(budget.Take(1, 1, a.fd), 1u);
    EXPECT_EQ(budget.Take(1, 2, b.fd), 0u);
    EXPECT_EQ(budget.Take(1, 3, c.fd), 0u);
    budget.Give(1);
    EXPECT_TRUE(b.Woken());
    budget.Withdraw(b.fd); // gone without taking it: the room is c's
    EXPECT_TRUE(c.Woken());
    EXPECT_EQ(budget.Take(1, 3, c.fd), 1u);
    EXPECT_EQ(budget.Take(1, 4, a.fd), 0u);
}

} // namespace
