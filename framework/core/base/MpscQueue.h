// framework/core/base/MpscQueue.h
//
// MpscQueue<T> — an unbounded lock-free queue for many producers and one consumer.
// Enqueue may be called from any thread at any time; it never blocks and keeps each producer's order.
// TryDequeue and Count-driven draining belong to the single consumer thread.
// NOTE: right after a producer's Enqueue starts, the consumer may briefly see the queue as empty
// (the link is published after the swap); the item is then taken on the next drain.
#pragma once
#include <atomic>
#include <optional>
#include <utility>

namespace Vorex::Core {

template <class T> class MpscQueue {
public:
    MpscQueue() {
        auto* stub = new Node();
        m_head.store(stub, std::memory_order_relaxed);
        m_tail = stub;
    }
    ~MpscQueue() {
        Node* node = m_tail;
        while (node) {
            Node* next = node->next.load(std::memory_order_relaxed);
            delete node;
            node = next;
        }
    }
    MpscQueue(const MpscQueue&) = delete;
    MpscQueue& operator=(const MpscQueue&) = delete;

    // Any thread.
    void Enqueue(T value) {
        auto* node = new Node();
        node->value.emplace(std::move(value));
        Node* prev = m_head.exchange(node, std::memory_order_acq_rel);
        prev->next.store(node, std::memory_order_release); // hand-off point to the consumer
        m_count.fetch_add(1, std::memory_order_release);
    }

    // Consumer thread only. False when no linked item is available.
    bool TryDequeue(T& out) {
        Node* tail = m_tail;
        Node* next = tail->next.load(std::memory_order_acquire);
        if (!next)
            return false;
        out = std::move(*next->value);
        next->value.reset();
        m_tail = next;
        delete tail;
        m_count.fetch_sub(1, std::memory_order_relaxed);
        return true;
    }

    // Items enqueued and not yet dequeued (may lag an Enqueue in flight).
    int Count() const { return m_count.load(std::memory_order_acquire); }

private:
    struct Node {
        std::atomic<Node*> next{nullptr};
        std::optional<T> value;
    };
    std::atomic<Node*> m_head; // last node; producers swap it
    Node* m_tail;              // consumer's stub node
    std::atomic<int> m_count{0};
};

} // namespace Vorex::Core
