/*
 * Gives physics tests a world of their own and helpers that fill it. Box and Sphere create an
 * object, place it, set its layer, add the collider and last the optional body, then return a
 * reference to the object, which the scene holds. Frame advances the world by one step length, so
 * a count of frames is also a count of physics steps. Recorder, added to such an object, keeps the
 * messages it hears.
 */
#pragma once
// A world stepped in whole fixed steps, and quick ways to put boxes and spheres in it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

using namespace engine;

enum class Body { None, Dynamic, Kinematic };

// Counts the contact messages its object receives.
struct Recorder : Component {
    // Pointers to the colliders, good for comparing while those still exist. Collisions are stored
    // as copies.
    std::vector<Collider*> triggers;
    std::vector<Collision> collisions;
    std::function<void(Collider&)> onTrigger;
    std::function<void(Collision&)> onCollision;
    void OnTriggerEnter(Collider& other) override {
        // Stored before the callback runs, because a callback may destroy the object this recorder
        // sits on.
        triggers.push_back(&other);
        if (onTrigger) onTrigger(other);
    }
    void OnCollisionEnter(Collision& c) override {
        collisions.push_back(c);
        if (onCollision) onCollision(c);
    }
};

class PhysicsFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    // Must equal the time passed to Tick, or a frame would hold no step or several.
    PhysicsFixture() { world.time.fixedDeltaTime = kStep; }

    GameObject& Box(const char* name, Vec3 pos, Vec3 size, Body body = Body::None, bool trigger = false,
                    const char* layer = "Default") {
        GameObject& o = world.scene().CreateObject(name);
        o.transform().SetPosition(pos);
        o.SetLayer(LayerFromName(layer));
        auto* c = o.AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        AddBody(o, body);
        return o;
    }

    GameObject& Sphere(const char* name, Vec3 pos, float radius, Body body = Body::None, bool trigger = false,
                       const char* layer = "Default") {
        GameObject& o = world.scene().CreateObject(name);
        o.transform().SetPosition(pos);
        o.SetLayer(LayerFromName(layer));
        auto* c = o.AddComponent<SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        AddBody(o, body);
        return o;
    }

    // Returns null for Body::None, so callers that set body fields have to check.
    static Rigidbody* AddBody(GameObject& o, Body body) {
        if (body == Body::None) return nullptr;
        auto* rb = o.AddComponent<Rigidbody>();
        rb->isKinematic = body == Body::Kinematic;
        return rb;
    }

    // One frame holding exactly one fixed step.
    void Frame() { world.Tick(kStep); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    World world;
};

}  // namespace physics_test
