// The linked list: the add-before and add-after cases, removal at the ends, node handles that empty on removal
// and Clear and come back when their slot is reused, growth that moves no node, and the text forms.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "native/core/containers/ContainerExceptions.h"
#include "native/core/containers/NativeLinkedList.h"
#include "native/core/containers/tests/ContainerTestSupport.h"

namespace framework::Native::core {
namespace {

using testing::ManagerTest;
using LinkedList = NativeLinkedList<int>;
using Node = LinkedList::LinkedNode;

std::vector<int> Forward(const LinkedList& list) {
    std::vector<int> values;
    for (const int v : list)
        values.push_back(v);
    return values;
}

// The values from the tail back to the head, so that the prev links are checked too.
std::vector<int> Backward(const LinkedList& list) {
    std::vector<int> values;
    for (Node n = list.TailNode(); !n.IsEmpty(); n = n.prevNode())
        values.insert(values.begin(), n.GetValue());
    return values;
}

class NativeLinkedListTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        list = LinkedList(8, AllocatorType::Persistent);
    }
    void TearDown() override {
        list.Dispose();
        ManagerTest::TearDown();
    }
    // [a, b] with a = 1, b = 2.
    void MakeAB() {
        a = list.AddLast(1);
        b = list.AddLast(2);
    }
    void ExpectOrder(const std::vector<int>& values) {
        EXPECT_EQ(Forward(list), values);
        EXPECT_EQ(Backward(list), values);
        EXPECT_EQ(list.Count(), static_cast<int>(values.size()));
    }
    LinkedList list;
    Node a, b;
};

TEST_F(NativeLinkedListTest, TheOnlyNodeIsHeadAndTail) {
    const Node n = list.AddFirst(5);
    EXPECT_EQ(list.HeadNode(), n);
    EXPECT_EQ(list.TailNode(), n);
    EXPECT_TRUE(n.prevNode().IsEmpty());
    EXPECT_TRUE(n.nextNode().IsEmpty());
}

TEST_F(NativeLinkedListTest, AddBeforeAndAfter) {
    struct Case {
        const char* name;
        void (*add)(LinkedList&, Node a, Node b);
        std::vector<int> order;
    };
    const Case cases[] = {
        {"AddFirst", [](LinkedList& l, Node, Node) { l.AddFirst(9); }, {9, 1, 2}},
        {"AddLast after a", [](LinkedList& l, Node a, Node) { l.AddLast(9, a); }, {1, 9, 2}},
        {"AddFirst before b", [](LinkedList& l, Node, Node b) { l.AddFirst(9, b); }, {1, 9, 2}},
        {"AddLast after b", [](LinkedList& l, Node, Node b) { l.AddLast(9, b); }, {1, 2, 9}},
        {"AddFirst before a", [](LinkedList& l, Node a, Node) { l.AddFirst(9, a); }, {9, 1, 2}},
        {"AddLast", [](LinkedList& l, Node, Node) { l.AddLast(9); }, {1, 2, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        MakeAB();
        c.add(list, a, b);
        ExpectOrder(c.order);
        EXPECT_EQ(list.HeadNode().GetValue(), c.order.front());
        EXPECT_EQ(list.TailNode().GetValue(), c.order.back());
    }
}

TEST_F(NativeLinkedListTest, AnEmptyTargetIsRefused) {
    MakeAB();
    list.RemoveNode(b);
    try {
        list.AddLast(9, b);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), LinkedList::kTargetEmpty);
    }
    EXPECT_THROW(list.AddFirstRef(Node::Empy), std::runtime_error);
    ExpectOrder({1});
}

TEST_F(NativeLinkedListTest, RemovingTheEnds) {
    MakeAB();
    const Node c = list.AddLast(3);
    list.RemoveNode(a);
    EXPECT_EQ(list.HeadNode(), b);
    EXPECT_TRUE(b.prevNode().IsEmpty());
    list.RemoveNode(c);
    EXPECT_EQ(list.TailNode(), b);
    ExpectOrder({2});
    list.RemoveNode(Node::Empy); // nothing
    ExpectOrder({2});
}

TEST_F(NativeLinkedListTest, RemoveByValueTakesTheFirstOnly) {
    list.AddLast(1);
    list.AddLast(2);
    list.AddLast(1);
    list.Remove(1);
    ExpectOrder({2, 1});
    list.Remove(7);
    ExpectOrder({2, 1});
    EXPECT_TRUE(list.Find(7).IsEmpty());
    EXPECT_EQ(list.Find(1).GetValue(), 1);
}

TEST_F(NativeLinkedListTest, NodeHandlesEmptyAndComeBackWithTheirSlot) {
    MakeAB();
    list.RemoveNode(a);
    EXPECT_TRUE(a.IsEmpty());
    try {
        a.GetValue();
        FAIL() << "read a removed node";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), LinkedList::kLinkedNode);
    }
    // The add reuses a's slot and stamps it with the current version: the old handle is live again.
    const Node y = list.AddLast(7);
    EXPECT_EQ(y, a);
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_EQ(a.GetValue(), 7);

    list.Clear();
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_TRUE(y.IsEmpty());
    EXPECT_TRUE(list.HeadNode().IsEmpty());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 8);
}

TEST_F(NativeLinkedListTest, GrowthMovesNoNode) {
    LinkedList small(2, AllocatorType::System);
    const Node first = small.AddLast(1);
    int& value = first.GetValue();
    small.AddLast(2);
    small.AddLast(3);
    EXPECT_EQ(small.Capacity(), 4);
    EXPECT_EQ(&first.GetValue(), &value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(Forward(small), (std::vector<int>{1, 2, 3}));
    small.Dispose();
    try {
        LinkedList(0, AllocatorType::System);
        ADD_FAILURE() << "accepted";
    } catch (const NativeArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), detail::kMustBePositive);
    }
}

TEST_F(NativeLinkedListTest, TextForms) {
    EXPECT_EQ(list.ToString(), "Empty");
    MakeAB();
    EXPECT_EQ(list.ToString(), "[1]->[2]->Null");
    LinkedList copy = list;
    copy.Dispose();
    EXPECT_EQ(list.ToString(), "Null");
}

} // namespace
} // namespace framework::Native::core
