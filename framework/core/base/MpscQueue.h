// framework/core/base/MpscQueue.h
//
// MpscQueue<T> — an unbounded lock-free queue for many producers and one consumer.
// Enqueue may be called from any thread at any time; it never blocks or sleeps, and keeps each producer's order
// (and the order of Enqueues that one thread saw finish before it started its own). TryDequeue and Drain belong
// to the single consumer thread.
// Shape: producers push onto a shared stack with one compare-and-swap, writing only their own node, so a producer
// preempted anywhere in Enqueue holds up nobody (a lock would make every other producer, and the consumer's
// swap, wait for it). An item is in the stack, or not, all at once: once Enqueue has returned the consumer sees
// the item, and there is no half-linked item it has to wait for or skip. The consumer takes the whole stack with
// one exchange when its batch runs out and turns the links around, so the batch is handed out oldest first.
// No allocation per item: each producing thread carves its nodes out of blocks of kBlockNodes (kept per thread,
// for every queue of the same T); a block counts the nodes not yet finished with and is freed by whoever finishes
// the last. The consumer finishes a run of nodes of one block with one count update, so a burst of items costs
// about one allocation and one shared update per block.
// Count may include an Enqueue still in flight, never an item that was taken.
// Drain runs every item available (items enqueued while it runs included), a stack at a time, each item moved
// out once and run where it lies, with less work per item than a TryDequeue loop.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace Vorex::Core {

