#pragma once
// The state machine an Animator runs: parameters, states (each a clip at a speed) and the
// transitions between them. Built in code or read from JSON:
//
//   {
//     "parameters": [ {"name": "Walk", "type": "trigger"},
//                     {"name": "Speed", "type": "float", "default": 0} ],
//     "defaultState": "Idle",
//     "states": [ {"name": "Idle", "clip": "CharacterIdle"},
//                 {"name": "Walk", "clip": "CharacterWalk", "speed": 1.5, "loop": true},
//                 {"name": "Hidden"} ],                      // no clip: a state that poses nothing
//     "transitions": [
//       {"from": "*", "to": "Walk", "trigger": "Walk"},        // "*": from any state
//       {"from": "Appear", "to": "Idle", "exitTime": 1.0},     // at the end of the clip
//       {"from": "Idle", "to": "Run",
//        "conditions": [{"param": "Speed", "op": ">", "value": 0.5}]} ]   // ops: > < == != true false
//   }
//
// A trigger a transition names is declared by it if "parameters" does not list it. The first
// state is the default unless "defaultState" says otherwise. A transition fires when all its
// conditions hold and, with an exit time, once the state's normalised time has reached it; the
// transitions from any state are tried first, then those of the current state, each in the order
// given, and at most one fires per frame. A transition from any state does not go to the state it
// is already in unless "canTransitionToSelf" is true. Switches are immediate (no cross-fade).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

enum class AnimatorParameterType { Trigger, Bool, Float, Int };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultValue = 0.f;  // bools and triggers: 0 or 1
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.f;
};

struct AnimatorState {
    std::string name;
    const AnimationClip* clip = nullptr;  // none: a state that poses nothing, length 0
    float speed = 1.f;
    bool loop = false;
};

struct AnimatorTransition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;  // normalised time of the state
    bool canTransitionToSelf = false;
};

class AnimatorController {
public:
    explicit AnimatorController(std::string name);

    // Building in code; each throws std::invalid_argument naming what is wrong.
    AnimatorController& AddParameter(std::string name, AnimatorParameterType type, float defaultValue = 0.f);
    // `clipName` empty for a state without a clip; `loop` defaults to the clip's own flag.
    AnimatorController& AddState(std::string name, std::string_view clipName, float speed = 1.f,
                                 std::optional<bool> loop = std::nullopt);
    AnimatorController& SetDefaultState(std::string_view name);
    // `from` "*" is any state. The trigger is declared if it is not a parameter yet.
    AnimatorController& AddTriggerTransition(std::string_view from, std::string_view to, std::string_view trigger,
                                             bool canTransitionToSelf = false);
    AnimatorController& AddExitTransition(std::string_view from, std::string_view to, float exitTime = 1.f);
    AnimatorController& AddTransition(AnimatorTransition transition);

    // Reads a controller; nullptr with `error` naming the source, the item and what is wrong.
    static std::unique_ptr<AnimatorController> FromJson(const Json& j, std::string name, const std::string& source,
                                                        std::string& error);
    static std::unique_ptr<AnimatorController> LoadFile(const std::string& path, std::string& error);

    const std::string& name() const { return name_; }
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorState>& states() const { return states_; }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
    int defaultState() const { return defaultState_; }
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;

private:
    int StateIndex(std::string_view name, const char* role) const;  // throws when unknown
    int TriggerIndex(std::string_view trigger);

    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    int defaultState_ = -1;
};

}  // namespace engine
