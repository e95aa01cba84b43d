/*
 * Builds a state machine of parameters, states and transitions, from code or from JSON.
 * Transitions refer to states and parameters by index, with -1 as the "any state" source, so a
 * name must exist before a transition uses it; triggers are the exception and can be declared on
 * first use. The Add functions throw std::invalid_argument on bad input. LoadFile parses the text,
 * works out a name and hands over to FromJson, which goes through the same Add functions and turns
 * their exceptions into an error text and a null result.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>
#include <limits>

#include <fstream>
#include <stdexcept>

#include "engine/anim/AnimationLibrary.h"

namespace engine {

namespace {

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// `where` starts the error text and tells the position in the document. The returned reference
// points into `j`.
const Json& Required(const Json& j, const char* key, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) throw std::invalid_argument(where + ": missing \"" + key + "\"");
    return *it;
}

std::string Text(const Json& j, const char* key, const std::string& where) {
    const Json& v = Required(j, key, where);
    if (!v.is_string()) throw std::invalid_argument(where + ": \"" + key + "\" must be a text");
    return v.get<std::string>();
}

// A missing key gives the fallback, while a value of the wrong type throws, null included. true
// and false count as 1 and 0, so a bool parameter can write its default that way.
float Number(const Json& j, const char* key, float fallback, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>() ? 1.f : 0.f;
    if (!it->is_number()) throw std::invalid_argument(where + ": \"" + key + "\" must be a number");
    const double v = it->get<double>();
    // Checked as a double before narrowing, because converting a value outside the float range is
    // undefined behaviour; 1e39 is refused here.
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        throw std::invalid_argument(where + ": \"" + key + "\" is out of range (a number must lie within +-3.4e38)");
    return float(v);
}

// Null means the key is absent, which the caller may accept; a key that holds something other than
// a list throws.
const Json* List(const Json& j, const char* key, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return nullptr;
    if (!it->is_array()) throw std::invalid_argument(where + ": \"" + key + "\" must be a list");
    return &*it;
}

}  // namespace

AnimatorController::AnimatorController(std::string name) : name_(std::move(name)) {}

// The index stays valid as more states are added, since they are appended.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return int(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return int(i);
    return -1;
}

// `role` only words the error, as in: from state "Run" is unknown.
int AnimatorController::StateIndex(std::string_view name, const char* role) const {
    const int i = FindState(name);
    if (i < 0) throw std::invalid_argument(std::string(role) + " state " + Quoted(name) + " is unknown");
    return i;
}

// Finds the trigger or declares it, so a transition can name one that was not listed before. A
// name already taken by a bool, float or int throws instead of being reused.
int AnimatorController::TriggerIndex(std::string_view trigger) {
    int p = FindParameter(trigger);
    if (p < 0) {
        AddParameter(std::string(trigger), AnimatorParameterType::Trigger);
        return int(parameters_.size()) - 1;
    }
    if (parameters_[std::size_t(p)].type != AnimatorParameterType::Trigger)
        throw std::invalid_argument("parameter " + Quoted(trigger) + " is not a trigger");
    return p;
}

AnimatorController& AnimatorController::AddParameter(std::string name, AnimatorParameterType type,
                                                     float defaultValue) {
    if (name.empty()) throw std::invalid_argument("a parameter needs a name");
    // Names are unique across all types, as lookups go by name alone.
    if (FindParameter(name) >= 0) throw std::invalid_argument("parameter " + Quoted(name) + " is declared twice");
    parameters_.push_back(AnimatorParameter{std::move(name), type, defaultValue});
    return *this;
}

AnimatorController& AnimatorController::AddState(std::string name, std::string_view clipName, float speed,
                                                 std::optional<bool> loop) {
    if (name.empty()) throw std::invalid_argument("a state needs a name");
    if (name == "*") throw std::invalid_argument("\"*\" means any state and cannot name one");
    if (FindState(name) >= 0) throw std::invalid_argument("state " + Quoted(name) + " is declared twice");
    AnimatorState s;
    if (!clipName.empty()) {
        // The state keeps a pointer to the library's clip, whose address survives a replacement
        // under the same name. The clip must be in the library before the state is added.
        s.clip = AnimationLibrary::Get().Find(clipName);
        if (!s.clip) throw std::invalid_argument("state " + Quoted(name) + ": unknown clip " + Quoted(clipName));
    }
    s.name = std::move(name);
    s.speed = speed;
    // An explicit `loop` wins; otherwise the clip's own setting is copied now, and a state without
    // a clip does not loop. Replacing the clip later does not change this copy.
    s.loop = loop.value_or(s.clip && s.clip->loop());
    states_.push_back(std::move(s));
    // The first state added is the default until SetDefaultState picks another.
    if (defaultState_ < 0) defaultState_ = 0;
    return *this;
}

AnimatorController& AnimatorController::SetDefaultState(std::string_view name) {
    defaultState_ = StateIndex(name, "default");
    return *this;
}

AnimatorController& AnimatorController::AddTriggerTransition(std::string_view from, std::string_view to,
                                                             std::string_view trigger, bool canTransitionToSelf) {
    AnimatorTransition t;
    t.from = from == "*" ? -1 : StateIndex(from, "from");
    t.to = StateIndex(to, "to");
    // Resolved after both states, so an unknown state throws before a new trigger is declared.
    t.conditions.push_back(AnimatorCondition{TriggerIndex(trigger), AnimatorConditionMode::If, 0.f});
    t.canTransitionToSelf = canTransitionToSelf;
    return AddTransition(std::move(t));
}

AnimatorController& AnimatorController::AddExitTransition(std::string_view from, std::string_view to,
                                                          float exitTime) {
    AnimatorTransition t;
    t.from = from == "*" ? -1 : StateIndex(from, "from");
    t.to = StateIndex(to, "to");
    // With no conditions, the transition can be taken once this share of the clip has played: 0.9
    // of a 2 s clip is 1.8 s.
    t.exitTime = exitTime;
    return AddTransition(std::move(t));
}

// The last check for every transition, however it was built: the animator uses these numbers as
// indices without testing them again. Nothing is stored when a check throws.
AnimatorController& AnimatorController::AddTransition(AnimatorTransition t) {
    auto validState = [&](int s) { return s >= 0 && s < int(states_.size()); };
    if (!validState(t.to) || (t.from != -1 && !validState(t.from)))
        throw std::invalid_argument("transition names a state that does not exist");
    for (const AnimatorCondition& c : t.conditions)
        if (c.parameter < 0 || c.parameter >= int(parameters_.size()))
            throw std::invalid_argument("transition condition names a parameter that does not exist");
    // With neither, the transition would hold on every pass and leave its source state at once.
    if (t.conditions.empty() && !t.exitTime)
        throw std::invalid_argument("transition to " + Quoted(states_[std::size_t(t.to)].name) +
                                    " needs a trigger, a condition or an exit time");
    transitions_.push_back(std::move(t));
    return *this;
}

// Sections are read in the order parameters, states, default state, transitions, whatever their
// order in the file, because later ones look up names from earlier ones. On failure `error` holds
// the text, the half-built controller is destroyed and null is returned; on success `error` is not
// touched.
std::unique_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, std::string name,
                                                                 const std::string& source, std::string& error) {
    auto c = std::make_unique<AnimatorController>(std::move(name));
    const std::string file = "animator " + Quoted(source);
    try {
        if (!j.is_object()) throw std::invalid_argument(file + ": expected an object");
        if (const Json* params = List(j, "parameters", file)) {
            for (std::size_t i = 0; i < params->size(); ++i) {
                const Json& p = (*params)[i];
                const std::string where = file + ", parameter " + std::to_string(i);
                if (!p.is_object()) throw std::invalid_argument(where + ": expected an object");
                const std::string pname = Text(p, "name", where);
                const std::string type = p.contains("type") ? Text(p, "type", where) : "trigger";
                AnimatorParameterType t;
                if (type == "trigger") t = AnimatorParameterType::Trigger;
                else if (type == "bool") t = AnimatorParameterType::Bool;
                else if (type == "float") t = AnimatorParameterType::Float;
                else if (type == "int") t = AnimatorParameterType::Int;
                else throw std::invalid_argument(where + " (" + Quoted(pname) + "): type " + Quoted(type) +
                                                 " is not one of \"trigger\" \"bool\" \"float\" \"int\"");
                const float def = Number(p, "default", 0.f, where);
                // AddParameter does not know the position in the document, so it is put in front
                // here.
                try {
                    c->AddParameter(pname, t, def);
                } catch (const std::invalid_argument& e) {
                    throw std::invalid_argument(where + ": " + e.what());
                }
            }
        }
        const Json* states = List(j, "states", file);
        if (!states || states->empty()) throw std::invalid_argument(file + ": no \"states\"");
        for (std::size_t i = 0; i < states->size(); ++i) {
            const Json& s = (*states)[i];
            std::string where = file + ", state " + std::to_string(i);
            if (!s.is_object()) throw std::invalid_argument(where + ": expected an object");
            const std::string sname = Text(s, "name", where);
            where += " (" + Quoted(sname) + ")";
            std::string clip;
            // A missing or null clip leaves the name empty, which makes a state without a clip.
            if (auto it = s.find("clip"); it != s.end() && !it->is_null()) clip = Text(s, "clip", where);
            // Stays unset when the key is missing, so that AddState takes the clip's setting.
            std::optional<bool> loop;
            if (auto it = s.find("loop"); it != s.end()) {
                if (!it->is_boolean()) throw std::invalid_argument(where + ": \"loop\" must be true or false");
                loop = it->get<bool>();
            }
            const float speed = Number(s, "speed", 1.f, where);
            try {
                c->AddState(sname, clip, speed, loop);
            } catch (const std::invalid_argument& e) {
                throw std::invalid_argument(file + ": " + e.what());
            }
        }
        if (j.contains("defaultState")) {
            const std::string d = Text(j, "defaultState", file);
            // SetDefaultState would throw as well, but its message would lack the file.
            if (c->FindState(d) < 0) throw std::invalid_argument(file + ": default state " + Quoted(d) + " is unknown");
            c->SetDefaultState(d);
        }
        if (const Json* transitions = List(j, "transitions", file)) {
            for (std::size_t i = 0; i < transitions->size(); ++i) {
                const Json& tj = (*transitions)[i];
                const std::string where = file + ", transition " + std::to_string(i);
                if (!tj.is_object()) throw std::invalid_argument(where + ": expected an object");
                try {
                    AnimatorTransition t;
                    const std::string from = Text(tj, "from", where);
                    const std::string to = Text(tj, "to", where);
                    t.from = from == "*" ? -1 : c->StateIndex(from, "from");
                    t.to = c->StateIndex(to, "to");
                    // A trigger is shorthand for an If condition, placed ahead of the entries in
                    // "conditions"; all of them must hold together.
                    if (tj.contains("trigger"))
                        t.conditions.push_back(
                            AnimatorCondition{c->TriggerIndex(Text(tj, "trigger", where)), AnimatorConditionMode::If, 0.f});
                    if (const Json* conds = List(tj, "conditions", where)) {
                        for (std::size_t k = 0; k < conds->size(); ++k) {
                            const Json& cj = (*conds)[k];
                            // Leaves out the file and the transition, which the catch below puts
                            // in front.
                            const std::string cw = "condition " + std::to_string(k);
                            if (!cj.is_object()) throw std::invalid_argument(cw + ": expected an object");
                            const std::string param = Text(cj, "param", cw);
                            const int p = c->FindParameter(param);
                            // Unlike "trigger", a condition does not declare its parameter, whose
                            // type is needed to check the operator.
                            if (p < 0) throw std::invalid_argument(cw + ": parameter " + Quoted(param) + " is unknown");
                            const auto type = c->parameters()[std::size_t(p)].type;
                            std::string op = cj.contains("op") ? Text(cj, "op", cw) : "true";
                            AnimatorCondition cond{p, AnimatorConditionMode::If, Number(cj, "value", 0.f, cw)};
                            const bool numeric = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
                            // "true" works for every type and means not zero. "false" is refused
                            // for triggers, ">" and "<" need a float or an int, and "==" and "!="
                            // need an int, so "==" on a float throws.
                            if (op == "true") cond.mode = AnimatorConditionMode::If;
                            else if (op == "false" && type != AnimatorParameterType::Trigger) cond.mode = AnimatorConditionMode::IfNot;
                            else if (op == ">" && numeric) cond.mode = AnimatorConditionMode::Greater;
                            else if (op == "<" && numeric) cond.mode = AnimatorConditionMode::Less;
                            else if (op == "==" && type == AnimatorParameterType::Int) cond.mode = AnimatorConditionMode::Equals;
                            else if (op == "!=" && type == AnimatorParameterType::Int) cond.mode = AnimatorConditionMode::NotEqual;
                            else throw std::invalid_argument(cw + ": op " + Quoted(op) + " does not apply to parameter " +
                                                             Quoted(param));
                            t.conditions.push_back(cond);
                        }
                    }
                    // Left unset without the key, so having no exit time stays different from an
                    // exit time of 0.
                    if (tj.contains("exitTime")) t.exitTime = Number(tj, "exitTime", 1.f, where);
                    if (auto it = tj.find("canTransitionToSelf"); it != tj.end()) {
                        if (!it->is_boolean()) throw std::invalid_argument("\"canTransitionToSelf\" must be true or false");
                        t.canTransitionToSelf = it->get<bool>();
                    }
                    c->AddTransition(std::move(t));
                } catch (const std::invalid_argument& e) {
                    const std::string what = e.what();
                    // Errors from the readers called with `where` already start with it, while
                    // those from StateIndex, TriggerIndex, AddTransition and the conditions do
                    // not. Testing for the prefix avoids writing it twice and gives, for instance:
                    // animator "hero.json", transition 2: from state "Run" is unknown.
                    throw std::invalid_argument(what.rfind(where, 0) == 0 ? what : where + ": " + what);
                }
            }
        }
    } catch (const std::invalid_argument& e) {
        error = e.what();
        return nullptr;
    } catch (const Json::exception& e) {
        error = file + ": " + e.what();
        return nullptr;
    }
    return c;
}

std::unique_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "animator \"" + path + "\": cannot open the file";
        return nullptr;
    }
    Json j;
    try {
        j = Json::parse(in);
    } catch (const Json::parse_error& e) {
        error = "animator \"" + path + "\": " + e.what();
        return nullptr;
    }
    // The path "anim/hero.json" gives "hero". Only a ".json" at the very end is cut, so
    // "hero.json.bak" stays whole.
    std::string name = path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (auto dot = name.rfind(".json"); dot != std::string::npos && dot + 5 == name.size()) name.erase(dot);
    // A text under "name" in the document replaces the one from the path. A document that is not
    // an object falls through to FromJson, which reports it.
    if (j.is_object() && j.contains("name") && j["name"].is_string()) name = j["name"].get<std::string>();
    return FromJson(j, std::move(name), path, error);
}

}  // namespace engine
