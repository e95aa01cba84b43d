/*
 * Mirrors colliders and rigid bodies into a Bullet world, steps it, and turns the result back into
 * transforms and contact messages. Components register a record; Sync later gives the record its
 * Bullet shape and object, so registration itself does no simulation work. Step runs Sync, pushes
 * out teleported bodies, simulates, writes poses back, collects new contacts and sends the
 * messages last, since callbacks may destroy objects. Queries also run Sync first, so they see
 * transforms changed since the last step. Transform version numbers tell outside moves apart from
 * the poses physics wrote itself.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collision.h"
#include "engine/physics/DebugDraw.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace detail;

namespace {

// Used as the smallest half size or radius, in world units.
constexpr float kMinExtent = 1e-3f;       // shapes never collapse to nothing (a scale of 0)
constexpr float kStayDistance = 0.02f;    // a touching pair stays touching within this gap
constexpr float kRecoverySlop = 0.005f;   // penetration left after pushing a teleported body out
// One pass resolves the deepest contact alone, so a body pushed into a corner needs a pass for
// each wall.
constexpr int kRecoveryPasses = 4;
// A ray needs a finite end point: an infinite length times a zero direction component would give
// NaN.
constexpr float kMaxRayLength = 1e5f;
constexpr float kKinematicTeleport = 5.f;  // metres moved in one step beyond which a kinematic body jumps

// Ids order a world's colliders; a world lives on one thread, so each thread counts its own.
thread_local std::uint32_t g_nextColliderId = 1;

// Orders the two ids first, so a pair has one key whichever side Bullet lists first: (7, 3) and
// (3, 7) both give 3 in the high half and 7 in the low half.
std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (std::uint64_t(a) << 32) | b;
}

// Objects without a tag, such as the temporary probe of an overlap query, give nullptr, and
// callers skip them.
ObjectTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr;
}

// The range test comes first because shifting a 32-bit value by 32 or more, or by a negative
// count, is undefined. With mask 5 (bits 0 and 2), layer 2 is in and layer 1 is not.
bool LayerIn(std::uint32_t mask, int layer) { return layer >= 0 && layer < 32 && (mask >> layer & 1u); }

bool Near(const Vec3& a, const Vec3& b, float eps) {
    Vec3 d = glm::abs(a - b);
    return d.x <= eps && d.y <= eps && d.z <= eps;
}
// A quaternion and its negative are the same rotation, so the sign of the dot product is dropped.
bool Near(const Quat& a, const Quat& b) { return std::fabs(glm::dot(a, b)) > 1.f - 1e-7f; }

// Compares dimensions and leaves out the pose. The small tolerance keeps rounding in the scale
// from building a new Bullet shape each time an object moves or turns.
bool SameDims(const WorldShape& a, const WorldShape& b) {
    return a.kind == b.kind && a.axis == b.axis && Near(a.halfExtents, b.halfExtents, 1e-6f) &&
           std::fabs(a.radius - b.radius) <= 1e-6f && std::fabs(a.halfHeight - b.halfHeight) <= 1e-6f;
}

// Exactly the same numbers: a shape rewritten with equal values would still dirty its page.
bool SameShape(const WorldShape& a, const WorldShape& b) {
    return a.kind == b.kind && a.axis == b.axis && a.position == b.position && a.rotation == b.rotation &&
           a.halfExtents == b.halfExtents && a.radius == b.radius && a.halfHeight == b.halfHeight;
}

bool SameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin().distance2(b.getOrigin()) < 1e-10f &&
           std::fabs(a.getRotation().dot(b.getRotation())) > 1.f - 1e-7f;
}

// Serves as the weight of a part when the centre of mass is found. The capsule is a cylinder of
// length 2 * halfHeight plus the two caps, which together make one sphere.
float Volume(const WorldShape& s) {
    switch (s.kind) {
    case ShapeKind::Box: return 8.f * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
    case ShapeKind::Sphere: return 4.f / 3.f * kPi * s.radius * s.radius * s.radius;
    case ShapeKind::Capsule:
        return kPi * s.radius * s.radius * (2.f * s.halfHeight) + 4.f / 3.f * kPi * s.radius * s.radius * s.radius;
    }
    return 0.f;
}

// Builds the Bullet shape from dimensions alone; the pose is set on the object or the compound
// child. The caller owns the result and must keep it alive while an object or compound points to
// it.
std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s) {
    switch (s.kind) {
    case ShapeKind::Box: {
        // The margin set below is a quarter of the thinnest half size, at most 0.04: a half size
        // of 0.02 gets 0.005, while 0.5 gets the full 0.04.
        Vec3 h = glm::max(s.halfExtents, Vec3(kMinExtent));
        auto box = std::make_unique<btBoxShape>(ToBt(h));
        // Bullet keeps its margin inside the box; a thin box needs a thinner margin.
        box->setMargin(std::min(0.04f, 0.25f * std::min({h.x, h.y, h.z})));
        return box;
    }
    case ShapeKind::Sphere:
        return std::make_unique<btSphereShape>(std::max(s.radius, kMinExtent));
    case ShapeKind::Capsule: {
        float r = std::max(s.radius, kMinExtent);
        // Bullet's capsule height is the straight part without the caps, so halfHeight 0.5 becomes
        // 1. At 0 the capsule is just a sphere.
        float h = 2.f * std::max(s.halfHeight, 0.f);
        if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
    }
    }
    return nullptr;
}

// The thinnest half dimension decides how far a body can travel in a step before it may pass
// through something. For a capsule that is the radius, since its length is never less than its
// width.
float SmallestHalfExtent(const WorldShape& s) {
    switch (s.kind) {
    case ShapeKind::Box: return std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
    default: return s.radius;
    }
}

// A drag of d per second slows a body by 1 / (1 + dt d) per step; Bullet wants the fraction of
// velocity lost per second.
float DragToDamping(float drag, float dt) {
    if (drag <= 0.f) return 0.f;
    // With no step length to convert by, the drag itself is used as the fraction, limited to 1.
    if (dt <= 0.f) return std::clamp(drag, 0.f, 1.f);
    // Bullet multiplies velocity by (1 - damping) to the power dt, so the per-step factor is
    // raised to 1 / dt here. With drag 1 and dt 0.02 the step factor is 1 / 1.02 = 0.980, which
    // over 50 steps keeps about 0.37, so the damping is about 0.63.
    float keep = std::pow(1.f / (1.f + dt * drag), 1.f / dt);
    return std::clamp(1.f - keep, 0.f, 1.f);
}

// Pairs are considered only when a body is involved, never within one body, and only for layers
// that collide.
struct LayerFilter : btOverlapFilterCallback {
    // Points at the table inside Impl, so later changes are seen without setting it again. Pairs
    // Bullet has already accepted are not asked about again, though; Sync adds the objects anew
    // for that.
    const std::uint32_t* matrix = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjectTag* a = TagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const ObjectTag* b = TagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        // A trigger riding on a body counts as having one, so it can meet static colliders, while
        // a static trigger cannot.
        if (!a->HasBody() && !b->HasBody()) return false;
        // Covers a body's own trigger against its solid parts, and two triggers riding on the same
        // body.
        if (a->body && a->body == b->body) return false;
        if (a->noSolid || b->noSolid) return false;
        // The first layer indexes the table directly, so it must be 0 to 31.
        return LayerIn(matrix[a->layer], b->layer);
    }
};

// Passes Bullet's wireframe lines on to DebugDraw, which keeps them only while it is enabled.
// Contact points, text and warnings are dropped.
struct LineDrawer : btIDebugDraw {
    int mode = DBG_DrawWireframe;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& c) override {
        DebugDraw::Line(ToVec(from), ToVec(to), Color(c.x(), c.y(), c.z(), 1.f));
    }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int m) override { mode = m; }
    int getDebugMode() const override { return mode; }
};

// Query filtering shared by rays, sweeps and overlaps.
struct QueryFilter {
    std::uint32_t mask = 0xffffffffu;
    bool triggers = false;

    // First stage, asked once per Bullet object before its shape is tested. A body passes whatever
    // its layer, because its parts may sit on objects with different layers.
    bool AcceptObject(const btCollisionObject* o) const {
        const ObjectTag* t = TagOf(o);
        if (!t) return false;
        switch (t->kind) {
        case ObjectKind::Trigger: return triggers && LayerIn(mask, t->layer);
        case ObjectKind::StaticSolid: return LayerIn(mask, t->layer);
        case ObjectKind::Body: return !t->noSolid;  // each part's own layer is checked per hit
        }
        return false;
    }
    // Second stage, asked for an actual hit. It finds the collider behind the compound child and,
    // for a body, tests the layer of that collider's own object; nullptr means the hit is to be
    // ignored.
    ColliderEntry* AcceptHit(const btCollisionObject* o, int part) const {
        const ObjectTag* t = TagOf(o);
        if (!t) return nullptr;
        ColliderEntry* ce = t->ColliderAt(part);
        if (!ce || !ce->collider) return nullptr;
        if (t->kind == ObjectKind::Body && !LayerIn(mask, ce->collider->gameObject().layer())) return nullptr;
        return ce;
    }
};

// Bullet refreshes every object's bounds on every step, and the broadphase then moves each
// resting wall out of its fixed tree and back. Plain collision objects (static solids and
// triggers) only move when Sync moves them, and Sync refreshes their bounds then; so a step
// refreshes the bounds of rigid bodies alone, whose poses the step itself changes.
struct StepWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            // Static solids and triggers are made as plain btCollisionObject, so this test leaves
            // them out.
            if (o->getInternalType() != btCollisionObject::CO_RIGID_BODY) continue;
            if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
        }
    }
};

}  // namespace

// Bullet's pools for contact manifolds and pair algorithms are written through when they are
// made: at its 4096 of each that is some 4 MB of pages every world holds (and the solver's every
// forked try copies the page tables of). A stage keeps far fewer pairs in contact; beyond the
// pool Bullet allocates each one on its own, with the same results.
static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

// Holds the Bullet world and the records behind the components. Member order matters: the world is
// built from the configuration, dispatcher, broadphase and solver above it, and must be destroyed
// before them.
struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner) : self(owner) {
        // At the start each layer collides with every other and with itself.
        std::fill(std::begin(matrix), std::end(matrix), 0xffffffffu);
        filter.matrix = matrix;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0.f, -9.81f, 0.f));
        world.setDebugDrawer(&drawer);
    }
    // The records are declared after the world and so are destroyed before it. Taking their
    // objects out first keeps the world's destructor from touching freed memory.
    ~Impl() {
        for (auto& c : colliders)
            if (c->object) world.removeCollisionObject(c->object.get());
        for (auto& b : bodies)
            if (b->inWorld) world.removeRigidBody(b->body.get());
    }

    PhysicsWorld& self;
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StepWorld world{&dispatcher, &broadphase, &solver, &config};
    LayerFilter filter;
    LineDrawer drawer;
    // Bit b of matrix[a] is set when layers a and b collide. IgnoreLayerCollision writes both
    // rows, so the table stays symmetric.
    std::uint32_t matrix[32];
    // Set when the table changed; the next Sync takes objects out and adds them again so that
    // their pairs are filtered anew.
    bool matrixDirty = false;
    // Set when a collider or body comes or goes. The next Sync then searches again for the body of
    // every collider, even of those that did not move.
    bool structureDirty = true;
    float stepDt = 0.02f;

    // Each record is allocated on its own because components, tags and Bullet user pointers hold
    // its address; growing the vector must not move it.
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    // Lets a queued contact event find its colliders by id, so an event whose collider has gone
    // finds nothing instead of a stale pointer.
    std::unordered_map<std::uint32_t, ColliderEntry*> byId;
    std::vector<std::unique_ptr<btCollisionShape>> retired;  // freed once no compound holds them

    // Pair keys touching after the last step and during this one, sorted; plain vectors keep
    // their capacity, so a step with lasting contacts allocates nothing.
    std::vector<std::uint64_t> touching, touchingNow;
    // One new contact, waiting to be sent. It names colliders by id and copies the point, normal
    // and velocities, because an earlier callback may change or remove what they came from.
    struct Event {
        std::uint32_t a = 0, b = 0;
        bool trigger = false;
        Vec3 point{0.f};
        Vec3 normalOnB{0.f};  // points from b toward a
        Vec3 velocityA{0.f}, velocityB{0.f};
    };
    std::vector<Event> events;
    // While true, destroyed components and objects are noted in `dead`.
    bool dispatching = false;
    std::vector<Component*> receivers;
    std::vector<const void*> dead;  // destroyed while events were being sent

    // ---- placement ------------------------------------------------------------------

    BodyEntry* FindBody(Collider& c) const {
        // Walks from the collider's object up through its parents and returns the first body with
        // a record. A Rigidbody that is not registered is passed over, so the search goes on to
        // the next one, and nullptr means the collider stands alone.
        for (GameObject* o = &c.gameObject(); o; o = o->parent()) {
            for (auto& comp : o->components())
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                    if (BodyEntry* b = PhysicsAccess::Entry(*rb)) return b;
        }
        return nullptr;
    }

    // Group 1 with mask -1 lets everything through; LayerFilter and the query filters make the
    // real choice.
    void AddObject(btCollisionObject* o) { world.addCollisionObject(o, 1, -1); }

    // Sleeping bodies do not notice static geometry moving or vanishing under them.
    void WakeAround(const btCollisionObject* o) {
        // Without a broadphase entry there is no box to search, so this must run before an object
        // is removed or after it is added.
        if (!o->getBroadphaseHandle()) return;
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* p) override {
                auto* body = btRigidBody::upcast(static_cast<btCollisionObject*>(p->m_clientObject));
                if (body && !body->isStaticOrKinematicObject() && !body->isActive()) body->activate(true);
                return true;
            }
        } waker;
        // Widened a little so that a body resting on the surface with a small gap is found too.
        btVector3 pad(0.05f, 0.05f, 0.05f);
        broadphase.aabbTest(o->getBroadphaseHandle()->m_aabbMin - pad, o->getBroadphaseHandle()->m_aabbMax + pad, waker);
    }

    // Bullet filters a pair when the boxes begin to overlap. Taking the object out drops its
    // pairs, and adding it back sends them through LayerFilter with the current layers.
    void Readd(ColliderEntry& e) {
        WakeAround(e.object.get());
        world.removeCollisionObject(e.object.get());
        AddObject(e.object.get());
    }
    void Readd(BodyEntry& b) {
        // A body outside the world needs nothing: RebuildBody adds it later, with the layer it has
        // then.
        if (!b.inWorld) return;
        world.removeRigidBody(b.body.get());
        world.addRigidBody(b.body.get(), 1, -1);
    }

    // Gives a collider its place in the simulation: a solid one under a body becomes a part of
    // that body, anything else gets its own Bullet object. The shape must exist already, which
    // SyncCollider sees to.
    void Place(ColliderEntry& e, BodyEntry* body, bool trigger, const WorldShape& ws) {
        e.body = body;
        e.trigger = trigger;
        e.placed = true;
        if (!trigger && body) {
            // A part has no object of its own. It joins the compound when Sync rebuilds the body
            // after all colliders are done, so several new parts cost one rebuild.
            body->parts.push_back(&e);
            body->partsDirty = true;
            return;
        }
        e.object = std::make_unique<btCollisionObject>();
        e.object->setCollisionShape(e.shape.get());
        e.object->setWorldTransform(ToBt(ws.position, ws.rotation));
        // A trigger reports contacts but pushes nothing. One that rides on a body is flagged
        // kinematic because it moves with that body.
        int flags = trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        e.object->setCollisionFlags(flags);
        // Bullet skips pairs in which both sides sleep. A trigger that stays awake still meets a
        // sleeping body.
        if (body || trigger) e.object->setActivationState(DISABLE_DEACTIVATION);
        e.tag = ObjectTag{trigger ? ObjectKind::Trigger : ObjectKind::StaticSolid, &e, body,
                          e.collider->gameObject().layer(), false};
        // The tag lives inside the record, so the pointer stays valid as long as the object does.
        e.object->setUserPointer(&e.tag);
        AddObject(e.object.get());
        WakeAround(e.object.get());
    }

    // Undoes Place and may be called on a collider that is not placed. The shape is kept, so the
    // collider can be placed again at once, for example when it changes from solid to trigger.
    void Unplace(ColliderEntry& e) {
        if (!e.placed) return;
        if (e.object) {
            WakeAround(e.object.get());
            world.removeCollisionObject(e.object.get());
            e.object.reset();
        } else if (e.body) {
            auto& parts = e.body->parts;
            parts.erase(std::remove(parts.begin(), parts.end(), &e), parts.end());
            e.body->partsDirty = true;
            // RebuildBody needs the body after the collider's own link to it is cleared, so the
            // pointer is saved.
            BodyEntry* b = e.body;
            e.body = nullptr;
            e.childIndex = -1;
            RebuildBody(*b);  // now: the compound must not keep this collider's shape
        }
        e.body = nullptr;
        e.placed = false;
        e.childIndex = -1;
    }

    // ---- bodies -----------------------------------------------------------------------

    void RebuildBody(BodyEntry& b) {
        // The body leaves the world while its shape, mass and pose change, and is added again with
        // fresh pairs at the end.
        if (b.inWorld) {
            world.removeRigidBody(b.body.get());
            b.inWorld = false;
        }
        Transform& t = b.rb->transform();
        Vec3 op = t.position();
        Quat orot = t.rotation();
        // Turns world directions into the object's frame. Part positions then stay the same
        // wherever the object stands.
        Quat inv = glm::inverse(orot);

        float volume = 0.f;
        Vec3 acc(0.f);
        for (ColliderEntry* p : b.parts) {
            // The centre of mass is the mean of the part centres weighted by volume. Parts of
            // volume 1 at x = 0 and volume 3 at x = 4 give 12 / 4 = 3. The tiny minimum keeps flat
            // parts from making the sum zero.
            float w = std::max(Volume(p->world), 1e-9f);
            acc += (inv * (p->world.position - op)) * w;
            volume += w;
        }
        b.com = b.parts.empty() ? Vec3(0.f) : acc / volume;

        auto compound = std::make_unique<btCompoundShape>(true, int(b.parts.size()));
        for (std::size_t i = 0; i < b.parts.size(); ++i) {
            ColliderEntry* p = b.parts[i];
            // Bullet puts a body's origin at its centre of mass, so each child is placed relative
            // to that point and not to the object's origin.
            p->local = ToBt(inv * (p->world.position - op) - b.com, inv * p->world.rotation);
            // Must match the position in `parts`: contacts and query hits report the child index,
            // and ColliderAt uses it to find the collider.
            p->childIndex = int(i);
            compound->addChildShape(p->local, p->shape.get());
        }
        b.tag.noSolid = b.parts.empty();
        if (b.parts.empty()) {
            // A body with no solid collider still falls; it touches nothing.
            if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
            compound->addChildShape(btTransform::getIdentity(), b.placeholder.get());
        }

        // Body pose and object pose differ by the centre of mass. With com (0, 1, 0), an unrotated
        // object at y = 5 has its body at y = 6; WriteBack subtracts the same offset again.
        btTransform pose = ToBt(op + orot * b.com, orot);
        bool created = false;
        if (!b.body) {
            // Set before the body is made, because Bullet's constructor reads the starting pose
            // from the motion state.
            b.motion.target = pose;
            btRigidBody::btRigidBodyConstructionInfo ci(1.f, &b.motion, compound.get());
            b.body = std::make_unique<btRigidBody>(ci);
            b.tag.kind = ObjectKind::Body;
            b.tag.body = &b;
            b.body->setUserPointer(&b.tag);
            b.body->setSleepingThresholds(0.05f, 0.05f);
            created = true;
        } else {
            // The btRigidBody is kept, so its velocity lives on when parts change.
            b.body->setCollisionShape(compound.get());
        }
        // Frees the old compound only now, when the body already points at the new one.
        b.compound = std::move(compound);
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        b.motion.target = pose;
        b.tag.layer = b.rb->gameObject().layer();
        // Forced, because mass properties and sweep sizes depend on the parts. It also wakes the
        // body, since its support or shape may have changed.
        ApplySettings(b, true);
        b.version = t.version();
        b.partsDirty = false;
        world.addRigidBody(b.body.get(), 1, -1);
        b.inWorld = true;
        // Only a newly made body takes the waiting velocity and forces; on a later rebuild it
        // still has its own.
        if (created && !b.kinematic) ApplyPending(b);
    }

    // Velocity and forces given while the body was not simulated as dynamic.
    void ApplyPending(BodyEntry& b) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        // Copied once and then cleared, so the same push is not given again when the body next
        // turns dynamic.
        body.setLinearVelocity(ToBt(PhysicsAccess::PendingVelocity(rb)));
        body.setAngularVelocity(ToBt(PhysicsAccess::PendingAngularVelocity(rb)));
        body.applyCentralForce(ToBt(PhysicsAccess::PendingForce(rb)));
        body.applyTorque(ToBt(PhysicsAccess::PendingTorque(rb)));
        PhysicsAccess::PendingVelocity(rb) = Vec3(0.f);
        PhysicsAccess::PendingAngularVelocity(rb) = Vec3(0.f);
        PhysicsAccess::PendingForce(rb) = Vec3(0.f);
        PhysicsAccess::PendingTorque(rb) = Vec3(0.f);
    }

    // Compares the component's public fields with the values last applied and passes on the
    // differences, so game code can simply assign the fields. With `force` everything is applied;
    // that call comes from RebuildBody, which adds the body to the world itself.
    void ApplySettings(BodyEntry& b, bool force) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        bool readd = false;
        bool massDirty = force;
        if (force || rb.isKinematic != b.kinematic) {
            int flags = body.getCollisionFlags();
            if (rb.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            else flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
            body.setCollisionFlags(flags);
            if (rb.isKinematic) {
                // A kinematic body must not sleep, since its motion comes from outside and not
                // from forces.
                body.forceActivationState(DISABLE_DEACTIVATION);
            } else {
                body.forceActivationState(ACTIVE_TAG);
                body.activate(true);
            }
            // On a live switch the body starts from rest at its present pose. Old velocity and
            // forces are dropped, and the interpolation pose is reset so that no false sweep
            // velocity is derived from an earlier pose.
            if (!force) {
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
                body.clearForces();
                body.setInterpolationWorldTransform(body.getWorldTransform());
                b.motion.target = body.getWorldTransform();
                readd = true;
            }
            b.kinematic = rb.isKinematic;
            if (!force && !b.kinematic) ApplyPending(b);
            // Kinematic bodies have mass 0 in Bullet, so a change of kind means setting the mass
            // again even when the field is the same.
            massDirty = true;
        }
        // A mass of 0 would make a dynamic body immovable to Bullet, so there is a small lower
        // limit.
        float m = std::max(rb.mass, 1e-4f);
        if (massDirty || m != b.mass) {
            if (b.kinematic) {
                body.setMassProps(0.f, btVector3(0, 0, 0));
                // Mass 0 makes Bullet call it static; a kinematic body must keep moving.
                body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
            } else {
                btVector3 inertia(0, 0, 0);
                b.compound->calculateLocalInertia(m, inertia);
                // Keeps very small or thin bodies from getting almost no resistance to turning,
                // where a light touch would spin them wildly. A mass of 2 gives at least 0.0002 on
                // each axis.
                float floor = m * 1e-4f;
                inertia.setMax(btVector3(floor, floor, floor));
                body.setMassProps(m, inertia);
            }
            body.updateInertiaTensor();
            b.mass = m;
        }
        if (force || rb.useGravity != b.useGravity) {
            // The flag stops Bullet from handing the world's gravity to this body when it is added
            // again; the line below sets the body's own value to match.
            int f = body.getFlags();
            body.setFlags(rb.useGravity ? (f & ~BT_DISABLE_WORLD_GRAVITY) : (f | BT_DISABLE_WORLD_GRAVITY));
            body.setGravity(rb.useGravity ? world.getGravity() : btVector3(0, 0, 0));
            b.useGravity = rb.useGravity;
        }
        // The damping depends on the step length too, so a new step length recomputes it even when
        // both drags are unchanged.
        if (force || rb.drag != b.drag || rb.angularDrag != b.angularDrag || stepDt != b.dampingStep) {
            body.setDamping(DragToDamping(rb.drag, stepDt), DragToDamping(rb.angularDrag, stepDt));
            b.drag = rb.drag;
            b.angularDrag = rb.angularDrag;
            b.dampingStep = stepDt;
        }
        if (force || rb.constraints != b.constraints) {
            auto c = rb.constraints;
            // A factor of 0 removes movement along that world axis; 1 leaves it free.
            body.setLinearFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                                           HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                                           HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f));
            body.setAngularFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                                            HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                                            HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
            b.constraints = c;
        }
        if (force || rb.collisionDetectionMode != b.ccd) {
            if (rb.collisionDetectionMode == CollisionDetectionMode::Continuous) {
                float r = 0.05f;
                if (!b.parts.empty()) {
                    // Starts high so that the thinnest part decides. With a smallest half size of
                    // 0.5, sweeping begins once a step moves the body more than 0.25, and uses a
                    // sphere of radius 0.4.
                    r = 1e9f;
                    for (ColliderEntry* p : b.parts) r = std::min(r, SmallestHalfExtent(p->world));
                    r = std::max(r, kMinExtent);
                }
                body.setCcdMotionThreshold(r * 0.5f);
                body.setCcdSweptSphereRadius(r * 0.8f);
            } else {
                body.setCcdMotionThreshold(0.f);
                body.setCcdSweptSphereRadius(0.f);
            }
            b.ccd = rb.collisionDetectionMode;
        }
        // Done last, so the body returns with its new flags and mass, and its pairs are chosen
        // again.
        if (readd) Readd(b);
    }

    // Takes a pose set from outside into Bullet. A pending move request wins over the transform,
    // separately for position and rotation, and stays pending through Syncs made by queries until
    // WriteBack clears it after a step.
    void SyncBodyPose(BodyEntry& b) {
        Transform& t = b.rb->transform();
        unsigned v = t.version();
        // Same version and no request means nobody but physics has moved the object.
        if (v == b.version && !b.movePos && !b.moveRot) return;
        Vec3 p = b.movePos ? b.movePosition : t.position();
        Quat q = b.moveRot ? b.moveRotation : t.rotation();
        btTransform pose = ToBt(p + q * b.com, q);
        btRigidBody& body = *b.body;
        if (b.kinematic) {
            // The interpolation pose keeps the last step's pose: Bullet derives the sweep velocity.
            // A jump across the stage (a reset) is a teleport, not a sweep that flings bodies.
            b.motion.target = pose;
            body.setWorldTransform(pose);
            if (pose.getOrigin().distance(body.getInterpolationWorldTransform().getOrigin()) > kKinematicTeleport)
                body.setInterpolationWorldTransform(pose);
        } else {
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            // A body moved by hand may now hang in the air or overlap a wall, so it is woken and
            // marked for Recover in the next Step.
            body.activate(true);
            b.teleported = true;
        }
        b.moved = b.movePos || b.moveRot;
        // Refreshes the box at once, so a query right after this Sync finds the body in its new
        // place.
        if (b.inWorld) world.updateSingleAabb(&body);
        b.version = v;
    }

    // ---- synchronisation --------------------------------------------------------------

    void SyncCollider(ColliderEntry& e) {
        // Brings one collider's record in line with its component: which body it belongs to, its
        // shape, whether it is a trigger, its pose and its layer. The order matters: it is taken
        // from its old place first, then gets its new shape, and is placed last.
        Collider& c = *e.collider;
        unsigned v = c.transform().version();
        bool moved = v != e.version;
        BodyEntry* want = e.body;
        // Walking up the parents is done only when something could have changed the answer.
        if (structureDirty || moved || !e.placed) want = FindBody(c);
        bool wantTrigger = c.isTrigger;
        WorldShape ws = c.worldShape();
        // Moving to another body or switching between solid and trigger needs another kind of
        // Bullet object, so the collider is taken out and placed afresh below.
        if (e.placed && (want != e.body || wantTrigger != e.trigger)) Unplace(e);
        if (!SameShape(e.world, ws)) e.world = ws;
        if (!e.shape || !SameDims(ws, e.built)) {
            // A compound may still point at the old shape until its body is rebuilt, so it is
            // parked here and not freed.
            if (e.shape) retired.push_back(std::move(e.shape));
            e.shape = MakeShape(ws);
            e.built = ws;
            if (e.placed) {
                if (e.object) {
                    // Bodies near the old shape may lose their support, and bodies near the new
                    // one may be overlapped, so both surroundings are woken.
                    WakeAround(e.object.get());
                    world.removeCollisionObject(e.object.get());
                    e.object->setCollisionShape(e.shape.get());
                    AddObject(e.object.get());
                    WakeAround(e.object.get());
                } else if (e.body) {
                    e.body->partsDirty = true;
                }
            }
        }
        if (!e.placed) {
            Place(e, want, wantTrigger, ws);
        } else if (moved) {
            if (e.object) {
                // Wakes bodies at the old place before the box changes and at the new place
                // afterwards.
                WakeAround(e.object.get());
                e.object->setWorldTransform(ToBt(ws.position, ws.rotation));
                world.updateSingleAabb(e.object.get());
                WakeAround(e.object.get());
            } else if (e.body && !e.body->partsDirty && e.body->compound) {
                // When the object and its body move together the local pose stays the same, and
                // nothing is done. Only a part that shifted within its body updates its child; the
                // centre of mass stays as the last rebuild computed it.
                BodyEntry& b = *e.body;
                Transform& bt = b.rb->transform();
                Quat inv = glm::inverse(bt.rotation());
                btTransform local = ToBt(inv * (ws.position - bt.position()) - b.com, inv * ws.rotation);
                if (!SameTransform(local, e.local)) {
                    e.local = local;
                    // The last argument recomputes the compound's own box, which the body's world
                    // box is then made from.
                    b.compound->updateChildTransform(e.childIndex, local, true);
                    if (b.inWorld) world.updateSingleAabb(b.body.get());
                }
            }
        }
        if (e.object) {
            int layer = c.gameObject().layer();
            if (e.tag.layer != layer) {
                e.tag.layer = layer;
                Readd(e);
            }
        }
        if (e.version != v) e.version = v;
    }

    // Brings Bullet up to date with the components. Colliders go before bodies, because placing or
    // reshaping them marks the bodies that must be rebuilt. When nothing changed it amounts to a
    // round of comparisons.
    void Sync() {
        if (matrixDirty) {
            for (auto& c : colliders)
                if (c->object) Readd(*c);
            for (auto& b : bodies) Readd(*b);
            matrixDirty = false;
        }
        // Bodies about to be rebuilt are left out, as RebuildBody applies all settings itself.
        for (auto& b : bodies)
            if (b->body && !b->partsDirty) ApplySettings(*b, false);
        for (std::size_t i = 0; i < colliders.size(); ++i) SyncCollider(*colliders[i]);
        for (auto& b : bodies) {
            if (b->partsDirty || !b->body) RebuildBody(*b);
            // Runs after a rebuild too, so that a pending move request is applied to the new body.
            SyncBodyPose(*b);
            int layer = b->rb->gameObject().layer();
            if (b->tag.layer != layer) {
                b->tag.layer = layer;
                Readd(*b);
            }
        }
        // Comes after the body loop, when each compound that used an old shape has been replaced.
        if (!retired.empty()) retired.clear();
        if (structureDirty) structureDirty = false;
    }

    // ---- stepping ---------------------------------------------------------------------

    // Pushes a body that was put inside static or kinematic geometry back out along the
    // shortest way, so that walking into a wall by position stops at the wall.
    void Recover(BodyEntry& b) {
        struct Deepest : btCollisionWorld::ContactResultCallback {
            const btCollisionObject* self = nullptr;
            const std::uint32_t* matrix = nullptr;
            int layer = 0;
            float depth = 0.f;
            btVector3 normal{0, 0, 0};
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                // Only static solids and kinematic bodies on a colliding layer push back. Dynamic
                // bodies are left to the solver, and triggers are not solid.
                const ObjectTag* t = TagOf(o);
                if (!t || o == self) return false;
                if (t->kind == ObjectKind::Trigger || t->noSolid) return false;
                if (t->kind == ObjectKind::Body && !t->body->kinematic) return false;
                return LayerIn(matrix[layer], t->layer);
            }
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                // Bullet gives penetration as a negative distance, so this is positive inside the
                // other shape and the largest value is the deepest contact.
                float d = -cp.getDistance();
                if (d > depth) {
                    depth = d;
                    // Bullet's normal points from its second object toward its first. It is
                    // flipped when this body is the second, so it always points the way out.
                    normal = w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
                }
                return 0;
            }
        };
        btRigidBody& body = *b.body;
        for (int pass = 0; pass < kRecoveryPasses; ++pass) {
            Deepest cb;
            cb.self = &body;
            cb.matrix = matrix;
            cb.layer = b.tag.layer;
            world.contactTest(&body, cb);
            if (cb.depth <= kRecoverySlop) break;
            btTransform t = body.getWorldTransform();
            // Leaves half the slop as overlap, so the next check stops there: a depth of 0.1 moves
            // the body 0.0975 and leaves 0.0025, below the limit of 0.005. Staying in slight touch
            // also lets the step report the contact.
            t.setOrigin(t.getOrigin() + cb.normal * (cb.depth - kRecoverySlop * 0.5f));
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
            world.updateSingleAabb(&body);
        }
    }

    // Copies simulated poses to the transforms and ends pending moves. The version is stored after
    // writing, or the next Sync would take physics' own change for a teleport.
    void WriteBack() {
        for (auto& bp : bodies) {
            BodyEntry& b = *bp;
            if (!b.inWorld) continue;
            Transform& t = b.rb->transform();
            if (b.kinematic) {
                if (b.moved) {
                    // Only what was asked for is written: a position request leaves the
                    // transform's rotation alone.
                    if (b.movePos) t.SetPosition(b.movePosition);
                    if (b.moveRot) t.SetRotation(b.moveRotation);
                    b.version = t.version();
                }
            } else if (b.body->isActive() || b.teleported) {
                const btTransform& w = b.body->getWorldTransform();
                Quat q = glm::normalize(ToQuat(w.getRotation()));
                Vec3 p = ToVec(w.getOrigin()) - q * b.com;
                // Equal poses are not written, so a body at rest does not raise its transform's
                // version.
                if (!Near(t.position(), p, 1e-6f)) t.SetPosition(p);
                if (!Near(t.rotation(), q)) t.SetRotation(q);
                b.version = t.version();
            }
            b.teleported = false;
            b.moved = b.movePos = b.moveRot = false;
        }
    }

    // Finds the collider pairs touching after the step and queues an event for each pair that was
    // not touching before. Lasting contacts are carried over without an event, so messages are
    // sent on entry only.
    void CollectContacts() {
        touchingNow.clear();
        events.clear();
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int points = m->getNumContacts();
            if (points == 0) continue;
            const ObjectTag* ta = TagOf(m->getBody0());
            const ObjectTag* tb = TagOf(m->getBody1());
            if (!ta || !tb) continue;
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                // A manifold joins two Bullet objects, but the contact belongs to parts, so the
                // child index of each point picks the collider. Two bodies can thus give several
                // pairs.
                ColliderEntry* ca = ta->ColliderAt(p.m_index0);
                ColliderEntry* cb = tb->ColliderAt(p.m_index1);
                if (!ca || !cb || ca == cb) continue;
                std::uint64_t key = PairKey(ca->id, cb->id);
                float d = p.getDistance();
                bool was = std::binary_search(touching.begin(), touching.end(), key);
                // A new pair must really touch, while an old one may open a little: a gap of 0.01
                // keeps a lasting contact but starts none. Without this a jittering body would
                // enter again and again.
                if (d > 0.f && !(was && d <= kStayDistance)) continue;
                // A pair often has several points; the first that counts supplies the event's
                // point and normal.
                if (std::find(touchingNow.begin(), touchingNow.end(), key) != touchingNow.end()) continue;
                touchingNow.push_back(key);
                if (was) continue;
                Event e;
                e.a = ca->id;
                e.b = cb->id;
                e.trigger = ca->trigger || cb->trigger;
                e.point = ToVec(p.getPositionWorldOnB());
                e.normalOnB = ToVec(p.m_normalWorldOnB);
                e.velocityA = ta->body ? ta->body->preStepVelocity : Vec3(0.f);
                e.velocityB = tb->body ? tb->body->preStepVelocity : Vec3(0.f);
                // A trigger's tag may name the body it rides on, but its side is reported as
                // still.
                if (ta->kind == ObjectKind::Trigger) e.velocityA = Vec3(0.f);
                if (tb->kind == ObjectKind::Trigger) e.velocityB = Vec3(0.f);
                events.push_back(e);
            }
        }
        // The binary search of the next step needs this order.
        std::sort(touchingNow.begin(), touchingNow.end());
        touching.swap(touchingNow);
    }

    ColliderEntry* Lookup(std::uint32_t id) const {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    }
    // Compares addresses without following them, so it may be asked about objects that no longer
    // exist.
    bool IsDead(const void* p) const { return std::find(dead.begin(), dead.end(), p) != dead.end(); }

    // One side's pointers, copied out of its record before sending, since a callback may remove
    // the record.
    struct Side {
        Collider* collider = nullptr;
        Rigidbody* body = nullptr;
    };

    // Both sides of one event are sent together: it is dropped only if a collider was removed
    // before the event began, and cut short if one is destroyed while it is being sent.
    void DeliverSide(const Event& ev, bool sideA, const Side& me, const Side& other) {
        // Sends the event to one side's listeners. `me` is the receiver and `other` is what it
        // met; `sideA` tells whether the receiver is the event's first collider, which sets the
        // sign of the normal and the velocity.
        if (IsDead(me.collider) || IsDead(other.collider)) return;
        Collision col;
        if (!ev.trigger) {
            col.collider = other.collider;
            col.gameObject = &other.collider->gameObject();
            col.rigidbody = other.body && !IsDead(other.body) ? other.body : nullptr;
            col.point = ev.point;
            // The receiver's normal points from the other collider toward it, so the two sides get
            // opposite normals.
            col.normal = sideA ? ev.normalOnB : -ev.normalOnB;
            col.relativeVelocity = sideA ? ev.velocityA - ev.velocityB : ev.velocityB - ev.velocityA;
        }
        // Components on the collider's own object hear of the contact, and so do those on its
        // body's object. When both are the same object it is told once.
        GameObject* targets[2] = {&me.collider->gameObject(),
                                  me.body && !IsDead(me.body) ? &me.body->gameObject() : nullptr};
        if (targets[1] == targets[0]) targets[1] = nullptr;
        for (GameObject* target : targets) {
            if (!target || IsDead(target) || IsDead(me.collider) || IsDead(other.collider)) continue;
            if (!target->activeInHierarchy()) continue;
            receivers.clear();
            // The list is taken before the first call, so components added by a callback miss this
            // event, while destroyed ones are set to nullptr by OnComponentDestroyed.
            target->GetComponents<Component>(receivers);
            for (std::size_t k = 0; k < receivers.size(); ++k) {
                Component* c = receivers[k];
                // Checked again before each component, because the call just made may have
                // destroyed or switched off anything involved.
                if (IsDead(target) || IsDead(me.collider) || IsDead(other.collider)) break;
                if (!target->activeInHierarchy()) break;
                if (!c || IsDead(c)) continue;
                if (ev.trigger) c->OnTriggerEnter(*other.collider);
                else c->OnCollisionEnter(col);
            }
        }
    }

    void Dispatch() {
        if (events.empty()) return;
        std::vector<Event> list;
        // The events are moved out first, so the loop does not depend on `events` while callbacks
        // run.
        list.swap(events);
        dispatching = true;
        dead.clear();
        for (const Event& ev : list) {
            // Looked up per event and not ahead of time, since a callback for an earlier event may
            // have unregistered either collider.
            ColliderEntry* a = Lookup(ev.a);
            ColliderEntry* b = Lookup(ev.b);
            if (!a || !b) continue;  // removed by an earlier callback
            Side sa{a->collider, a->body ? a->body->rb : nullptr};
            Side sb{b->collider, b->body ? b->body->rb : nullptr};
            DeliverSide(ev, true, sa, sb);
            // A body destroyed while the first side was told is dropped, so the second side does
            // not receive a dangling pointer.
            if (sa.body && IsDead(sa.body)) sa.body = nullptr;
            if (sb.body && IsDead(sb.body)) sb.body = nullptr;
            DeliverSide(ev, false, sb, sa);
        }
        dispatching = false;
        dead.clear();
        receivers.clear();
        list.clear();
        if (events.empty()) events.swap(list);  // keep the capacity
    }

    // An id can sit in either half of a key. Erasing keeps the rest in order, which the binary
    // search relies on.
    void DropPairsOf(std::uint32_t id) {
        for (auto it = touching.begin(); it != touching.end();) {
            if (std::uint32_t(*it >> 32) == id || std::uint32_t(*it & 0xffffffffu) == id) it = touching.erase(it);
            else ++it;
        }
    }
};

// ---- registration ---------------------------------------------------------------------

void PhysicsAccess::Register(PhysicsWorld& w, Collider& c) {
    // Registering twice keeps the first record.
    if (Entry(c)) return;
    auto& impl = *w.impl_;
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &c;
    e->id = g_nextColliderId++;
    Entry(c) = e.get();
    World(c) = &w;
    impl.byId[e->id] = e.get();
    impl.colliders.push_back(std::move(e));
    // The Bullet object is made in the next Sync, when the final transform and parents are known.
    impl.structureDirty = true;
}

void PhysicsAccess::Unregister(PhysicsWorld& w, Collider& c) {
    ColliderEntry* e = Entry(c);
    if (!e) return;
    auto& impl = *w.impl_;
    // Must come before the record is erased: it takes the shape out of the world or out of the
    // body's compound, and the shape is freed with the record.
    impl.Unplace(*e);
    impl.DropPairsOf(e->id);
    impl.byId.erase(e->id);
    Entry(c) = nullptr;
    World(c) = nullptr;
    impl.retired.clear();
    auto& list = impl.colliders;
    list.erase(std::remove_if(list.begin(), list.end(), [e](const auto& p) { return p.get() == e; }), list.end());
    impl.structureDirty = true;
}

void PhysicsAccess::Register(PhysicsWorld& w, Rigidbody& r) {
    if (Entry(r)) return;
    auto& impl = *w.impl_;
    auto b = std::make_unique<BodyEntry>();
    b->rb = &r;
    Entry(r) = b.get();
    World(r) = &w;
    impl.bodies.push_back(std::move(b));
    // Colliders already placed on their own may now belong to this body; the next Sync finds out
    // and moves them.
    impl.structureDirty = true;
}

void PhysicsAccess::Unregister(PhysicsWorld& w, Rigidbody& r) {
    BodyEntry* b = Entry(r);
    if (!b) return;
    auto& impl = *w.impl_;
    if (b->inWorld) impl.world.removeRigidBody(b->body.get());
    b->inWorld = false;
    // Parts lose their link, and triggers riding on the body lose their object too, because their
    // tag points at the record about to be freed. The next Sync places them again, under a
    // parent's body or as static colliders.
    for (auto& c : impl.colliders) {
        if (c->body != b) continue;
        if (c->object) {
            impl.world.removeCollisionObject(c->object.get());
            c->object.reset();
        }
        c->body = nullptr;
        c->placed = false;
        c->childIndex = -1;
    }
    Entry(r) = nullptr;
    World(r) = nullptr;
    auto& list = impl.bodies;
    list.erase(std::remove_if(list.begin(), list.end(), [b](const auto& p) { return p.get() == b; }), list.end());
    impl.structureDirty = true;
}

void PhysicsAccess::Wake(PhysicsWorld&, BodyEntry& b) {
    // Before its first Sync a body has no Bullet object to wake, and it starts awake anyway.
    if (b.body && !b.kinematic) b.body->activate(true);
}

// ---- PhysicsWorld ---------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(*this)), world_(&world) {
    // Damping is computed from the step length, and a Sync may come before the first Step, so a
    // usable value is needed from the start.
    impl_->stepDt = world.time.fixedDeltaTime > 0.f ? world.time.fixedDeltaTime : 0.02f;
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before their world; any still here forget it.
    for (auto& c : impl_->colliders) {
        // Clears the back pointers, so a component that outlives the world does not reach into
        // freed records.
        PhysicsAccess::Entry(*c->collider) = nullptr;
        PhysicsAccess::World(*c->collider) = nullptr;
    }
    for (auto& b : impl_->bodies) {
        PhysicsAccess::Entry(*b->rb) = nullptr;
        PhysicsAccess::World(*b->rb) = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (PhysicsWorld* p = world.GetSubsystem<PhysicsWorld>()) return *p;
    return world.AddSubsystem<PhysicsWorld>(world);
}

PhysicsWorld* PhysicsWorld::Find(World& world) { return world.GetSubsystem<PhysicsWorld>(); }

Vec3 PhysicsWorld::gravity() const { return ToVec(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(const Vec3& g) {
    impl_->world.setGravity(ToBt(g));
    // Bullet passes new gravity on to active bodies only. Setting it on each body here reaches
    // sleeping ones too and wakes them, so that they start to fall.
    for (auto& b : impl_->bodies) {
        if (!b->body || !b->useGravity) continue;
        b->body->setGravity(ToBt(g));
        if (!b->kinematic) b->body->activate(true);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    std::uint32_t* m = impl_->matrix;
    // Only a real change marks the table dirty, because the next Sync then takes every placed
    // object out of the world and adds it again.
    std::uint32_t before = m[a];
    if (ignore) {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    } else {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    }
    if (m[a] != before) impl_->matrixDirty = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return !LayerIn(impl_->matrix[a], b);
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

// Advances the simulation by exactly one step of `dt`. Messages come last, when transforms and
// contact lists are complete, so a callback may move, query or destroy things.
void PhysicsWorld::Step(float dt) {
    Impl& s = *impl_;
    if (dt <= 0.f) return;
    s.stepDt = dt;
    s.Sync();
    for (auto& b : s.bodies) {
        if (!b->inWorld) continue;
        if (b->teleported && !b->tag.noSolid) s.Recover(*b);
        // Saved before the solver acts, since afterwards the closing speed is gone: a ball landing
        // at 10 units per second would otherwise report about 0.
        b->preStepVelocity = b->kinematic ? Vec3(0.f) : ToVec(b->body->getLinearVelocity());
    }
    // Zero substeps makes Bullet take one step of this length, without keeping its own clock or
    // splitting time.
    s.world.stepSimulation(dt, 0);
    // Kinematic bodies got their sweep velocity during the step; contacts report it.
    for (auto& b : s.bodies)
        if (b->inWorld && b->kinematic) b->preStepVelocity = ToVec(b->body->getLinearVelocity());
    s.WriteBack();
    s.CollectContacts();
    s.Dispatch();
}

void PhysicsWorld::OnPostLateUpdate() {
    if (!DebugDraw::Enabled()) return;
    Impl& s = *impl_;
    // Game code has moved objects since the last step, so poses are brought up to date before they
    // are drawn.
    s.Sync();
    for (auto& c : s.colliders) {
        if (!c->object) continue;
        // Triggers are green and static solids grey. Bodies below are blue when kinematic, orange
        // when awake and brown when asleep.
        btVector3 color = c->trigger ? btVector3(0.2f, 1.f, 0.3f) : btVector3(0.6f, 0.6f, 0.6f);
        s.world.debugDrawObject(c->object->getWorldTransform(), c->object->getCollisionShape(), color);
    }
    for (auto& b : s.bodies) {
        if (!b->inWorld || b->tag.noSolid) continue;
        btVector3 color = b->kinematic          ? btVector3(0.3f, 0.5f, 1.f)
                          : b->body->isActive() ? btVector3(1.f, 0.6f, 0.1f)
                                                : btVector3(0.5f, 0.35f, 0.1f);
        s.world.debugDrawObject(b->body->getWorldTransform(), b->compound.get(), color);
    }
}

void PhysicsWorld::OnComponentDestroyed(Component& c) {
    Impl& s = *impl_;
    if (!s.dispatching) return;
    // Needed only while messages are being sent. The address also leaves the receiver list, so the
    // running loop skips it.
    s.dead.push_back(&c);
    for (Component*& r : s.receivers)
        if (r == &c) r = nullptr;
}

void PhysicsWorld::OnObjectDestroyed(GameObject& o) {
    if (impl_->dispatching) impl_->dead.push_back(&o);
}

// ---- queries --------------------------------------------------------------------------

namespace {

RaycastHit MakeHit(ColliderEntry& ce, const Vec3& point, const Vec3& normal, float distance) {
    RaycastHit h;
    h.point = point;
    // A zero normal is left as it is, since normalising it would divide by zero.
    h.normal = glm::length(normal) > 0.f ? glm::normalize(normal) : normal;
    h.distance = distance;
    h.collider = ce.collider;
    h.rigidbody = ce.body ? ce.body->rb : nullptr;
    // For a part of a body this is the body's transform, not that of the child object holding the
    // collider.
    h.transform = h.rigidbody ? &h.rigidbody->transform() : &ce.collider->transform();
    return h;
}

struct RayHitRecord {
    ColliderEntry* collider = nullptr;
    float fraction = 1.f;
    btVector3 normal{0, 0, 0};
};

// Collects ray hits through the query filter. A ray that starts inside a shape reports it at
// fraction 0 with no usable normal; such shapes do not count as hit.
struct RayCollector : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    bool all = false;
    std::vector<RayHitRecord> hits;  // every hit (all)
    RayHitRecord best;               // the closest hit so far (not all): no allocation per ray
    bool hasBest = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound Bullet puts the child's index here. Without shape information it is -1,
        // which a static solid or trigger ignores.
        int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* ce = filter.AcceptHit(r.m_collisionObject, part);
        // Returning the limit unchanged lets the ray go on past a shape that was filtered out or
        // that it started in.
        if (!ce || r.m_hitFraction <= 0.f) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (all) {
            // The limit stays at the full length, so shapes behind this one are still reported.
            hits.push_back({ce, r.m_hitFraction, n});
            return m_closestHitFraction;
        }
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        best = {ce, r.m_hitFraction, n};
        hasBest = true;
        return r.m_hitFraction;
    }
};

bool PrepareRay(const Vec3& direction, float& maxDistance, Vec3& dir) {
    float len = glm::length(direction);
    // Written as negated comparisons so that NaN is refused as well as zero and negative values.
    if (!(len > 1e-9f) || !(maxDistance > 0.f)) return false;
    dir = direction / len;
    // Callers turn hit fractions into distances with this shortened length: a fraction of 0.25 on
    // a ray of 40 is 10 units.
    maxDistance = std::min(maxDistance, kMaxRayLength);
    return true;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           RaycastHit* hit, QueryTriggerInteraction triggers) {
    Vec3 dir;
    if (!PrepareRay(direction, maxDistance, dir)) return false;
    impl_->Sync();
    RayCollector cb;
    cb.filter.mask = mask.bits;
    cb.filter.triggers = triggers == QueryTriggerInteraction::Collide;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasBest) return false;
    if (hit) {
        const RayHitRecord& r = cb.best;
        float d = r.fraction * maxDistance;
        *hit = MakeHit(*r.collider, origin + dir * d, ToVec(r.normal), d);
    }
    return true;
}

int PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                             std::vector<RaycastHit>& out, QueryTriggerInteraction triggers) {
    Vec3 dir;
    if (!PrepareRay(direction, maxDistance, dir)) return 0;
    impl_->Sync();
    RayCollector cb;
    cb.all = true;
    cb.filter.mask = mask.bits;
    cb.filter.triggers = triggers == QueryTriggerInteraction::Collide;
    impl_->world.rayTest(ToBt(origin), ToBt(origin + dir * maxDistance), cb);
    // Bullet reports hits in no useful order. With nearest first, the loop below keeps the first
    // hit of each collider: A at 0.2, B at 0.5 and A at 0.6 give A, then B.
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const RayHitRecord& a, const RayHitRecord& b) { return a.fraction < b.fraction; });
    int added = 0;
    for (std::size_t i = 0; i < cb.hits.size(); ++i) {
        const RayHitRecord& r = cb.hits[i];
        bool seen = false;  // a shape is reported once, at its nearest hit
        for (std::size_t j = 0; j < i; ++j) seen |= cb.hits[j].collider == r.collider;
        if (seen) continue;
        float d = r.fraction * maxDistance;
        out.push_back(MakeHit(*r.collider, origin + dir * d, ToVec(r.normal), d));
        ++added;
    }
    return added;
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              LayerMask mask, RaycastHit* hit, QueryTriggerInteraction triggers) {
    Vec3 dir;
    if (!PrepareRay(direction, maxDistance, dir) || !(radius > 0.f)) return false;
    impl_->Sync();
    struct Sweep : btCollisionWorld::ConvexResultCallback {
        QueryFilter filter;
        ColliderEntry* collider = nullptr;
        btVector3 point{0, 0, 0}, normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderEntry* ce = filter.AcceptHit(r.m_hitCollisionObject, part);
            // Shapes the sphere already overlaps at the start are not hits.
            if (!ce || r.m_hitFraction <= 0.f || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            collider = ce;
            point = r.m_hitPointLocal;
            normal = normalInWorld ? r.m_hitNormalLocal
                                   : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } cb;
    cb.filter.mask = mask.bits;
    cb.filter.triggers = triggers == QueryTriggerInteraction::Collide;
    btSphereShape sphere(radius);
    // Start and end share the same rotation, so the sphere only slides along the line.
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
    impl_->world.convexSweepTest(&sphere, from, to, cb, 0.f);
    if (!cb.collider) return false;
    // The fraction is how far the sphere's centre got before touching, so the distance is the
    // travel of the centre.
    if (hit) *hit = MakeHit(*cb.collider, ToVec(cb.point), ToVec(cb.normal), cb.m_closestHitFraction * maxDistance);
    return true;
}

namespace {

// Colliders touching or inside `shape` placed at `where`, each once, appended to `out`.
int OverlapShape(btCollisionWorld& world, const btCollisionShape& shape, const btTransform& where, LayerMask mask,
                 std::vector<Collider*>& out, QueryTriggerInteraction triggers) {
    struct Overlap : btCollisionWorld::ContactResultCallback {
        QueryFilter filter;
        const btCollisionObject* probe = nullptr;
        std::vector<Collider*>* out = nullptr;
        std::size_t first = 0;
        int added = 0;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // Bullet also reports near misses within its contact margin; a positive distance is a
            // gap and not an overlap.
            if (cp.getDistance() > 0.f) return 0;
            // The probe may come first or second in the pair, and the child index must be taken
            // from the other side.
            bool probeFirst = w0->getCollisionObject() == probe;
            const btCollisionObject* o = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            ColliderEntry* ce = filter.AcceptHit(o, probeFirst ? i1 : i0);
            if (!ce) return 0;
            // Several contact points or parts can lead to the same collider. Only entries added by
            // this call are searched, so a collider the caller already had in the list can appear
            // again.
            for (std::size_t k = first; k < out->size(); ++k)
                if ((*out)[k] == ce->collider) return 0;
            out->push_back(ce->collider);
            ++added;
            return 0;
        }
    } cb;
    // The probe never joins the world; it has no tag and lives only for this test.
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    probe.setWorldTransform(where);
    cb.filter.mask = mask.bits;
    cb.filter.triggers = triggers == QueryTriggerInteraction::Collide;
    cb.probe = &probe;
    cb.out = &out;
    cb.first = out.size();
    world.contactTest(&probe, cb);
    return cb.added;
}

}  // namespace

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Collider*>& out,
                                QueryTriggerInteraction triggers) {
    // Refuses empty and NaN sizes before doing any work, leaving `out` as it was.
    if (!(radius > 0.f)) return 0;
    impl_->Sync();
    btSphereShape sphere(radius);
    return OverlapShape(impl_->world, sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), mask, out,
                        triggers);
}

int PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, LayerMask mask,
                             std::vector<Collider*>& out, QueryTriggerInteraction triggers) {
    if (!(halfExtents.x > 0.f && halfExtents.y > 0.f && halfExtents.z > 0.f)) return 0;
    impl_->Sync();
    btBoxShape box(ToBt(halfExtents));
    box.setMargin(0.f);
    return OverlapShape(impl_->world, box, ToBt(center, rotation), mask, out, triggers);
}

}  // namespace engine
