// The contact shadow: on the ground right under its object, fading and shrinking with height,
// gone over a gap, and never caught on the object's own colliders.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "presentation/BlobShadow.h"

using engine::Vec3;

class BlobShadowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PhysicsWorld::Of(world);
        // A floor slab with its top at y 0 from x -5 to 5, and a raised block (top at y 2) at x 8.
        Box("Floor", Vec3(0.f, -0.5f, 0.f), Vec3(10.f, 1.f, 10.f));
        Box("Block", Vec3(8.f, 1.f, 0.f), Vec3(2.f, 2.f, 2.f));
        shadowMaterial = std::make_unique<engine::Material>(engine::Shader::Find("Unlit/Transparent"));
        shadowMaterial->SetColor("_Color", engine::Color(0.1f, 0.1f, 0.3f, 1.f));

        hero = &world.scene().CreateObject("Hero");
        hero->SetLayer(8);
        // The figure's own body would stop the ray at its feet if it were ground.
        hero->AddComponent<engine::BoxCollider>()->size = Vec3(1.f, 2.f, 1.f);
        engine::GameObject& pic = world.scene().CreateObject("Shadow", &hero->transform());
        picture = pic.AddComponent<engine::MeshRenderer>();
        picture->SetSharedMaterial(shadowMaterial.get());
        shadow = hero->AddComponent<BlobShadow>();
        shadow->m_tfShadow = &pic.transform();
        shadow->m_size = 2.f;
        shadow->m_maxHeight = 6.f;
        shadow->m_alpha = 0.6f;
    }
    void Box(const char* name, Vec3 pos, Vec3 size) {
        engine::GameObject& o = world.scene().CreateObject(name);
        o.transform().SetPosition(pos);
        o.AddComponent<engine::BoxCollider>()->size = size;
    }
    void PlaceAt(Vec3 p) {
        hero->transform().SetPosition(p);
        world.Tick(1.f / 60.f);
    }
    float Alpha() const { return picture->DrawMaterial(0)->GetColor("_Color").a; }
    Vec3 ShadowAt() const { return shadow->m_tfShadow->position(); }
    float ShadowSize() const { return shadow->m_tfShadow->localScale().x; }

    engine::World world;
    std::unique_ptr<engine::Material> shadowMaterial;
    engine::GameObject* hero = nullptr;
    engine::MeshRenderer* picture = nullptr;
    BlobShadow* shadow = nullptr;
};

TEST_F(BlobShadowTest, LiesOnTheGroundUnderTheObjectAndFadesWithHeight) {
    struct Case {
        Vec3 at;
        float groundY, height, alpha, size;
    };
    const Case cases[] = {
        {{1.f, 0.f, 2.f}, 0.f, 0.f, 0.6f, 2.f},              // standing on the floor
        {{-2.f, 3.f, 1.f}, 0.f, 3.f, 0.3f, 2.f * 0.775f},    // halfway up: half as dark, smaller
        {{8.f, 2.f, 0.f}, 2.f, 0.f, 0.6f, 2.f},              // on the raised block
        {{8.f, 5.f, 0.f}, 2.f, 3.f, 0.3f, 2.f * 0.775f},
    };
    for (const Case& c : cases) {
        PlaceAt(c.at);
        ASSERT_TRUE(picture->enabled()) << c.at.x << ", " << c.at.y;
        EXPECT_NEAR(shadow->groundDistance(), c.height, 1e-3f);
        EXPECT_NEAR(ShadowAt().x, c.at.x, 1e-4f);
        EXPECT_NEAR(ShadowAt().z, c.at.z, 1e-4f);
        EXPECT_NEAR(ShadowAt().y, c.groundY + shadow->m_lift, 1e-3f);
        EXPECT_NEAR(Alpha(), c.alpha, 1e-3f);
        EXPECT_NEAR(ShadowSize(), c.size, 1e-3f);
    }
    // The shared material keeps its own colour: each shadow darkens its own copy.
    EXPECT_FLOAT_EQ(shadowMaterial->GetColor("_Color").a, 1.f);
}

TEST_F(BlobShadowTest, HiddenOverAGapOrTooHighAndBackOnLanding) {
    PlaceAt({20.f, 0.f, 0.f});  // off the floor's edge
    EXPECT_FALSE(picture->enabled());
    EXPECT_LT(shadow->groundDistance(), 0.f);
    PlaceAt({0.f, 7.f, 0.f});  // above the floor, higher than the fade-out height
    EXPECT_FALSE(picture->enabled());
    PlaceAt({0.f, 0.f, 0.f});
    EXPECT_TRUE(picture->enabled());
    EXPECT_NEAR(Alpha(), 0.6f, 1e-3f);
}

TEST_F(BlobShadowTest, TriggersAndMaskedLayersAreNotGround) {
    engine::GameObject& zone = world.scene().CreateObject("Zone");
    zone.transform().SetPosition({0.f, 1.5f, 0.f});
    auto* trigger = zone.AddComponent<engine::BoxCollider>();
    trigger->size = Vec3(4.f, 1.f, 4.f);
    trigger->isTrigger = true;
    PlaceAt({0.f, 3.f, 0.f});
    EXPECT_NEAR(shadow->groundDistance(), 3.f, 1e-3f);  // through the trigger to the floor
    // Only the block's layer counts as ground: over the floor there is none.
    world.scene().Find("Block")->SetLayer(9);
    shadow->m_groundMask.bits = 1u << 9;
    PlaceAt({0.f, 1.f, 0.f});
    EXPECT_FALSE(picture->enabled());
    PlaceAt({8.f, 3.f, 0.f});
    EXPECT_NEAR(shadow->groundDistance(), 1.f, 1e-3f);
}
