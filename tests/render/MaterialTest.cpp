// Materials and renderer copies, without a GL context.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using namespace engine;

// Checks how materials store properties and how renderers keep private copies of them, all without
// a GL context. The first tests use bare materials; the fixture then puts shared material assets
// on renderers in a world. A renderer draws with the asset until material() or materials() is
// called, which makes a copy for that slot, and DrawMaterial tells which of the two is in use.
// Assigning a new material drops the copy and the tweens running on it. Ticking the world moves
// tweens on and completes destruction.
TEST(Material, StartsWithTheShaderDefaultsAndReadsAbsentPropertiesAsZero) {
    Material m(Shader::Find("Stylized"));
    EXPECT_EQ(m.GetColor("_Color"), Color(1.f));
    EXPECT_TRUE(m.HasProperty("_FlatRimSize"));
    EXPECT_FLOAT_EQ(m.GetFloat("_OutlineWidth"), 0.f);
    EXPECT_FALSE(m.HasProperty("_Nope"));
    EXPECT_EQ(m.GetColor("_Nope"), Color(0.f));
    // An absent matrix reads as the identity, whereas an absent colour reads as all zeros.
    EXPECT_EQ(m.GetMatrix("_Nope"), Mat4(1.f));
    m.SetMatrix("_Matrix_Inv_VP", Mat4(2.f));
    EXPECT_EQ(m.GetMatrix("_Matrix_Inv_VP"), Mat4(2.f));
    EXPECT_TRUE(m.HasProperty("_Matrix_Inv_VP"));
    // An unknown shader name falls back to the default shader rather than leaving none.
    Material fallback("No/Such/Shader");
    ASSERT_NE(fallback.shader(), nullptr);
    EXPECT_EQ(fallback.shader()->name(), "Stylized");
}

TEST(Material, CopyIsIndependentAndChangesBumpTheRevision) {
    Material a(Shader::Find("Unlit"));
    a.SetName("Switch");
    a.SetColor("_Color", Color(1, 0, 0, 1));
    Material b(a);
    // Copying a material marks the name, so a copy can be told from its asset.
    EXPECT_EQ(b.name(), "Switch (Instance)");
    // The copy gets a revision of its own, so equal contents do not mean equal revisions.
    EXPECT_NE(a.revision(), b.revision());
    b.SetColor("_Color", Color(0, 0, 1, 1));
    EXPECT_EQ(a.GetColor("_Color"), Color(1, 0, 0, 1));
    // The revision is compared for being different, not for a certain step, so how far it moves is
    // left open.
    auto rev = a.revision();
    a.SetFloat("_Whatever", 1.f);
    EXPECT_NE(a.revision(), rev);
    // Switching shaders keeps what was set and adds what the new shader declares.
    a.SetShader(Shader::Find("Stylized"));
    // The red was set under the previous shader; the new shader's default white must not overwrite
    // it.
    EXPECT_EQ(a.GetColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_TRUE(a.HasProperty("_EmissionColor"));
}

class RendererCopies : public ::testing::Test {
protected:
    void SetUp() override { RegisterRenderTypes(); }
    // Creates an object with one renderer and hands it the shared materials, one per slot. This
    // makes no copies yet.
    MeshRenderer& Add(const char* name, std::vector<Material*> mats) {
        auto* r = world.scene().CreateObject(name).AddComponent<MeshRenderer>();
        r->SetSharedMaterials(std::move(mats));
        return *r;
    }
    World world;
    // The renderers receive plain pointers to these two materials, which belong to the fixture, so
    // each test starts again from the shader defaults.
    Material asset{Shader::Find("Stylized")};
    Material second{Shader::Find("Stylized")};
};

TEST_F(RendererCopies, MaterialAccessMakesOneCopyPerRendererAndLeavesTheAsset) {
    MeshRenderer& a = Add("A", {&asset});
    MeshRenderer& b = Add("B", {&asset});
    // This has to come before the first call to material(), because that call itself creates the
    // copy.
    EXPECT_FALSE(a.HasInstance(0));
    Material* copy = a.material();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &asset);
    EXPECT_EQ(a.material(), copy);  // made once
    copy->SetColor("_EmissionColor", Color(2.1f, 0.49f, 0.49f, 0));
    EXPECT_EQ(asset.GetColor("_EmissionColor"), Color(0.f));
    // The second renderer shares the asset and has asked for no copy, so it must neither get one
    // nor see the new emission.
    EXPECT_EQ(b.DrawMaterial(0), &asset);
    EXPECT_EQ(a.DrawMaterial(0), copy);
    // sharedMaterial() keeps returning the asset even while a copy is being drawn.
    EXPECT_EQ(a.sharedMaterial(), &asset);
}

TEST_F(RendererCopies, SecondMaterialSlotHasItsOwnCopy) {
    MeshRenderer& lever = Add("Lever", {&asset, &second});
    Material* slot1 = lever.materials()[1];
    // The components go above 1, alpha included, and must come back unclamped.
    slot1->SetColor("_EmissionColor", Color(2.625f, 1.225f, 0.3955f, 3.5f));
    EXPECT_EQ(lever.DrawMaterial(1)->GetColor("_EmissionColor"), Color(2.625f, 1.225f, 0.3955f, 3.5f));
    EXPECT_EQ(second.GetColor("_EmissionColor"), Color(0.f));
    EXPECT_EQ(lever.materials().size(), 2u);
    // A slot beyond the list gives null and adds no slot.
    EXPECT_EQ(lever.material(5), nullptr);
}

