/*
 * Converts plans between memory and their written forms: JSON in both directions, a short text for
 * people, and the presses recovered from a recorded pointer script. Both readers empty the output
 * plan first and append as they go, so after a false return it may still hold the entries before
 * the bad one. A wait is marked by a negative direction, and script reading yields none: idle
 * frames between presses leave no trace in the plan.
 */
#include "Moves.h"

#include <cmath>

namespace solver {

Json PlanToJson(const Plan& plan) {
    Json out = Json::array();
    for (const Move& m : plan) {
        // Written with "wait" as its single key, because the reader takes an object as a wait only
        // when it has no other key.
        if (m.wait()) { out.push_back({{"wait", m.hold}}); continue; }
        Json j = {{"dir", m.dir}, {"hold", m.hold}};
        if (m.turns()) j["turn"] = {{"at", m.turnAt}, {"dir", m.turnDir}};
        out.push_back(std::move(j));
    }
    return out;
}

namespace {
// Both bounds are inclusive, and `out` keeps its old value on failure. The value is read as a long
// long, so one too wide for an int is refused by the range test before it is narrowed.
bool WholeIn(const Json& j, const char* key, int lo, int hi, int& out) {
    if (!j.contains(key) || !j[key].is_number_integer()) return false;
    const long long v = j[key].get<long long>();
    if (v < lo || v > hi) return false;
    out = int(v);
    return true;
}
}  // namespace

bool PlanFromJson(const Json& j, Plan& plan, std::string& error) {
    plan.clear();
    if (!j.is_array()) { error = "\"plan\": expected a list of moves"; return false; }
    constexpr int kMaxFrames = 1 << 20;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& m = j[i];
        const std::string where = "\"plan\"[" + std::to_string(i) + "]: ";
        Move move;
        if (m.is_object() && m.contains("wait") && m.size() == 1 && WholeIn(m, "wait", 1, kMaxFrames, move.hold)) {
            // A default Move has direction 0, which would play as a push straight up.
            move.dir = -1;
        } else if (m.is_object() && WholeIn(m, "dir", 0, 15, move.dir) && WholeIn(m, "hold", 1, kMaxFrames, move.hold)) {
            if (m.contains("turn")) {
                const Json& t = m["turn"];
                // The turn must come before the release, so `hold` has to be read first: a hold of
                // 24 allows 0 to 23.
                if (!t.is_object() || !WholeIn(t, "at", 0, move.hold - 1, move.turnAt) ||
                    !WholeIn(t, "dir", 0, 15, move.turnDir)) {
                    error = where + "\"turn\" expects {\"at\": frames before the release, \"dir\": 0..15}";
                    return false;
                }
            }
        } else {
            error = where + "expected {\"dir\": 0..15, \"hold\": frames} or {\"wait\": frames}";
            return false;
        }
        plan.push_back(move);
    }
    return true;
}

std::string PlanText(const Plan& plan) {
    std::string s;
    for (const Move& m : plan) {
        if (!s.empty()) s += ", ";
        if (m.wait()) { s += "wait " + std::to_string(m.hold); continue; }
        s += "dir " + std::to_string(m.dir) + " hold " + std::to_string(m.hold);
        if (m.turns()) s += " (turn to " + std::to_string(m.turnDir) + " at " + std::to_string(m.turnAt) + ")";
    }
    return s.empty() ? "(no moves)" : s;
}

namespace {
// Inverse of Push for a pixel offset. Script y grows downwards, hence -dy; the angle is then 0 at
// the top and grows clockwise in steps of 22.5 degrees. Angles to the left come out negative and
// are wrapped: straight left is -90 degrees, step -4, direction 12.
int DirectionOf(double dx, double dy) {
    const int dir = int(std::lround(std::atan2(dx, -dy) / (2.0 * M_PI / 16.0)));
    return (dir % 16 + 16) % 16;
}
bool Number(const Json& e, const char* key, double& out) {
    if (!e.contains(key) || !e[key].is_number()) return false;
    out = e[key].get<double>();
    return std::isfinite(out);
}
}  // namespace

bool MovesOfScript(const Json& script, Plan& plan, std::string& error) {
    plan.clear();
    if (!script.is_object() || !script.contains("events") || !script["events"].is_array()) {
        error = "expected an object with a list of \"events\"";
        return false;
    }
    double downX = 0, downY = 0;
    long long pushFrame = 0;
    bool down = false, pushed = false;
    Move m;
    for (std::size_t i = 0; i < script["events"].size(); ++i) {
        const Json& e = script["events"][i];
        const std::string where = "\"events\"[" + std::to_string(i) + "]: ";
        if (!e.is_object() || !e.contains("type") || !e["type"].is_string() || !e.contains("frame") ||
            !e["frame"].is_number_integer() || e["frame"].get<long long>() < 0) {
            error = where + "expected {\"frame\": N, \"type\": \"down\", \"move\" or \"up\", ...}";
            return false;
        }
        const std::string type = e["type"];
        const long long frame = e["frame"];
        double x = 0, y = 0;
        if ((type == "down" || type == "move") && (!Number(e, "x", x) || !Number(e, "y", y))) {
            error = where + "a \"" + type + "\" needs numbers \"x\" and \"y\"";
            return false;
        }
        if (type == "down") {
            downX = x; downY = y; down = true; pushed = false;
        } else if (type == "move") {
            // Pointer motion with no finger down belongs to no press.
            if (!down) continue;
            // Script units are fractions of a 540 by 960 screen, so the offsets go back to pixels
            // first; otherwise the unequal sides would skew the angle.
            const int dir = DirectionOf((x - downX) * 540.0, (y - downY) * 960.0);
            if (!pushed) {
                m = Move{dir, 0, -1, 0};
                pushFrame = frame;
                pushed = true;
            } else if (dir != (m.turns() ? m.turnDir : m.dir)) {
                // Counted from the push, not from the press. With a push at frame 100, a turn at
                // 110 and a release at 124, turnAt is 10 and hold is 24.
                m.turnAt = int(frame - pushFrame);
                m.turnDir = dir;
            }
        } else if (type == "up") {
            if (pushed) {
                m.hold = int(frame - pushFrame);
                if (m.hold < 1 || (m.turns() && m.turnAt >= m.hold)) {
                    error = where + "a release before the push it ends";
                    return false;
                }
                plan.push_back(m);
            }
            // A second "up" then adds nothing. A press is stored only at its release, so one still
            // held when the script ends is left out.
            down = pushed = false;
        } else {
            error = where + "unknown event type \"" + type + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace solver
