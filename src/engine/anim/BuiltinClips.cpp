/*
 * Builds six clips in code from short key lists and returns them by value in one vector. The two
 * looping clips, idle and walk, begin and end each curve on the same value, so the wrap shows no
 * jump. The others play once and end in a different pose from their first. Curves address their
 * targets by text, so the part and property names here must match those of the objects being
 * animated.
 */
#include "engine/anim/BuiltinClips.h"

namespace engine {

namespace {

using I = Interpolation;

AnimationClip CharacterIdle() {
    AnimationClip c("CharacterIdle", 2.f, true);
    // Breathing: up a little while slimming a little, and back.
    c.AddCurve("Body", "localScale.y", {{0.f, 1.f}, {1.f, 1.04f}, {2.f, 1.f}}, I::Smooth);
    // Both widths shrink as the height grows, which nearly keeps the volume: 1.04 * 0.985 * 0.985
    // is about 1.009 at the peak.
    c.AddCurve("Body", "localScale.x", {{0.f, 1.f}, {1.f, 0.985f}, {2.f, 1.f}}, I::Smooth);
    c.AddCurve("Body", "localScale.z", {{0.f, 1.f}, {1.f, 0.985f}, {2.f, 1.f}}, I::Smooth);
    return c;
}

AnimationClip CharacterWalk() {
    AnimationClip c("CharacterWalk", 0.5f, true);
    // Two steps per cycle: the body rises at each passing foot and leans toward the planted one.
    c.AddCurve("Body", "localPosition.y", {{0.f, 0.f}, {0.125f, 0.06f}, {0.25f, 0.f}, {0.375f, 0.06f}, {0.5f, 0.f}},
               I::Smooth);
    c.AddCurve("Body", "localEulerAngles.z", {{0.f, 0.f}, {0.125f, 3.f}, {0.25f, 0.f}, {0.375f, -3.f}, {0.5f, 0.f}},
               I::Smooth);
    // From 0 to 0.25 the left foot slides back on the ground, then it returns forward, lifted to
    // 0.06 at 0.375. The right foot does the same half a cycle apart, so one foot is down while
    // the other swings. Changing one foot's times means shifting the other's and the body's peaks
    // too.
    c.AddCurve("LeftFoot", "localPosition.z", {{0.f, 0.12f}, {0.25f, -0.12f}, {0.5f, 0.12f}}, I::Smooth);
    c.AddCurve("LeftFoot", "localPosition.y", {{0.f, 0.f}, {0.25f, 0.f}, {0.375f, 0.06f}, {0.5f, 0.f}}, I::Smooth);
    c.AddCurve("RightFoot", "localPosition.z", {{0.f, -0.12f}, {0.25f, 0.12f}, {0.5f, -0.12f}}, I::Smooth);
    c.AddCurve("RightFoot", "localPosition.y", {{0.f, 0.f}, {0.125f, 0.06f}, {0.25f, 0.f}, {0.5f, 0.f}}, I::Smooth);
    // Hands swing against the feet of their side.
    c.AddCurve("LeftHand", "localPosition.z", {{0.f, -0.08f}, {0.25f, 0.08f}, {0.5f, -0.08f}}, I::Smooth);
    c.AddCurve("RightHand", "localPosition.z", {{0.f, 0.08f}, {0.25f, -0.08f}, {0.5f, 0.08f}}, I::Smooth);
    return c;
}

AnimationClip CharacterPopIn() {
    AnimationClip c("CharacterPopIn", 0.35f, false);
    // Overshoots to 1.2, dips to 0.95 and settles at exactly 1, so the body is left at its normal
    // size.
    c.AddVectorCurve("Body", "localScale",
                     {{0.f, Vec3(0.f)}, {0.2f, Vec3(1.2f)}, {0.28f, Vec3(0.95f)}, {0.35f, Vec3(1.f)}}, I::Smooth);
    return c;
}

AnimationClip CharacterDeath() {
    AnimationClip c("CharacterDeath", 0.6f, false);
    c.AddVectorCurve("Body", "localScale",
                     {{0.f, Vec3(1.f)}, {0.15f, Vec3(1.3f, 0.5f, 1.3f)}, {0.6f, Vec3(1.1f, 0.7f, 1.1f)}}, I::Smooth);
    // The key at 0.15 holds the body upright until the squash is deepest; only then does it tip
    // over to 90 degrees.
    c.AddCurve("Body", "localEulerAngles.x", {{0.f, 0.f}, {0.15f, 0.f}, {0.5f, 90.f}}, I::Smooth);
    c.AddCurve("Body", "localPosition.y", {{0.f, 0.f}, {0.3f, 0.f}, {0.6f, -0.1f}}, I::Linear);
    return c;
}

AnimationClip PanelOn() {
    AnimationClip c("PanelOn", 0.25f, false);
    c.AddVectorCurve("", "localScale", {{0.f, Vec3(0.8f)}, {0.25f, Vec3(1.f)}}, I::Smooth);
    c.AddCurve("", "CanvasGroup.alpha", {{0.f, 0.f}, {0.25f, 1.f}}, I::Linear);
    // The event sits at the clip's full length, so it belongs to the finished pose; move both
    // together when changing the duration.
    c.AddEvent(0.25f, "SettingOn");
    return c;
}

AnimationClip PanelOff() {
    AnimationClip c("PanelOff", 0.25f, false);
    c.AddVectorCurve("", "localScale", {{0.f, Vec3(1.f)}, {0.25f, Vec3(0.8f)}}, I::Smooth);
    c.AddCurve("", "CanvasGroup.alpha", {{0.f, 1.f}, {0.25f, 0.f}}, I::Linear);
    c.AddEvent(0.25f, "SettingOff");
    return c;
}

}  // namespace

std::vector<AnimationClip> MakeBuiltinClips() {
    std::vector<AnimationClip> clips;
    clips.push_back(CharacterIdle());
    clips.push_back(CharacterWalk());
    clips.push_back(CharacterPopIn());
    clips.push_back(CharacterDeath());
    clips.push_back(PanelOn());
    clips.push_back(PanelOff());
    return clips;
}

}  // namespace engine
