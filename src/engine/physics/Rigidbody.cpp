/*
 * Connects the body component to its Bullet counterpart and converts its axis constraints to and
 * from JSON. Enabling registers the component with the physics of its world; disabling or
 * destroying it takes it out again. In between, entry_ leads to the Bullet body, and the motion
 * calls first ask whether that body exists and is simulated as dynamic. If so they act on Bullet
 * directly, otherwise velocities and loads collect in the component's own fields. The isKinematic
 * field can differ from entry_->kinematic until the next synchronisation, so both are consulted.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using detail::PhysicsAccess;
using detail::ToBt;
using detail::ToVec;

namespace {
// Order matters to Save, which takes the first names that fit: the combined masks must stay ahead
// of the single axes, or FreezeAll would be written as six separate names.
const std::pair<const char*, RigidbodyConstraints> kConstraintNames[] = {
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
};

std::string ExpectedConstraints() {
    std::string s = "expected a list of";
    for (auto& [n, v] : kConstraintNames) s += std::string(" \"") + n + "\"";
    return s + " or a number";
}
}  // namespace

Json FieldCodec<RigidbodyConstraints>::Save(RigidbodyConstraints c) {
    Json a = Json::array();
    std::uint32_t left = std::uint32_t(c);
    for (auto& [n, v] : kConstraintNames) {
        // A name is used only if all its bits are still left, and its bits are then removed.
        // FreezePosition plus FreezeRotationX thus gives two names, with no position axis
        // repeated. No constraints give an empty array, which Load reads back as None.
        if (left != 0 && (left & std::uint32_t(v)) == std::uint32_t(v)) {
            a.push_back(n);
            left &= ~std::uint32_t(v);
        }
    }
    return a;
}

void FieldCodec<RigidbodyConstraints>::Load(const Json& j, RigidbodyConstraints& c, LoadContext&) {
    if (j.is_number_integer()) {
        std::int64_t v = j.get<std::int64_t>();
        // A number is taken as the raw mask, so negative values and bits outside FreezeAll are
        // refused before the narrowing cast.
        if (v < 0 || (v & ~std::int64_t(RigidbodyConstraints::FreezeAll))) throw LoadError(ExpectedConstraints());
        c = RigidbodyConstraints(std::uint32_t(v));
        return;
    }
    if (j.is_string()) {
        for (auto& [n, v] : kConstraintNames)
            if (j.get<std::string>() == n) { c = v; return; }
        // "None" is accepted only as a lone string; inside an array it matches no table entry and
        // is an error.
        if (j.get<std::string>() == "None") { c = RigidbodyConstraints::None; return; }
        throw LoadError(ExpectedConstraints());
    }
    if (!j.is_array()) throw LoadError(ExpectedConstraints());
    // Names are gathered in a local, so a bad element throws with c unchanged.
    RigidbodyConstraints r = RigidbodyConstraints::None;
    for (std::size_t i = 0; i < j.size(); ++i) {
        bool found = false;
        if (j[i].is_string())
            for (auto& [n, v] : kConstraintNames)
                if (j[i].get<std::string>() == n) { r = r | v; found = true; }
        if (!found) throw LoadError("element " + std::to_string(i) + ": " + ExpectedConstraints());
    }
    c = r;
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    TypeRegistry::Get().RegisterEnum<CollisionDetectionMode>({"Discrete", "Continuous"});
    t.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode)
        .Method("Sleep", &Rigidbody::Sleep)
        .Method("WakeUp", &Rigidbody::WakeUp);
}

Rigidbody::~Rigidbody() {
    if (world_) PhysicsAccess::Unregister(*world_, *this);
}

void Rigidbody::OnEnable() { PhysicsAccess::Register(PhysicsWorld::Of(gameObject().scene().world()), *this); }

void Rigidbody::OnDisable() {
    if (world_) PhysicsAccess::Unregister(*world_, *this);
    // Held velocities and loads are dropped, so these fields carry nothing from before the disable
    // into the next enable.
    velocity_ = angularVelocity_ = pendingForce_ = pendingTorque_ = Vec3(0.f);
}

namespace {
btRigidBody* Live(detail::BodyEntry* e) { return e && e->body ? e->body.get() : nullptr; }
// The Bullet body while the simulation treats it as dynamic; otherwise changes wait in the
// component until it is (a body made dynamic this frame gets them at the next step).
btRigidBody* Dynamic(detail::BodyEntry* e) { return e && e->body && !e->kinematic ? e->body.get() : nullptr; }
}  // namespace

Vec3 Rigidbody::velocity() const {
    if (isKinematic) {
        // Just after isKinematic is set, the Bullet body may still be dynamic; its leftover
        // velocity is hidden and zero is returned until the change is applied.
        btRigidBody* b = Live(entry_);
        return b && entry_->kinematic ? ToVec(b->getLinearVelocity()) : Vec3(0.f);
    }
    if (btRigidBody* b = Dynamic(entry_)) return ToVec(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (isKinematic) return;  // a kinematic body moves by its transform only
    if (btRigidBody* b = Dynamic(entry_)) {
        b->setLinearVelocity(ToBt(v));
        // Setting a velocity does not wake a sleeping Bullet body, so a non-zero one has to. Zero
        // leaves a sleeper asleep.
        if (glm::dot(v, v) > 0.f) b->activate(true);
        return;
    }
    velocity_ = v;
}

Vec3 Rigidbody::angularVelocity() const {
    if (isKinematic) {
        btRigidBody* b = Live(entry_);
        return b && entry_->kinematic ? ToVec(b->getAngularVelocity()) : Vec3(0.f);
    }
    if (btRigidBody* b = Dynamic(entry_)) return ToVec(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (isKinematic) return;
    if (btRigidBody* b = Dynamic(entry_)) {
        b->setAngularVelocity(ToBt(w));
        if (glm::dot(w, w) > 0.f) b->activate(true);
        return;
    }
    angularVelocity_ = w;
}

Vec3 Rigidbody::position() const {
    if (btRigidBody* b = Live(entry_)) {
        const btTransform& t = b->getWorldTransform();
        // Bullet places a body's origin at its centre of mass, so the rotated offset is taken off
        // to get the object's origin. With com (0,1,0), a 90 degree turn about Z and a Bullet
        // origin of (5,0,0), the offset becomes (-1,0,0) and the result is (6,0,0).
        return ToVec(t.getOrigin()) - detail::ToQuat(t.getRotation()) * entry_->com;
    }
    return transform().position();
}

Quat Rigidbody::rotation() const {
    if (btRigidBody* b = Live(entry_)) return glm::normalize(detail::ToQuat(b->getWorldTransform().getRotation()));
    return transform().rotation();
}

Vec3 Rigidbody::centerOfMass() const { return entry_ ? entry_->com : Vec3(0.f); }

// With an entry this only records a target, so position() does not change at once and a later call
// replaces an earlier target still waiting. Without one the transform moves immediately.
void Rigidbody::MovePosition(const Vec3& p) {
    if (!entry_) { transform().SetPosition(p); return; }
    entry_->movePos = true;
    entry_->movePosition = p;
}

void Rigidbody::MoveRotation(const Quat& q) {
    if (!entry_) { transform().SetRotation(q); return; }
    entry_->moveRot = true;
    entry_->moveRotation = glm::normalize(q);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (isKinematic) return;
    // The floor keeps the division below finite for a zero or negative mass.
    float m = std::max(mass, 1e-4f);
    Vec3 f = force;
    // Mass-independent modes are scaled up so that the rest deals only in forces and impulses.
    // With mass 2, a VelocityChange of 3 becomes an impulse of 6, and dividing by the mass gives 3
    // again; an Impulse of 3 gives 1.5.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= m;
    bool atOnce = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    btRigidBody* b = Dynamic(entry_);
    if (!b) {
        if (atOnce) velocity_ += f / m;
        else pendingForce_ += f;
        return;
    }
    if (atOnce) b->applyCentralImpulse(ToBt(f));
    else b->applyCentralForce(ToBt(f));
    // Bullet does not integrate sleeping bodies, so without waking it the push would have no
    // visible effect.
    b->activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (isKinematic) return;
    bool atOnce = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    btRigidBody* b = Dynamic(entry_);
    if (!b) {
        if (atOnce) angularVelocity_ += torque;  // no inertia known yet: taken as a velocity change
        else pendingTorque_ += torque;
        return;
    }
    btVector3 t = ToBt(torque);
    // The mass-independent modes are angular accelerations; the inertia turns them into torques.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange)
        t = b->getInvInertiaTensorWorld().inverse() * t;
    if (atOnce) b->applyTorqueImpulse(t);
    else b->applyTorque(t);
    b->activate(true);
}

void Rigidbody::Sleep() {
    btRigidBody* b = Dynamic(entry_);
    if (!b) return;
    // Velocities are cleared first so that a later wake-up does not resume the old motion.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = Live(entry_)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = Live(entry_);
    // A kinematic body, or one without a Bullet body yet, never counts as sleeping, although
    // WakeUp does reach kinematic ones.
    return b && !entry_->kinematic && !b->isActive();
}

}  // namespace engine
