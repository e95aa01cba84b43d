/*
 * Builds the keyframe clips for the golem, blob and mine in code and registers them in the shared
 * animation library. Each builder returns one clip whose curves address child parts and properties
 * by string, so those names must match the animated hierarchy. First and last keys describe the
 * same pose, which lets a cycle repeat without a jump.
 */
#include "presentation/EnemyClips.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationLibrary.h"

namespace {

using engine::AnimationClip;
using engine::Vec3;
using I = engine::Interpolation;

AnimationClip GolemIdle() {
    AnimationClip c("GolemIdle", 2.4f, true);
    c.AddCurve("Body", "localScale.y", {{0.f, 1.f}, {1.2f, 1.035f}, {2.4f, 1.f}});
    c.AddCurve("Body", "localEulerAngles.z", {{0.f, 0.f}, {0.6f, 1.5f}, {1.8f, -1.5f}, {2.4f, 0.f}});
    c.AddCurve("LeftHand", "localPosition.y", {{0.f, 0.f}, {1.2f, 0.08f}, {2.4f, 0.f}});
    c.AddCurve("RightHand", "localPosition.y", {{0.f, 0.f}, {1.2f, 0.08f}, {2.4f, 0.f}});
    return c;
}

AnimationClip GolemWalk() {
    AnimationClip c("GolemWalk", 0.7f, true);
    c.AddCurve("Body", "localPosition.y", {{0.f, 0.f}, {0.175f, 0.22f}, {0.35f, 0.f}, {0.525f, 0.22f}, {0.7f, 0.f}});
    c.AddCurve("Body", "localEulerAngles.z", {{0.f, 0.f}, {0.175f, 5.f}, {0.35f, 0.f}, {0.525f, -5.f}, {0.7f, 0.f}});
    c.AddCurve("Body", "localEulerAngles.x", {{0.f, 6.f}, {0.7f, 6.f}}, I::Linear);
    // A foot slides back from 0.45 to -0.45 while its height keys stay at 0, then lifts to 0.35 on
    // the way forward. The right foot runs half a cycle (0.35 s) apart, and each hand swings
    // against the foot on its side.
    c.AddCurve("LeftFoot", "localPosition.z", {{0.f, 0.45f}, {0.35f, -0.45f}, {0.7f, 0.45f}});
    c.AddCurve("LeftFoot", "localPosition.y", {{0.f, 0.f}, {0.35f, 0.f}, {0.525f, 0.35f}, {0.7f, 0.f}});
    c.AddCurve("RightFoot", "localPosition.z", {{0.f, -0.45f}, {0.35f, 0.45f}, {0.7f, -0.45f}});
    c.AddCurve("RightFoot", "localPosition.y", {{0.f, 0.f}, {0.175f, 0.35f}, {0.35f, 0.f}, {0.7f, 0.f}});
    c.AddCurve("LeftHand", "localPosition.z", {{0.f, -0.4f}, {0.35f, 0.4f}, {0.7f, -0.4f}});
    c.AddCurve("RightHand", "localPosition.z", {{0.f, 0.4f}, {0.35f, -0.4f}, {0.7f, 0.4f}});
    return c;
}

AnimationClip BlobIdle() {
    AnimationClip c("BlobIdle", 1.2f, true);
    c.AddVectorCurve("Body", "localScale", {{0.f, Vec3(1.f)}, {0.6f, Vec3(1.08f, 0.9f, 1.08f)}, {1.2f, Vec3(1.f)}});
    return c;
}

AnimationClip BlobHop() {
    AnimationClip c("BlobHop", 0.45f, true);
    c.AddCurve("Body", "localPosition.y", {{0.f, 0.f}, {0.2f, 0.9f}, {0.4f, 0.f}, {0.45f, 0.f}});
    // The squash returns between 0.4 and 0.45 s, while the body is already down, so the landing
    // leads into the next take-off.
    c.AddVectorCurve("Body", "localScale",
                     {{0.f, Vec3(1.15f, 0.85f, 1.15f)}, {0.12f, Vec3(0.92f, 1.12f, 0.92f)}, {0.4f, Vec3(1.f)},
                      {0.45f, Vec3(1.15f, 0.85f, 1.15f)}});
    return c;
}

AnimationClip MineSpin() {
    AnimationClip c("MineSpin", 1.2f, true);
    // Linear keys keep the turn rate constant; easing would slow the spin at every loop.
    c.AddCurve("Body", "localEulerAngles.y", {{0.f, 0.f}, {1.2f, 360.f}}, I::Linear);
    // Half as large again as its collider: a mine must read as a hazard from the camera's height.
    constexpr float s = 1.5f;
    c.AddVectorCurve("Body", "localScale", {{0.f, Vec3(s)}, {0.3f, Vec3(s * 1.12f)}, {0.6f, Vec3(s)}, {0.9f, Vec3(s * 1.12f)},
                                            {1.2f, Vec3(s)}});
    return c;
}

}  // namespace

void AddEnemyClips() {
    engine::AnimationLibrary& lib = engine::AnimationLibrary::Get();
    // GolemIdle stands for the whole set, so a repeated call adds nothing.
    if (lib.Find("GolemIdle")) return;
    lib.Add(GolemIdle());
    lib.Add(GolemWalk());
    lib.Add(BlobIdle());
    lib.Add(BlobHop());
    lib.Add(MineSpin());
}
