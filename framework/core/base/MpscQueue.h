// framework/core/base/MpscQueue.h
//
// MpscQueue<T> — an unbounded lock-free queue for many producers and one consumer.
// Enqueue may be called from any thread at any time; it never blocks and keeps each producer's order (and the
// order of Enqueues that one thread saw finish before it started its own).
// TryDequeue and Count-driven draining belong to the single consumer thread.
// Shape: producers push onto a shared stack with one compare-and-swap, writing only their own node (a queue
// that links each node from the previous one makes every producer write a line another producer just wrote).
// The consumer takes the whole stack with one exchange when its own batch runs out and hands the batch out
// oldest first. An item is in the stack, or not, all at once: there is no half-linked item the consumer
// has to wait for or skip.
// No allocation per item: each producing thread carves its nodes out of blocks of kBlockNodes (kept per
// thread, for every queue of the same T); a block counts the nodes not yet finished with and is freed by
// whoever finishes the last, so a burst of items costs one allocation per block and no node is ever reused.
// The count is kept in stripes, one cache line each, which the producing threads share out between them (and
// one the consumer writes alone), so producers do not all write one line twice per item. Count may include
// an Enqueue still in flight, never an item that was taken.
#pragma once
#include <atomic>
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
    }
    MpscQueue(const MpscQueue&) = delete;
    MpscQueue& operator=(const MpscQueue&) = delete;

    // Any thread.
    void Enqueue(T value) {
        Node* node = ThisThreadsBlocks().Take();
        try {
            node->value.emplace(std::move(value));
        } catch (...) {
            Finish(node);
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
        if (!m_batch && !TakeStack())
            return false;
        Node* node = m_batch;
        m_batch = node->link;
        out = std::move(*node->value);
        node->value.reset();
        m_taken.store(m_taken.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        Finish(node);
        return true;
    }

    // Items enqueued and not yet dequeued (may include an Enqueue in flight). The taken total is read first:
    // every stripe only grows, so the result is never below what the queue held at that moment.
    int Count() const {
        const std::int64_t taken = m_taken.load(std::memory_order_acquire);
        std::int64_t added = 0;
        for (const Stripe& stripe : m_added)
            added += stripe.value.load(std::memory_order_acquire);
        return static_cast<int>(added - taken);
    }

private:
    struct Block;
    // One cache line each, so a producer filling the next node never shares a line with the consumer's reads.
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
    static void Finish(Node* node) { Finish(node->block, 1); }
    static void DropAll(Node* node) {
        while (node) {
            Node* link = node->link;
            node->value.reset();
            Finish(node);
            node = link;
        }
    }

    // Consumer side: takes the whole stack (newest on top) and turns its links around, so the batch starts at
    // the oldest. The empty test reads without writing, so an idle consumer's polls leave the producers' line
    // alone.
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

    static constexpr unsigned kStripes = 16;
    struct alignas(64) Stripe {
        std::atomic<std::int64_t> value{0};
    };
    // Threads take stripes in turn on their first Enqueue, so up to kStripes producers each have their own.
    static unsigned ThisThreadsStripe() {
        static std::atomic<unsigned> next{0};
        thread_local const unsigned stripe = next.fetch_add(1, std::memory_order_relaxed) % kStripes;
        return stripe;
    }

    alignas(64) std::atomic<Node*> m_top{nullptr}; // newest item; producers push onto it
    Stripe m_added[kStripes];                      // items added, per producer stripe
    // The consumer's: the oldest item left of the stack it took last.
    alignas(64) Node* m_batch = nullptr;
    std::atomic<std::int64_t> m_taken{0}; // items taken; written by the consumer only
};

} // namespace Vorex::Core
