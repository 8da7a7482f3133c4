// One random operation stream drives each keyed container and a standard model side by side, in every
// allocator kind, comparing counts and contents after every step: the map and the fast dictionary against
// std::unordered_map, the set against std::unordered_set, the list against std::vector. Among the keys are
// feature bitmaps, where the key stored and the key looked up are equal bitmaps in different buffers, and keys
// that all share one hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "native/core/containers/FastDictionary.h"
#include "native/core/containers/NativeHashMap.h"
#include "native/core/containers/NativeHashSet.h"
#include "native/core/containers/NativeList.h"
#include "native/core/containers/tests/ContainerTestSupport.h"
#include "native/core/containers/tests/EcsKeyTypes.h"

namespace framework::Native::core {
namespace {

using testing::ArchetypeFeature;
using testing::KindTest;

constexpr int kSteps = 3000;
// Small enough that keys recur and hits, misses and re-adds all happen often. FeatureKeys spells
// an id in eight bits, so the range must not pass 256, or two ids would get equal bitmaps.
constexpr int kKeyRange = 120;

// A key whose every value hashes alike.
struct OneBucketKey {
    int id;
    bool Equals(const OneBucketKey& other) const { return id == other.id; }
    // A constant still satisfies the rule that equal keys hash alike, but leaves Equals as the
    // only way to tell two keys apart.
    std::int32_t GetHashCode() const { return 11; }
};

// Turns a model key (an int) into the container's key; `probe` asks for a second, equal key where the type has
// one (a bitmap in another buffer).
struct IntKeys {
    // Plain integers have no second form, so the probe flag is ignored. Id is the way back, from a
    // container key to the model's key.
    int operator()(int id, bool) const { return id; }
    static int Id(int key) { return key; }
};
struct OneBucketKeys {
    OneBucketKey operator()(int id, bool) const { return {id}; }
    static int Id(OneBucketKey key) { return key.id; }
};
// Two bitmaps per id with the same bits (from the id's bits spread over three words), allocated apart.
class FeatureKeys {
public:
    explicit FeatureKeys(AllocatorType kind) {
        for (int id = 0; id < kKeyRange; ++id) {
            // Both bitmaps of an id go through the same steps, so they are equal in bits and
            // differ only in their buffer.
            for (NativeBitMap* bits : {&m_stored[id], &m_probe[id]}) {
                *bits = NativeBitMap(3, kind);
                // Bit b of the id becomes bit b * 23: id 5 (bits 0 and 2) sets 0 and 46, plus the
                // fixed 190 below. The highest possible, 7 * 23 = 161, stays clear of 190.
                for (int b = 0; b < 8; ++b) {
                    if (id & (1 << b))
                        bits->Set(b * 23, true);
                }
                bits->Set(190, true); // no all-zero key
            }
        }
    }
    // Keys handed out by operator() refer to these buffers, so this object must outlive any map
    // filled from it. The bitmap test keeps it alive across DriveMap, which disposes its map
    // before returning.
    ~FeatureKeys() {
        for (int id = 0; id < kKeyRange; ++id) {
            m_stored[id].Dispose();
            m_probe[id].Dispose();
        }
    }
    // The id travels in _count, so Id can name a key met during enumeration without decoding its
    // bits.
    ArchetypeFeature operator()(int id, bool probe) const { return {(probe ? m_probe : m_stored)[id], id}; }
    static int Id(const ArchetypeFeature& key) { return key._count; }

private:
    NativeBitMap m_stored[kKeyRange];
    NativeBitMap m_probe[kKeyRange];
};

// The seed is fixed and mt19937's output is set by the standard, so a failing step comes back on
// each run. The function has to return void because the ASSERT macros return from it.
template <class Key, class Keys> void DriveMap(AllocatorType kind, const Keys& keys, std::uint32_t seed) {
    std::mt19937 random(seed);
    // Starting at capacity 1 forces the map to grow several times while entries are live.
    NativeHashMap<Key, int> map(1, kind);
    std::unordered_map<int, int> model;
    for (int step = 0; step < kSteps; ++step) {
        const int id = static_cast<int>(random() % kKeyRange);
        const bool probe = random() % 2 == 0;
        const int value = static_cast<int>(random());
        // Taken before the switch, since the cases change the model and still need to know how
        // things stood before the step.
        const bool present = model.count(id) != 0;
        switch (random() % 9) {
        case 0:
            // With probe set, an insertion may store the second bitmap, so later lookups meet
            // stored keys from either buffer.
            map[keys(id, probe)] = value;
            model[id] = value;
            break;
        case 1:
            if (present) {
                // Add refuses a present key even when it arrives as an equal bitmap in another
                // buffer, and the contents check below shows that the refusal changed nothing.
                EXPECT_THROW(map.Add(keys(id, probe)), std::runtime_error) << step;
            } else {
                map.AddCopy(keys(id, false), value);
                model[id] = value;
            }
            break;
        case 2:
            EXPECT_EQ(map.AddIfNot(keys(id, probe), value), !present) << step;
            // emplace leaves an existing value alone, which is the behaviour expected of AddIfNot.
            model.emplace(id, value);
            break;
        case 3:
        case 4: {
            // Starts at -1 so that a miss is seen to write 0 and not merely leave the variable
            // untouched.
            int removed = -1;
            EXPECT_EQ(map.RemoveWith(keys(id, probe), removed), present) << step;
            // Has to run before the erase below. The present test also keeps model[id] from
            // inserting a missing key into the model.
            EXPECT_EQ(removed, present ? model[id] : 0) << step;
            model.erase(id);
            break;
        }
        case 5:
            EXPECT_EQ(map.Remove(keys(id, probe)), present) << step;
            model.erase(id);
            break;
        case 6: {
            int found = -1;
            EXPECT_EQ(map.TryGetValueCopy(keys(id, probe), found), present) << step;
            EXPECT_EQ(found, present ? model[id] : 0) << step;
            break;
        }
        case 7:
            EXPECT_EQ(map.ContainsKey(keys(id, probe)), present) << step;
            break;
        default:
            // Clearing is kept rare, about one step in 9 * 40 = 360 or some eight times per run,
            // so that the map has time to fill in between.
            if (random() % 40 == 0) {
                map.Clear();
                model.clear();
            }
            break;
        }
        ASSERT_EQ(map.Count(), static_cast<int>(model.size())) << "step " << step;
        // Collects the enumeration. A key visited twice makes emplace report false; without that
        // check the duplicate would vanish, and the comparison with the model, which ignores
        // order, could still pass.
        std::unordered_map<int, int> seen;
        for (const auto kv : map)
            ASSERT_TRUE(seen.emplace(Keys::Id(kv.key()), kv.value()).second) << "step " << step;
        ASSERT_EQ(seen, model) << "step " << step;
    }
    map.Dispose();
}

using HashDifferentialTest = KindTest;

TEST_P(HashDifferentialTest, MapOfIntegersAgreesWithUnorderedMap) {
    DriveMap<int>(Kind(), IntKeys{}, 11);
}

TEST_P(HashDifferentialTest, MapOfFeatureBitmapsAgreesWithUnorderedMap) {
    // Built in the same kind as the map, so keys and entries come from one allocator kind in each
    // row.
    const FeatureKeys keys(Kind());
    DriveMap<ArchetypeFeature>(Kind(), keys, 12);
}

TEST_P(HashDifferentialTest, MapOfKeysInOneBucketAgreesWithUnorderedMap) {
    // Up to 120 live keys collide here, so adds, lookups and removals must all work within one run
    // of colliding entries.
    DriveMap<OneBucketKey>(Kind(), OneBucketKeys{}, 13);
}

TEST_P(HashDifferentialTest, SetAgreesWithUnorderedSet) {
    std::mt19937 random(21);
    NativeHashSet<int> set(1, Kind());
    std::unordered_set<int> model;
    for (int step = 0; step < kSteps; ++step) {
        // Shifts the keys to -40..79, so that negative integers are hashed as well. The cast comes
        // first to keep the subtraction signed.
        const int key = static_cast<int>(random() % kKeyRange) - 40;
        const bool present = model.count(key) != 0;
        switch (random() % 5) {
        case 0:
        case 1:
            EXPECT_EQ(set.Add(key), !present) << step;
            model.insert(key);
            break;
        case 2:
            EXPECT_EQ(set.Remove(key), present) << step;
            model.erase(key);
            break;
        case 3:
            EXPECT_EQ(set.Contains(key), present) << step;
            break;
        default:
            if (random() % 40 == 0) {
                set.Clear();
                model.clear();
            }
            break;
        }
        ASSERT_EQ(set.Count(), static_cast<int>(model.size())) << "step " << step;
        const std::vector<int> elements = testing::ToVector(set);
        ASSERT_EQ(std::unordered_set<int>(elements.begin(), elements.end()), model) << "step " << step;
        // Needed beside the comparison above, because building an unordered_set collapses an
        // element that the enumeration returned twice.
        ASSERT_EQ(elements.size(), model.size()) << "step " << step;
    }
    set.Dispose();
}

// The dictionary by key alone and by key and slot: the slot each add reports is kept beside the model and
// used for half of the reads and removals; a stale pair (a removed key with its old slot) must be refused.
TEST_P(HashDifferentialTest, FastDictionaryAgreesWithUnorderedMap) {
    std::mt19937 random(31);
    Game::structs::FastDictionary<int, int> dictionary(1);
    std::unordered_map<int, int> model;
    std::unordered_map<int, int> slots;     // key -> the slot its add reported
    std::vector<std::pair<int, int>> stale; // removed keys with their old slots
    for (int step = 0; step < kSteps; ++step) {
        const int key = static_cast<int>(random() % kKeyRange);
        const int value = static_cast<int>(random());
        const bool present = model.count(key) != 0;
        switch (random() % 7) {
        case 0:
        case 1: {
            int index = -1;
            bool exsit = false;
            // The call fills index and exsit and returns a reference to the value, so one
            // statement covers both insertion and overwrite.
            dictionary.SetRef(key, index, exsit) = value;
            EXPECT_EQ(exsit, present) << step;
            if (present) {
                // Overwriting must not move an entry: slots held by callers stay usable until the
                // key is removed.
                EXPECT_EQ(index, slots[key]) << step;
            }
            model[key] = value;
            slots[key] = index;
            break;
        }
        case 2: {
            int removed = -1;
            // Half of the removals go by key alone, half by key and slot. For an absent key slot 0
            // is passed, which may hold another key's entry; the call must then refuse and leave
            // that entry in place.
            const bool done = random() % 2 ? dictionary.RemoveSlowWithValue(key, removed)
                                           : dictionary.RemoveWithValue(key, present ? slots[key] : 0, removed);
            EXPECT_EQ(done, present) << step;
            EXPECT_EQ(removed, present ? model[key] : 0) << step;
            // Recorded before the slot is erased below, since the old slot is what makes the pair
            // stale.
            if (present)
                stale.emplace_back(key, slots[key]);
            model.erase(key);
            slots.erase(key);
            break;
        }
        case 3: {
            int found = -1;
            EXPECT_EQ(dictionary.TryGetValueSlow(key, found), present) << step;
            if (present) {
                Game::structs::FastDictionary<int, int>::DictionaryHelper helper;
                ASSERT_TRUE(dictionary.TryGetValueRef(key, slots[key], helper)) << step;
                EXPECT_EQ(helper.value(), model[key]) << step;
                EXPECT_EQ(found, model[key]) << step;
            }
            break;
        }
        case 4:
            if (!stale.empty()) {
                const auto [oldKey, oldSlot] = stale[random() % stale.size()];
                // A removed key may have been added again and landed in its old slot, which makes
                // the pair valid once more, so the expectation is worked out from the current
                // slots. The count test keeps slots[oldKey] from inserting.
                const bool live = slots.count(oldKey) != 0 && slots[oldKey] == oldSlot;
                EXPECT_EQ(dictionary.ContainsKey(oldKey, oldSlot), live) << step;
            }
            break;
        case 5:
            EXPECT_EQ(dictionary.GetExsitKeyIndex(key), present ? slots[key] : -1) << step;
            break;
        default:
            if (random() % 40 == 0) {
                dictionary.Clear();
                model.clear();
                slots.clear();
                // Case 4 now does nothing until a later removal records a new pair.
                stale.clear();
            }
            break;
        }
        ASSERT_EQ(dictionary.Count(), static_cast<int>(model.size())) << "step " << step;
        std::unordered_map<int, int> seen;
        for (const auto& item : dictionary)
            ASSERT_TRUE(seen.emplace(item.key(), item.value()).second) << "step " << step;
        ASSERT_EQ(seen, model) << "step " << step;
    }
}

TEST_P(HashDifferentialTest, ListAgreesWithVector) {
    std::mt19937 random(41);
    NativeList<int> list(1, Kind());
    std::vector<int> model;
    for (int step = 0; step < kSteps; ++step) {
        const int count = static_cast<int>(model.size());
        // Only 50 different values, so duplicates build up and removal by value has several
        // candidates.
        const int value = static_cast<int>(random() % 50);
        switch (random() % 6) {
        case 0:
        case 1:
            list.Add(value);
            model.push_back(value);
            break;
        case 2: {
            // The + 1 allows insertion at the end and keeps the divisor above zero for an empty
            // list.
            const int at = static_cast<int>(random() % static_cast<unsigned>(count + 1));
            // The list takes the value first and the position second, the reverse of
            // NativeArrayFix::InsertAt. With int elements a swapped call still compiles.
            list.InsertAt(value, at);
            model.insert(model.begin() + at, value);
            break;
        }
        case 3:
            if (count > 0) {
                const int at = static_cast<int>(random() % static_cast<unsigned>(count));
                list.RemoveAt(at);
                model.erase(model.begin() + at);
            }
            break;
        case 4: {
            // find stops at the first match, so Remove must take the first equal element too:
            // removing 4 from 4, 9, 4 leaves 9, 4.
            const auto it = std::find(model.begin(), model.end(), value);
            EXPECT_EQ(list.Remove(value), it != model.end()) << step;
            if (it != model.end())
                model.erase(it);
            break;
        }
        default:
            if (random() % 40 == 0) {
                list.Clear();
                model.clear();
            }
            break;
        }
        ASSERT_EQ(list.Count(), static_cast<int>(model.size())) << "step " << step;
        // Unlike the hashed containers, the list is compared in order.
        ASSERT_EQ(testing::ToVector(list), model) << "step " << step;
    }
    list.Dispose();
}

INSTANTIATE_TEST_SUITE_P(Kinds, HashDifferentialTest, ::testing::ValuesIn(testing::kKinds), Vorex::Testing::CaseName{});

} // namespace
} // namespace framework::Native::core
