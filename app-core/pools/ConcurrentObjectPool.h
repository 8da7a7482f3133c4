// app-core/pools/ConcurrentObjectPool.h
//
// ConcurrentObjectPool<T> — a pool for use from several threads: the free objects sit on a lock-free
// last-in first-out stack; Get makes a T with its default constructor when the stack is empty.
// - Release ignores an empty pointer, runs the release callback and stores the object. There is no
//   double-release check and no count: releasing one object twice stores it twice.
// Threads: Get and Release from any thread; the callbacks run on the calling thread. The stack's nodes are kept
// for the pool's lifetime and recycled, and its head carries a change counter, so a node reused between a
// thread's read and its exchange is never mistaken for the one it read.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "app-core/pools/ObjectPool.h"

namespace OrbCore {

namespace detail {

// A Treiber stack of nodes that live as long as the stack; `Take` and `Put` move nodes between stacks.
template <class Node> class TaggedStack {
public:
    void Put(Node* node) {
        Head seen = _head.load(std::memory_order_relaxed);
        Head next;
        do {
            node->next.store(seen.node, std::memory_order_relaxed);
            next = {node, seen.tag + 1};
        } while (!_head.compare_exchange_weak(seen, next, std::memory_order_release, std::memory_order_relaxed));
    }
    Node* Take() {
        Head seen = _head.load(std::memory_order_acquire);
        while (seen.node != nullptr) {
            const Head next{seen.node->next.load(std::memory_order_relaxed), seen.tag + 1};
            if (_head.compare_exchange_weak(seen, next, std::memory_order_acquire, std::memory_order_acquire))
                return seen.node;
        }
        return nullptr;
    }

private:
    struct Head {
        Node* node = nullptr;
        uintptr_t tag = 0;
    };
    std::atomic<Head> _head{Head{}};
};

} // namespace detail

template <class T> class ConcurrentObjectPool {
public:
    ConcurrentObjectPool(Action<T> actionOnGet, Action<T> actionOnRelease)
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}
    ConcurrentObjectPool(const ConcurrentObjectPool&) = delete;
    ConcurrentObjectPool& operator=(const ConcurrentObjectPool&) = delete;

    std::shared_ptr<T> Get() {
        std::shared_ptr<T> element;
        if (Node* node = m_pool.Take()) {
            element = std::move(node->value);
            m_spare.Put(node);
        } else {
            element = std::make_shared<T>();
        }
        if (m_ActionOnGet)
            m_ActionOnGet(*element);
        return element;
    }

    void Release(std::shared_ptr<T> element) {
        if (!element)
            return;
        if (m_ActionOnRelease)
            m_ActionOnRelease(*element);
        Node* node = m_spare.Take();
        if (node == nullptr)
            node = MakeNode();
        node->value = std::move(element);
        m_pool.Put(node);
    }

private:
    struct Node {
        std::atomic<Node*> next{nullptr};
        std::shared_ptr<T> value;
    };

    // Nodes are made only when no spare one exists, so the lock here is off the steady path.
    Node* MakeNode() {
        std::lock_guard<std::mutex> guard(m_nodesLock);
        m_nodes.push_back(std::make_unique<Node>());
        return m_nodes.back().get();
    }

    detail::TaggedStack<Node> m_pool;
    detail::TaggedStack<Node> m_spare;
    Action<T> m_ActionOnGet;
    Action<T> m_ActionOnRelease;
    std::mutex m_nodesLock;
    std::vector<std::unique_ptr<Node>> m_nodes; // every node made, written under m_nodesLock
};

} // namespace OrbCore