template <class T> class MpscQueue {
public:
    MpscQueue() = default;
    ~MpscQueue() {
        DropAll(m_batch);
        DropAll(m_top.load(std::memory_order_acquire));
        FlushFinished();
    }
    MpscQueue(const MpscQueue&) = delete;
    MpscQueue& operator=(const MpscQueue&) = delete;

    // Any thread. Takes what a T is made of (a T, or what converts to one), so the value moves once, into place.
    template <class U = T> void Enqueue(U&& value) {
        Node* node = ThisThreadsBlocks().Take();
        try {
            node->value.emplace(std::forward<U>(value));
        } catch (...) {
            Finish(node->block, 1);
            throw;
        }
        // Counted before it is pushed, so the consumer never takes an item the count does not hold yet.
        m_added[ThisThreadsStripe()].value.fetch_add(1, std::memory_order_relaxed);
        Node* top = m_top.load(std::memory_order_relaxed);
        do
            node->link = top;
        while (!m_top.compare_exchange_weak(top, node, std::memory_order_release, std::memory_order_relaxed));
    }

    // Consumer thread only. False when no item is available.
    bool TryDequeue(T& out) {
        if (!m_batch && (m_running > 0 || !TakeStack()))
            return false;
        Node* node = Unlink();
        out = std::move(*node->value);
        node->value.reset(); // a taken item is not kept alive by its node
        Finished(node);
        return true;
    }

    // Consumer thread only. Runs `run(item)` on every item available, in order, until none is left (items that
    // runs enqueue are run too); returns how many ran. Each item runs where it lies in its node and is destroyed
    // right after (also when `run` throws: the exception leaves with that item's node released). A drain or
    // TryDequeue inside `run` goes on with the rest of the batch but takes no new stack while an item runs (the
    // outer drain takes it), so the items of one stack run before those of the next.
    template <class Run> std::size_t Drain(Run&& run) {
        std::size_t ran = 0;
        while (m_batch || (m_running == 0 && TakeStack())) {
            struct Release {
                MpscQueue& queue;
                Node* node;
                ~Release() {
                    node->value.reset(); // a taken item is not kept alive by its node
                    queue.Finished(node);
                    --queue.m_running;
                }
            } release{*this, Unlink()};
            ++m_running;
            ++ran;
            run(*release.node->value);
        }
        return ran;
    }

    // Items enqueued and not yet taken (any thread; a snapshot). The taken total is read first: both totals only
    // grow, so the result is never below what the queue held at that moment.
    int Count() const {
        const std::int64_t taken = m_taken.load(std::memory_order_acquire);
        std::int64_t added = 0;
        for (const Stripe& stripe : m_added)
            added += stripe.value.load(std::memory_order_acquire);
        return static_cast<int>(added - taken);
    }

private:
    struct Block;
    // One cache line at least, so a producer filling its next node never writes the line the consumer reads.
    struct alignas(64) Node {
        // In the stack: the item pushed before it (written before the push publishes the node). In the
        // consumer's batch: the item pushed after it.
        Node* link = nullptr;
        Block* block = nullptr; // the block it was carved from
        std::optional<T> value;
    };
    static constexpr int kBlockNodes = 64;
    struct Block {
        std::atomic<int> unfinished{kBlockNodes}; // nodes not yet finished with, taken or not
        Node nodes[kBlockNodes];
    };

    // The block a thread is carving nodes from. A thread holds a share of it only while some of its nodes are not
    // handed out yet: that rest is given up when the block is used up, or when the thread ends. Plain data, so it
    // stays usable from the thread's other exit-time destructors; a node taken after the thread's end comes from a
    // block whose rest is given up at once.
    struct ThreadBlocks {
        Block* block = nullptr;
        int taken = 0;
        bool ended = false;
        Node* Take() {
            if (!block) {
                // `new Block`, not `new Block()`: its nodes are built member by member without zeroing the whole
                // block first.
                block = new Block;
                taken = 0;
            }
            Node* node = &block->nodes[taken++];
            node->block = block;
            if (taken == kBlockNodes || ended)
                GiveUp();
            return node;
        }
        // After the last node is handed out the block may be freed by whoever finishes that node, so the thread
        // lets go of it without touching it.
        void GiveUp() {
            if (block && taken < kBlockNodes)
                Finish(block, kBlockNodes - taken);
            block = nullptr;
        }
    };
    struct ThreadEnd {
        ThreadBlocks& blocks;
        ~ThreadEnd() {
            blocks.GiveUp();
            blocks.ended = true;
        }
    };
    static ThreadBlocks& ThisThreadsBlocks() {
        thread_local ThreadBlocks blocks;
        thread_local ThreadEnd end{blocks};
        return blocks;
    }

    // Whoever finishes a block's last node frees it; acq_rel so every use of its nodes comes before the free.
    static void Finish(Block* block, int nodes) {
        if (block->unfinished.fetch_sub(nodes, std::memory_order_acq_rel) == nodes)
            delete block;
    }

    // Consumer side: a finished node is counted against its block in a run with the nodes before it of the same
    // block, and the run is settled when a node of another block comes (or the queue goes).
    void Finished(Node* node) {
        if (node->block != m_finishedBlock) {
            FlushFinished();
            m_finishedBlock = node->block;
        }
        ++m_finishedNodes;
    }
    void FlushFinished() {
        if (m_finishedNodes > 0)
            Finish(m_finishedBlock, m_finishedNodes);
        m_finishedBlock = nullptr;
        m_finishedNodes = 0;
    }
    void DropAll(Node* node) {
        while (node) {
            Node* link = node->link;
            node->value.reset();
            Finished(node);
            node = link;
        }
    }

    // Consumer side: the oldest node of the batch, taken off it and counted as taken before its item is handed
    // out, so Count never includes it.
    Node* Unlink() {
        Node* node = m_batch;
        m_batch = node->link;
        m_taken.store(m_taken.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        return node;
    }

    // Takes the whole stack (newest on top) and turns its links around, so the batch starts at the oldest. The
    // empty test reads without writing, so an idle consumer's polls leave the producers' line alone.
    bool TakeStack() {
        if (!m_top.load(std::memory_order_relaxed))
            return false;
        Node* oldestFirst = nullptr;
        for (Node* node = m_top.exchange(nullptr, std::memory_order_acquire); node;) {
            Node* below = node->link;
            node->link = oldestFirst;
            oldestFirst = node;
            node = below;
        }
        m_batch = oldestFirst;
        return true;
    }

    // A cache line is 64 bytes on the targets (x86-64, ARMv8).
    static constexpr std::size_t kLine = 64;
    // The added count is kept in stripes of a line each, which the producing threads share out between them: a
    // counter on the stack top's line would make every push fight for that line twice.
    static constexpr unsigned kStripes = 16;
    struct alignas(kLine) Stripe {
        std::atomic<std::int64_t> value{0};
    };
    // Threads take stripes in turn on their first Enqueue, so up to kStripes producers each have their own.
    static unsigned ThisThreadsStripe() {
        static std::atomic<unsigned> next{0};
        thread_local const unsigned stripe = next.fetch_add(1, std::memory_order_relaxed) % kStripes;
        return stripe;
    }

    alignas(kLine) std::atomic<Node*> m_top{nullptr}; // newest item; producers push onto it
    Stripe m_added[kStripes];                         // items counted in, per producer stripe
    // The consumer's alone: the oldest item left of the stack it took last, and what it has finished with.
    alignas(kLine) Node* m_batch = nullptr;
    int m_running = 0; // items running in Drain (nested drains count too)
    Block* m_finishedBlock = nullptr;
    int m_finishedNodes = 0;
    std::atomic<std::int64_t> m_taken{0}; // items taken; written by the consumer only
    alignas(kLine) char m_end = 0;        // keeps what follows the queue off the consumer's line
};

} // namespace Vorex::Core
