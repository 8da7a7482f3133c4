// Eight threads encoding and decoding types on their first use at once: model creation, the registration of
// container descriptors, wrapper promotion and custom functions race, and every result must still be exact.
// Run under ThreadSanitizer before changes to the registries' locking.
#include <gtest/gtest.h>

#include <barrier>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/serialization/codec/Deserializer.h"
#include "client/serialization/codec/Serializer.h"
#include "client/serialization/model/TypeModel.h"
#include "platform/testing/FreshProcess.h"

namespace SerializerThreadsTestTypes {

// The defaulted equality compares n and s, which is what lets the test check whole vectors of
// leaves and the pointed-to leaf with one operator.
struct Leaf {
    std::int32_t n = 0;
    std::string s;
    bool operator==(const Leaf&) const = default;
};
// Include-all registration: neither field carries an index, unlike Branch, so the two types take
// both routes of model creation.
KAVO_TYPE(Leaf, "SerializerThreadsTest.Leaf", KAVO_SERIALIZE(true))
KAVO_FIELD(n)
KAVO_FIELD(s)
KAVO_END()

struct Branch {
    std::vector<Leaf> leaves;
    std::unordered_map<std::int32_t, std::string> names;
    std::shared_ptr<Leaf> one;
};
KAVO_TYPE(Branch, "SerializerThreadsTest.Branch", KAVO_SERIALIZE(false))
KAVO_FIELD(leaves, KAVO_MEMBER(0))
KAVO_FIELD(names, KAVO_MEMBER(1))
KAVO_FIELD(one, KAVO_MEMBER(2))
KAVO_END()

} // namespace SerializerThreadsTestTypes

namespace {

using namespace Kavo::Serialization;
using namespace SerializerThreadsTestTypes;

// Sizes the barrier, the failure slots and the thread loop alike; a barrier expecting more
// arrivals than there are threads would block forever.
constexpr int kThreads = 8;
constexpr int kRounds = 40;

TEST(SerializerThreads, FirstUsesFromEightThreadsGiveExactResults) {
    // Clears what earlier tests in the same binary cached, otherwise round 0 would not be a first
    // use.
    Vorex::Testing::FreshProcess();
    std::barrier start(kThreads);
    // One slot per thread, sized before any thread starts, so the writes need no lock.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while earlier threads are still
        // running.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                Branch branch;
                // The second string grows with the round, from empty in round 0 to 39 characters
                // in the last.
                branch.leaves = {Leaf{t, "leaf"}, Leaf{round, std::string(static_cast<std::size_t>(round), 'x')}};
                branch.names = {{t, "thread"}};
                branch.one = std::make_shared<Leaf>(Leaf{-round, "one"});
                const CompressOption option = round % 2 ? CompressOption::Zlib : CompressOption::NoCompression;
                const auto back = Deserializer::Deserialize<Branch>(Serializer::Serialize(branch, option), option);
                const auto list = Deserializer::DeserializeList<Leaf>(Serializer::Serialize(branch.leaves));
                // Shared pointers compare by address, so the decoded leaf is tested for null and
                // then compared by value.
                if (back.leaves != branch.leaves || back.names != branch.names || !back.one ||
                    !(*back.one == *branch.one) || list != branch.leaves) {
                    failures[static_cast<std::size_t>(t)] = "round " + std::to_string(round);
                    return;
                }
            }
        });
    }
    // Joining comes first: the threads write to failures and use the barrier by reference.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[static_cast<std::size_t>(t)], "") << "thread " << t;
    Vorex::Testing::FreshProcess();
}

} // namespace
