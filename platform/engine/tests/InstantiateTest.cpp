/*
 * Copies objects with Instantiate and checks what the copy takes over, what it leaves out and when
 * its callbacks run. The copy is built whole first, with its children, component values and
 * remapped references; Awake follows only then, and only if the copy is active. The small
 * behaviours here keep what they saw in Awake in public fields, which the tests read later. Each
 * test also checks the copy against the original, which must stay as it was.
 */
#include <gtest/gtest.h>

#include "platform/engine/tests/EngineTestSupport.h"
#include "platform/log/Log.h"

using namespace Platform;
using namespace Platform::Testing;

using Instantiate = EngineTest;

namespace {

class Health : public Behaviour {
public:
    int hitPoints = 10;
    // Copied along with the other fields, so a copy counts on from its original's number and not
    // from zero.
    int awakes = 0;
    std::string childNameSeenInAwake;
    void Awake() override {
        ++awakes;
        // The whole copy exists before any Awake runs.
        auto child = GetTransform()->ChildCount() > 0 ? GetTransform()->GetChild(0)->GetSceneObject() : nullptr;
        childNameSeenInAwake = child ? child->GetName() : "";
    }
};

// Holds a unique resource, so it cannot be copied.
class Uncopyable : public Component {
public:
    // A unique_ptr member deletes the implicit copy constructor. Instantiate leaves such a
    // component out of the copy and logs one warning, while the rest is copied as usual.
    std::unique_ptr<int> handle = std::make_unique<int>(1);
};

} // namespace

