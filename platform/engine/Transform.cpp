/*
 * Implements a tree in which each node stores only values relative to its parent, while world
 * values are computed on demand by recursing up to the root. Nothing in world space is cached, so
 * moving a parent needs no update of its children, but each world read costs a walk up the tree.
 * Parents hold children by shared pointer and children point back weakly, so both links must
 * change together, as SetParent does before it passes the change on to scene, active state and
 * behaviours.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/MainThread.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/EngineState.h"

namespace Platform {
namespace {

// A zero scale cannot be undone, so a flattened axis yields 0 instead of infinity or NaN.
float SafeDivide(float a, float b) {
    return b == 0 ? 0 : a / b;
}

// The engine tells the moved object and everything under it, behaviour by behaviour.
void NotifyParentChanged(SceneObject& object) {
    auto components = detail::Access::Components(object); // a callback may add or remove components
    for (auto& c : components)
        if (auto b = std::dynamic_pointer_cast<Behaviour>(c); b && b->IsActiveAndEnabled())
            detail::Guarded([&] { b->OnTransformParentChanged(); });
    // Copied as well, since a callback may reparent a child and change the vector during the loop.
    auto children = detail::Access::Children(*object.GetTransform());
    for (auto& child : children)
        if (auto owner = child->GetSceneObject(); owner && !owner->IsDestroyed())
            NotifyParentChanged(*owner);
}

} // namespace

// The links stay out because a child has a single parent pointer and cannot belong to two child
// lists.
Transform::Transform(const Transform& other)
    : Component(other), m_localPosition(other.m_localPosition), m_localRotation(other.m_localRotation),
      m_localEulerAngles(other.m_localEulerAngles), m_localScale(other.m_localScale) {}

std::shared_ptr<Component> Transform::Clone() const {
    return std::make_shared<Transform>(*this);
}

void Transform::SetParent(const std::shared_ptr<Transform>& parent, bool worldPositionStays) {
    RequireMainThread("Transform::SetParent");
    // The checks come before any change, so a throw leaves the tree as it was. A cycle would make
    // the walks up to the root endless.
    if (parent && (parent.get() == this || parent->IsChildOf(*this)))
        throw std::invalid_argument("SetParent: a transform cannot become a child of itself or of its descendant");
    if (parent && parent->IsDestroyed())
        throw std::invalid_argument("SetParent: the parent is destroyed");
    auto old = m_parent.lock();
    if (old == parent)
        return;
    // World values are computed through the parent, so they must be read while the old one is
    // still linked.
    Vector3 world = GetPosition();
    Quaternion worldRotation = GetRotation();
    Vector3 lossy = GetLossyScale();
    // Holds a reference while the old parent's list drops its own.
    auto self = std::static_pointer_cast<Transform>(shared_from_this());
    if (old)
        std::erase(old->m_children, self);
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(self);
    if (worldPositionStays) {
        // These setters convert through m_parent, so they must run after the relinking.
        SetPosition(world);
        SetRotation(worldRotation);
        // Divided axis by axis: a world scale of 6 under a parent scale of 2 gives a local scale
        // of 3.
        Vector3 parentScale = parent ? parent->GetLossyScale() : Vector3::One();
        m_localScale = {SafeDivide(lossy.x, parentScale.x), SafeDivide(lossy.y, parentScale.y),
                        SafeDivide(lossy.z, parentScale.z)};
    }
    auto owner = GetSceneObject();
    if (!owner)
        return;
    // A null parent leaves the branch in the scene it is already in.
    if (parent)
        if (auto parentOwner = parent->GetSceneObject())
            detail::SetSceneOfBranch(*owner, &parentOwner->GetScene());
    // Links and scene are settled first because this may run Awake, OnEnable or OnDisable. The
    // parent notice follows, so it reaches the behaviours that are active after the move.
    detail::RefreshActive(*owner);
    NotifyParentChanged(*owner);
}

std::shared_ptr<Transform> Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount())
        throw std::out_of_range("Transform child index out of bounds");
    return m_children[static_cast<std::size_t>(index)];
}

std::shared_ptr<Transform> Transform::Find(const std::string& path) const {
    const Transform* at = this;
    std::shared_ptr<Transform> found;
    std::size_t begin = 0;
    // For "Panel/Button" begin goes 0, 6, 13 and the loop ends, as 13 exceeds the size of 12. An
    // empty path or a trailing slash still gets a turn, with an empty name to match.
    while (begin <= path.size()) {
        auto end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        auto name = path.substr(begin, end - begin);
        found = nullptr;
        // The first live child with the name wins and there is no backtracking: of two children
        // named "Panel", only the first is searched for "Button".
        for (auto& child : at->m_children) {
            auto owner = child->GetSceneObject();
            if (owner && !owner->IsDestroyed() && owner->GetName() == name) {
                found = child;
                break;
            }
        }
        if (!found)
            return nullptr;
        at = found.get();
        begin = end + 1;
    }
    return found;
}

std::shared_ptr<Transform> Transform::GetRoot() const {
    auto root = std::const_pointer_cast<Transform>(std::static_pointer_cast<const Transform>(shared_from_this()));
    while (auto parent = root->GetParent())
        root = parent;
    return root;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t;) {
        if (t == &ancestor)
            return true;
        auto parent = t->m_parent.lock();
        t = parent.get();
    }
    return false;
}

// A root also gives 0, so the result does not tell it from a first child.
int Transform::GetSiblingIndex() const {
    auto parent = GetParent();
    if (!parent)
        return 0;
    auto& siblings = parent->m_children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto parent = GetParent();
    if (!parent)
        return;
    auto& siblings = parent->m_children;
    auto self = std::static_pointer_cast<Transform>(shared_from_this());
    // Removed before clamping, so size() counts only the others and is the end position: among
    // three siblings, 1 << 30 becomes 2.
    std::erase(siblings, self);
    auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), self);
}

Vector3 Transform::GetPosition() const {
    auto parent = GetParent();
    return parent ? parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vector3 world) {
    auto parent = GetParent();
    m_localPosition = parent ? parent->InverseTransformPoint(world) : world;
}

Quaternion Transform::GetRotation() const {
    auto parent = GetParent();
    return parent ? parent->GetRotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(Quaternion world) {
    auto parent = GetParent();
    // World is parent times local, so the parent's inverse goes on the left; quaternion products
    // do not commute.
    SetLocalRotation(parent ? Quaternion::Inverse(parent->GetRotation()) * world : world);
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
    m_localRotation = Quaternion::AngleAxis(degrees.y, {0, 1, 0}) * Quaternion::AngleAxis(degrees.x, {1, 0, 0}) *
                      Quaternion::AngleAxis(degrees.z, {0, 0, 1});
    // The rotation is assigned directly above because SetLocalRotation would clear these angles. A
    // set 370 reads back as 370, not 10.
    m_localEulerAngles = degrees;
}

Vector3 Transform::GetLocalEulerAngles() const {
    if (m_localEulerAngles)
        return *m_localEulerAngles;
    // The angles of R = Ry * Rx * Rz read off the rotation matrix, in [0, 360).
    const Quaternion& q = m_localRotation;
    // Each rRC is row R, column C. Here r12 is -sin x, r02 / r22 is tan y and r10 / r11 is tan z.
    const float r12 = 2 * (q.y * q.z - q.w * q.x);
    const float r02 = 2 * (q.x * q.z + q.w * q.y), r22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    const float r10 = 2 * (q.x * q.y + q.w * q.z), r11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    const float r20 = 2 * (q.x * q.z - q.w * q.y), r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    constexpr float kDegrees = 180.0f / 3.14159265358979323846f;
    // Rounding can push r12 slightly past 1, where asin would give NaN.
    float x = std::asin(std::clamp(-r12, -1.0f, 1.0f)), y = 0, z = 0;
    // From about 89.2 degrees of x upward, cos x nearly vanishes and with it the four terms used
    // here, so atan2 would read mostly rounding noise.
    if (std::abs(r12) < 0.9999f) {
        y = std::atan2(r02, r22);
        z = std::atan2(r10, r11);
    } else {
        y = std::atan2(-r20, r00); // looking straight up or down: the z turn folds into y
    }
    // The inputs lie within -180 to 180 degrees, so adding one turn is enough: -90 gives 270, and
    // 90 gives 450, then 90.
    auto wrap = [&](float radians) {
        const float d = std::fmod(radians * kDegrees + 360.0f, 360.0f);
        return d == 360.0f ? 0.0f : d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 inParent = m_localPosition + m_localRotation * Vector3::Scale(m_localScale, local);
    auto parent = GetParent();
    return parent ? parent->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    auto parent = GetParent();
    // Undoes TransformPoint in reverse order, ancestors first. With position 1, scale 2 and no
    // rotation, local 3 maps to 7, and (7 - 1) / 2 is 3 again.
    Vector3 inParent = parent ? parent->InverseTransformPoint(world) : world;
    Vector3 unrotated = Quaternion::Inverse(m_localRotation) * (inParent - m_localPosition);
    return {SafeDivide(unrotated.x, m_localScale.x), SafeDivide(unrotated.y, m_localScale.y),
            SafeDivide(unrotated.z, m_localScale.z)};
}

Vector3 Transform::GetLossyScale() const {
    auto parent = GetParent();
    // A per-axis product that ignores rotations, so the skew of a rotated child under an unevenly
    // scaled parent is not represented.
    return parent ? Vector3::Scale(parent->GetLossyScale(), m_localScale) : m_localScale;
}

Vector3 Transform::Forward() const {
    return GetRotation() * Vector3{0, 0, 1};
}

void Transform::LookAt(Vector3 worldPosition) {
    const Vector3 from = GetPosition();
    Vector3 f{worldPosition.x - from.x, worldPosition.y - from.y, worldPosition.z - from.z};
    const float length = f.Magnitude();
    if (length < 1e-6f)
        return;
    f = {f.x / length, f.y / length, f.z / length};
    // right = up x forward with the world up; straight up or down has no such side, so world x is taken.
    Vector3 r{f.z, 0, -f.x};
    const float rLength = r.Magnitude();
    r = rLength < 1e-6f ? Vector3{1, 0, 0} : Vector3{r.x / rLength, 0, r.z / rLength};
    // Forward cross right; both are perpendicular unit vectors, so the result needs no
    // normalising.
    const Vector3 u{f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
    // The rotation whose columns are right, up and forward.
    const float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
    Quaternion q;
    // The branches pick a quaternion component of magnitude at least one half, which keeps the
    // divisor s at 2 or more. No turn gives trace 3, s 4 and (0, 0, 0, 1); a half turn about y
    // gives trace -1 and takes the m11 branch to (0, 1, 0, 0).
    const float trace = m00 + m11 + m22;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {s / 4, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, s / 4, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, s / 4, (m10 - m01) / s};
    }
    SetRotation(q);
}

} // namespace Platform
