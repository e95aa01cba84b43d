#pragma once
// A world with one object to tween, stepped at a fixed frame time.
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

class TweenFixture : public ::testing::Test {
protected:
    engine::World world;
    engine::GameObject& object = world.scene().CreateObject("Mover");
    engine::Transform& tf = object.transform();

    void Tick(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) world.Tick(dt);
    }
    float X() const { return tf.localPosition().x; }
};