TEST_F(Instantiate, CopiesComponentsChildrenAndStateThenAwakes) {
    auto templ = SceneObject::Create("Enemy");
    templ->SetActive(false); // a template: nothing runs on it
    templ->SetTag("Foe");
    templ->SetLayer(5);
    templ->GetTransform()->SetLocalPosition({1, 2, 3});
    auto health = templ->AddComponent<Health>();
    health->hitPoints = 42;
    health->SetEnabled(false);
    auto weapon = SceneObject::Create("Weapon");
    // Parented under the inactive template before the recorder is added. The other way round, the
    // recorder would awake inside AddComponent and the journal would not be empty below.
    weapon->GetTransform()->SetParent(templ->GetTransform());
    weapon->GetTransform()->SetLocalPosition({0, 1, 0});
    Journal journal;
    weapon->AddComponent<Recorder>(&journal, "w");
    templ->AddComponent<Uncopyable>();

    LogCapture log;
    auto copy = Object::Instantiate(templ);
    EXPECT_EQ(copy->GetName(), "Enemy(Clone)");
    EXPECT_FALSE(copy->ActiveSelf()) << "a copy of an inactive template is inactive";
    EXPECT_EQ(copy->GetTag(), "Foe");
    EXPECT_EQ(copy->GetLayer(), 5);
    EXPECT_EQ(copy->GetTransform()->GetLocalPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(copy->GetComponent<Uncopyable>(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

    auto copiedHealth = copy->GetComponent<Health>();
    ASSERT_NE(copiedHealth, nullptr);
    EXPECT_NE(copiedHealth, health);
    EXPECT_NE(copiedHealth->GetInstanceID(), health->GetInstanceID());
    EXPECT_EQ(copiedHealth->hitPoints, 42);
    EXPECT_FALSE(copiedHealth->IsEnabled());
    EXPECT_EQ(copiedHealth->GetSceneObject(), copy);

    ASSERT_EQ(copy->GetTransform()->ChildCount(), 1);
    auto copiedWeapon = copy->GetTransform()->GetChild(0)->GetSceneObject();
    EXPECT_EQ(copiedWeapon->GetName(), "Weapon") << "only the root gets the (Clone) suffix";
    // The weapon's local offset survives under the copied root: (1, 2, 3) + (0, 1, 0) = (1, 3, 3).
    EXPECT_EQ(copiedWeapon->GetTransform()->GetPosition(), (Vector3{1, 3, 3}));
    EXPECT_TRUE(journal.empty());

    // The first activation runs the Awake calls that were held back, for the whole branch. Health
    // awakes although it is disabled, and can already see its copied child.
    copy->SetActive(true);
    EXPECT_EQ(copiedHealth->awakes, 1);
    EXPECT_EQ(copiedHealth->childNameSeenInAwake, "Weapon");
    EXPECT_EQ(journal, (Journal{"w.Awake", "w.OnEnable"}));
    EXPECT_EQ(health->awakes, 0) << "the template was not touched";
}

TEST_F(Instantiate, UnderAParentAndFromAComponent) {
    auto holder = SceneObject::Create("Holder");
    holder->GetTransform()->SetLocalPosition({100, 0, 0});
    auto templ = SceneObject::Create("Item");
    templ->AddComponent<Health>();
    // An object may hold two components of the same type; the value 7 tells the second from the
    // first when one of them is copied below.
    auto second = templ->AddComponent<Health>();
    second->hitPoints = 7;

    auto copy = Object::Instantiate(templ, holder->GetTransform());
    EXPECT_EQ(copy->GetTransform()->GetParent(), holder->GetTransform());
    // The copy's local position stays zero under its new parent, so its world position is the
    // holder's.
    EXPECT_EQ(copy->GetTransform()->GetPosition(), (Vector3{100, 0, 0}));
    // The template is active, so its Health awoke when it was added and counted 1. The copy takes
    // over that 1 and its own Awake makes it 2.
    EXPECT_EQ(copy->GetComponent<Health>()->awakes, 2) << "the copied count plus its own Awake, at once";

    // Given a component, Instantiate copies the whole object that holds it and returns the
    // counterpart of that component, here the second Health and not the first.
    auto copiedSecond = Object::Instantiate(second);
    ASSERT_NE(copiedSecond, nullptr);
    EXPECT_EQ(copiedSecond->hitPoints, 7) << "the matching component of the copy";
    EXPECT_NE(copiedSecond->GetSceneObject(), templ);

    EXPECT_THROW(Object::Instantiate(std::shared_ptr<SceneObject>{}), std::invalid_argument);
}

namespace {

// Refers to objects inside and outside its own branch, as authored widgets do.
class Pointer : public Behaviour {
public:
    std::shared_ptr<SceneObject> inside;
    std::shared_ptr<Transform> insideTransform;
    std::shared_ptr<SceneObject> outside;
    bool remappedBeforeAwake = false;
    // Map returns the copy for something inside the copied branch and the same pointer for
    // anything else. Each reference field needs its line here: one left out would go on pointing
    // into the original branch.
    void RemapReferences(const ObjectRemap& remap) override {
        inside = remap.Map(inside);
        insideTransform = remap.Map(insideTransform);
        outside = remap.Map(outside);
    }
    void Awake() override { remappedBeforeAwake = inside && inside->GetName() == "Child"; }
};

} // namespace

TEST_F(Instantiate, ReferencesIntoTheCopiedBranchPointAtTheCopies) {
    auto original = SceneObject::Create("Panel");
    auto child = SceneObject::Create("Child");
    child->GetTransform()->SetParent(original->GetTransform(), false);
    auto elsewhere = SceneObject::Create("Elsewhere");
    // The object is active, so Awake runs inside this call, while "inside" is still null, and
    // leaves the original's flag false. A true flag on the copy therefore comes from the copy's
    // own Awake.
    auto pointer = original->AddComponent<Pointer>();
    pointer->inside = child;
    pointer->insideTransform = child->GetTransform();
    pointer->outside = elsewhere;

    auto copy = Object::Instantiate(original);
    auto copied = copy->GetComponent<Pointer>();
    ASSERT_NE(copied, nullptr);
    auto copiedChild = copy->GetTransform()->GetChild(0)->GetSceneObject();
    EXPECT_EQ(copied->inside, copiedChild);
    EXPECT_EQ(copied->insideTransform, copiedChild->GetTransform());
    EXPECT_EQ(copied->outside, elsewhere) << "outside the branch: kept";
    EXPECT_TRUE(copied->remappedBeforeAwake);
    EXPECT_EQ(pointer->inside, child) << "the original is untouched";
}
