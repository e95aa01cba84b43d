#pragma once
// Runs an AnimatorController on a scene object: parameters (triggers, bools, floats, ints), the
// current state and its clip, transitions and clip events.
//
// When it runs: once per frame in the World's OnPostUpdate phase (after Update and after the
// tweens), through AnimatorSystem, on scaled time unless `unscaledTime` is set. Each pass:
// advance the state's time, write the pose, fire the clip events passed over (each once per
// pass of the clip, also when one frame jumps over several), then take at most one transition
// and pose the new state at its start. A trigger stays set until a transition uses it (which
// clears it) or it is reset. Enabling the animator (also by activating its object) puts it back
// in the default state with every parameter at its default, as mainstream engines do.
//
// Properties a state's clip leaves alone but some other state's clip animates are put back to
// the values they had when the animator first ran ("write defaults"), so a walk's bob does not
// freeze when the character stops.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
public:
    static constexpr const char* kTypeName = "Animator";
    static void Reflect(TypeBuilder<Animator>& t);

    std::string controller;     // controller name, found in AnimatorControllerLibrary
    float speed = 1.f;          // multiplies every state's speed; negative counts as 0
    bool unscaledTime = false;  // run on real time (keeps going at time scale 0)

    // Uses this controller instead of the named one (and starts it from its default state).
    void SetController(const AnimatorController* c);
    const AnimatorController* runtimeController();

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name);  // still set (not yet used by a transition)
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name);
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name);

    // Switches now to a state, at a normalised time of its clip; it is posed on the next pass.
    void Play(std::string_view stateName, float normalizedTime = 0.f);
    const std::string& currentStateName();  // empty without a controller
    bool IsInState(std::string_view stateName);
    // Time in the state over the clip's length: the whole part counts finished loops. 1 for a
    // state without a clip.
    float normalizedTime();
    float stateTime() const { return float(stateTime_); }

    // One pass over `dt` seconds (AnimatorSystem calls it; tests may too).
    void Evaluate(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Rest {
        std::string path;
        AnimationProperties::Kind kind;
        std::string property;  // custom properties only
        Vec3 vector{0.f};
        float value = 0.f;
        bool known = false;
    };

    void Bind();
    bool EnsureBound();
    void EnterState(int state);
    void CaptureRest();
    void WriteDefaults();
    void SampleCurrent();
    void FireEvents(double from, double to, unsigned generation);
    bool SendEvent(const std::string& function);
    int PickTransition() const;
    bool ConditionHolds(const AnimatorCondition& c) const;
    int Param(std::string_view name, AnimatorParameterType type, const char* what);
    void WarnOnce(const std::string& message);

    const AnimatorController* ctrl_ = nullptr;
    std::vector<float> params_;
    std::vector<Rest> rest_;
    std::vector<std::string> warned_;
    int state_ = -1;
    double stateTime_ = 0.0;
    unsigned generation_ = 0;
    bool bound_ = false;
    bool restCaptured_ = false;
    bool pendingDefaults_ = false;
};

}  // namespace engine
