/*
 * Fixes the order and number of notifications that ObservableList sends for each change. A
 * Recorder hooks into five events of the list and logs every call as text, so a test makes a
 * change, takes the log and compares it. A successful change reports its own event first and
 * onChanged last; a change without effect or with a refused index reports nothing.
 */
#include "framework/core/collections/ObservableList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Vorex::Core::Collections;

namespace {

// Records every notification of a list as one text per call, in call order.
class Recorder {
public:
    explicit Recorder(ObservableList<std::string>& list) {
        // The handlers capture this, so a Recorder must stay where it was built for as long as the
        // list can notify. The tests declare it after the list and change nothing once it is gone.
        list.onChanged.Add([this] { calls.push_back("changed"); });
        list.onCleared.Add([this] { calls.push_back("cleared"); });
        list.onAdded.Add([this](const std::string& s) { calls.push_back("added " + s); });
        list.onRemoved.Add([this](const std::string& s) { calls.push_back("removed " + s); });
        list.onReplaced.Add(
            [this](int i, const std::string& s) { calls.push_back("replaced " + std::to_string(i) + s); });
    }
    // Empties the log as it returns it, so each comparison sees only the calls since the last one.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

} // namespace

TEST(ObservableListTest, EachChangeNotifiesItsEventThenChanged) {
    ObservableList<std::string> list;
    Recorder r(list);

    list.Add("a");
    EXPECT_EQ(r.Take(), (Calls{"added a", "changed"}));
    list.Insert(0, "b");
    EXPECT_EQ(r.Take(), (Calls{"added b", "changed"}));
    // An index equal to Count() appends.
    list.Insert(2, "c");
    EXPECT_EQ(r.Take(), (Calls{"added c", "changed"}));
    EXPECT_EQ((std::vector<std::string>(list.begin(), list.end())), (std::vector<std::string>{"b", "a", "c"}));

    list.Set(1, "x");
    EXPECT_EQ(r.Take(), (Calls{"replaced 1x", "changed"}));
    EXPECT_TRUE(list.Remove("x"));
    EXPECT_EQ(r.Take(), (Calls{"removed x", "changed"}));
    list.RemoveAt(0);
    EXPECT_EQ(r.Take(), (Calls{"removed b", "changed"}));
    list.Clear();
    EXPECT_EQ(r.Take(), (Calls{"cleared", "changed"}));
    EXPECT_EQ(list.Count(), 0);
}

TEST(ObservableListTest, ChangesThatChangeNothingNotifyNobody) {
    ObservableList<std::string> list;
    list.Add("a");
    Recorder r(list);

    // Setting an equal value counts as no change.
    list.Set(0, "a");
    EXPECT_FALSE(list.Remove("zz"));
    list.RemoveAt(1); // equal to Count()
    list.RemoveAt(7);
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    // Throws away the two calls of the first Clear, which did remove a; the second finds an empty
    // list and must stay silent.
    r.Take();
    list.Clear();
    EXPECT_TRUE(r.calls.empty());
}

TEST(ObservableListTest, BadIndexesFailBeforeAnyChangeOrNotification) {
    ObservableList<std::string> list;
    list.Add("a");
    Recorder r(list);
    // A negative index throws, while RemoveAt ignores one at or past the end.
    EXPECT_THROW(list.RemoveAt(-1), ArgumentOutOfRangeException);
    EXPECT_THROW(list.Set(1, "b"), ArgumentOutOfRangeException);
    EXPECT_THROW(list.Insert(2, "b"), ArgumentOutOfRangeException);
    EXPECT_THROW(list.Insert(-1, "b"), ArgumentOutOfRangeException);
    EXPECT_THROW((void)list[1], ArgumentOutOfRangeException);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(list.Count(), 1);
}

TEST(ObservableListTest, HandlersRunInOrderAndAThrowingOneStopsTheRest) {
    ObservableList<int> list;
    std::vector<std::string> calls;
    // Kept in a variable because Remove below must be given the same handler that was added.
    Vorex::Core::ActionOf<const int&> first([&](const int& v) { calls.push_back("first" + std::to_string(v)); });
    list.onAdded.Add(first);
    list.onAdded.Add([&](const int& v) {
        calls.push_back("second" + std::to_string(v));
        if (v == 2)
            throw std::runtime_error("handler failed");
    });
    list.onChanged.Add([&] { calls.push_back("changed"); });

    list.Add(1);
    // The exception leaves Add after the element is stored and before onChanged runs, so the log
    // has no second "changed".
    EXPECT_THROW(list.Add(2), std::runtime_error);
    EXPECT_EQ(list.Count(), 2); // the change stands
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "second1", "changed", "first2", "second2"}));

    calls.clear();
    list.onAdded.Remove(first);
    list.onAdded.Remove(first); // absent: nothing
    list.Add(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"second3", "changed"}));
}

TEST(ObservableListTest, ReadsForwardToTheListAndTheInterfaceEventIsNotImplemented) {
    ObservableList<int> list;
    for (int v : {5, 6, 7})
        list.Add(v);
    EXPECT_EQ(list[2], 7);
    EXPECT_EQ(list.IndexOf(6), 1);
    EXPECT_EQ(list.IndexOf(9), -1);
    EXPECT_TRUE(list.Contains(5));
    EXPECT_FALSE(list.IsReadOnly());
    std::vector<int> out(4, 0);
    list.CopyTo(out, 1);
    EXPECT_EQ(out, (std::vector<int>{0, 5, 6, 7}));
    // Three elements from index 2 need five places and the array has four.
    EXPECT_THROW(list.CopyTo(out, 2), ArgumentException);

    // Through the interface both calls are refused; the list's own onReplaced is a separate event
    // that does notify.
    IObservableList<int>& asInterface = list;
    IObservableList<int>::ReplacedHandler handler([](const int&, const int&) {});
    EXPECT_THROW(asInterface.AddOnReplaced(handler), NotImplementedException);
    EXPECT_THROW(asInterface.RemoveOnReplaced(handler), NotImplementedException);
}