TEST_F(RendererCopies, AssigningAMaterialDropsTheOldCopy) {
    MeshRenderer& body = Add("Body", {&asset});
    body.material()->SetColor("_FlatRimColor", Color(0.82f, 0.7f, 0.27f, 1));
    body.SetMaterial(&second);
    EXPECT_FALSE(body.HasInstance(0));
    EXPECT_EQ(body.DrawMaterial(0), &second);
    // The next write goes to a fresh copy of the new asset.
    body.material()->SetFloat("_FlatRimSize", 0.5f);
    EXPECT_FLOAT_EQ(body.DrawMaterial(0)->GetFloat("_FlatRimSize"), 0.5f);
    // The rim colour written before the switch lived in the dropped copy, so the new copy must
    // show the second asset's own value.
    EXPECT_EQ(body.DrawMaterial(0)->GetColor("_FlatRimColor"), second.GetColor("_FlatRimColor"));
    EXPECT_FLOAT_EQ(second.GetFloat("_FlatRimSize"), 0.f);
}

TEST_F(RendererCopies, EnabledRenderersAreKnownToTheRenderSystemUntilDisabledOrDestroyed) {
    MeshRenderer& r = Add("R", {&asset});
    // This is a reference to the live list, so the later counts see each change without fetching
    // it again.
    auto& list = RenderSystem::Of(world).renderers();
    EXPECT_EQ(std::count(list.begin(), list.end(), &r), 1);
    r.SetEnabled(false);
    EXPECT_EQ(std::count(list.begin(), list.end(), &r), 0);
    r.SetEnabled(true);
    r.gameObject().SetActive(false);
    EXPECT_EQ(std::count(list.begin(), list.end(), &r), 0);
    r.gameObject().SetActive(true);
    // Coming back must add the renderer exactly once; a count of 2 would mean it was registered
    // twice.
    EXPECT_EQ(std::count(list.begin(), list.end(), &r), 1);
    Destroy(r);
    // The list is checked after a tick that follows Destroy, and r must not be used from here on.
    world.Tick(0.016f);
    EXPECT_TRUE(list.empty());
}

TEST_F(RendererCopies, HeadlessFramesDrawNothingAndCostNothing) {
    Add("R", {&asset});
    world.Tick(0.016f);
    EXPECT_FALSE(RenderSystem::HasGL());
    EXPECT_EQ(RenderSystem::Of(world).framesDrawn(), 0u);
    Texture t;
    // Without a context the capture reports failure through its return value.
    EXPECT_FALSE(RenderSystem::Of(world).CaptureFrame(t));
}

TEST_F(RendererCopies, ColourTweensWriteTheTargetAndDieWithTheCopy) {
    MeshRenderer& r = Add("R", {&asset});
    Material* copy = r.material();
    copy->SetColor("_Color", Color(1, 1, 1, 1));
    DOFade(*copy, 0.f, 0.5f).SetEase(Ease::Linear);
    DOColor(*copy, Color(0, 0, 0, 1), 0.5f, "_EmissionColor").SetEase(Ease::Linear);
    // 15 ticks of 1/60 s are 0.25 s, half of the linear 0.5 s fade, so alpha falls from 1 to 0.5.
    // One tick moves it by about 0.033, which the tolerance of 0.04 covers.
    for (int i = 0; i < 15; ++i) world.Tick(1.f / 60.f);
    EXPECT_NEAR(copy->GetColor("_Color").a, 0.5f, 0.04f);
    EXPECT_NEAR(copy->GetColor("_Color").r, 1.f, 1e-6f);  // a fade touches alpha only
    EXPECT_TRUE(DOIsTweening(copy));
    // Assigning another material frees the copy; its tweens must go with it.
    r.SetMaterial(&second);
    // The copy is gone by now, so the pointer may be compared but no longer read through.
    EXPECT_FALSE(DOIsTweening(copy));
    // 30 ticks cover the tweens' whole 0.5 s, so one left behind would certainly have written
    // during this loop.
    for (int i = 0; i < 30; ++i) world.Tick(1.f / 60.f);  // would write freed memory
    EXPECT_EQ(asset.GetColor("_Color"), Color(1.f));
}

TEST_F(RendererCopies, SpriteRendererColourTweens) {
    auto* s = world.scene().CreateObject("Clock").AddComponent<SpriteRenderer>();
    s->color = Color(1, 1, 1, 0);
    DOColor(*s, Color(1, 1, 1, 0.55f), 0.225f);
    // 20 ticks are about 0.33 s, longer than the 0.225 s tween, so the end value is reached
    // whatever the easing.
    for (int i = 0; i < 20; ++i) world.Tick(1.f / 60.f);
    EXPECT_NEAR(s->color.a, 0.55f, 1e-4f);
    DOFade(*s, 0.f, 0.225f);
    for (int i = 0; i < 20; ++i) world.Tick(1.f / 60.f);
    EXPECT_NEAR(s->color.a, 0.f, 1e-4f);
    // A tween that has run to its end no longer counts as active on its target.
    EXPECT_FALSE(DOIsTweening(s));
}

}  // namespace
