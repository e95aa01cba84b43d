/*
 * Feeds scripted pointer presses, moves and lifts into Input by frame number. LoadFile reads and
 * parses the text and hands the result to LoadJson, which checks it and turns it into events_, a
 * list ordered by frame; Apply then finds one frame's events in that list and queues them. Loading
 * is all or nothing: a single fault leaves the list empty, so Apply queues nothing. Positions stay
 * fractions of the screen until Apply turns them into pixels, so a script does not depend on the
 * screen size.
 */
#include "engine/scene/PointerScript.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/platform/ExternalFile.h"
#include "engine/scene/JsonFile.h"

namespace engine {

namespace {
// A scripted hour at 60 frames a second with a move on every frame stays well within this.
constexpr std::size_t kMaxScriptBytes = 64 * 1024 * 1024;
}  // namespace

bool PointerScript::LoadFile(const std::string& path, std::vector<std::string>& errors) {
    // Cleared before reading, so a failed load does not leave the previous script playing.
    events_.clear();
    // A script may come from anywhere (--input): a regular file of bounded size and nesting.
    std::string text, error;
    Json script;
    // The chain stops at the first step that fails, so one message is added. Nesting is checked on
    // the raw text, before Parse builds a tree from it.
    if (platform::ReadExternalFile(path, kMaxScriptBytes, text, error) != platform::ReadStatus::Ok ||
        !platform::CheckJsonNesting(text, path, error) || !JsonFile::Parse(text, path, script, error)) {
        errors.push_back(error);
        return false;
    }
    return LoadJson(script, path, errors);
}

bool PointerScript::LoadJson(const Json& script, const std::string& fileName, std::vector<std::string>& errors) {
    events_.clear();
    // The caller's list may already hold messages; success and the cap below count only those
    // added after this point.
    const std::size_t before = errors.size();
    // A script that is not an object gets end() here, and the test below checks is_object() first,
    // so `list` is not dereferenced in that case.
    auto list = script.is_object() ? script.find("events") : script.end();
    if (!script.is_object() || list == script.end() || !list->is_array()) {
        errors.push_back(fileName + ": expected {\"events\": [ ... ]}");
        return false;
    }
    for (auto& [k, v] : script.items())
        // "plan": the moves a stage solution was made from; the events alone are played.
        if (k != "events" && k != "plan")
            errors.push_back(fileName + ": unknown key \"" + k + "\" (expected \"events\" or \"plan\")");

    std::vector<Event> events;
    std::uint64_t previousFrame = 0;
    // A script broken throughout reports its first problems and a count, not a line per fault.
    constexpr std::size_t kMaxReported = 50;
    std::size_t notShown = 0;
    // Trims this call's messages back to kMaxReported and adds the surplus to notShown: with 50
    // kept and 3 new ones, 3 are cut and counted.
    auto cap = [&] {
        if (errors.size() - before <= kMaxReported) return;
        notShown += errors.size() - before - kMaxReported;
        errors.resize(before + kMaxReported);
    };
    for (std::size_t i = 0; i < list->size(); ++i) {
        // Runs at the top because faulty events leave the loop body by `continue`, and before
        // errorsAtEvent is taken, since trimming later would upset that comparison.
        cap();
        const Json& e = (*list)[i];
        const std::string where = fileName + ": event " + std::to_string(i) + ": ";
        const std::size_t errorsAtEvent = errors.size();
        if (!e.is_object()) {
            errors.push_back(where + "expected an object {\"frame\", \"type\", \"x\", \"y\"}, found " +
                             JsonFile::KindOf(e));
            continue;
        }
        Event ev;
        for (auto& [k, v] : e.items())
            if (k != "frame" && k != "type" && k != "x" && k != "y")
                errors.push_back(where + "unknown key \"" + k + "\" (expected \"frame\" \"type\" \"x\" \"y\")");

        auto frame = e.find("frame");
        // A negative or fractional number is refused here, not rounded.
        if (frame == e.end() || !frame->is_number_unsigned())
            errors.push_back(where + "frame: expected a frame number 0 or more");
        else
            ev.frame = frame->get<std::uint64_t>();

        auto type = e.find("type");
        std::string typeName = type != e.end() && type->is_string() ? type->get<std::string>() : std::string();
        if (typeName == "down") ev.type = Type::Down;
        else if (typeName == "move") ev.type = Type::Move;
        else if (typeName == "up") ev.type = Type::Up;
        else errors.push_back(where + "type: expected one of \"down\" \"move\" \"up\"");

        auto x = e.find("x"), y = e.find("y");
        bool hasX = x != e.end(), hasY = y != e.end();
        if (hasX != hasY) {
            errors.push_back(where + "expected both \"x\" and \"y\" or neither");
        } else if (hasX) {
            bool ok = true;
            for (auto [name, it] : {std::pair{"x", x}, std::pair{"y", y}}) {
                if (!it->is_number() || !(it->get<double>() >= 0.0 && it->get<double>() <= 1.0)) {
                    errors.push_back(where + name + ": expected a screen fraction from 0 to 1");
                    ok = false;
                }
            }
            if (ok) {
                ev.hasPosition = true;
                ev.x = x->get<float>();
                ev.y = y->get<float>();
            }
        } else if (ev.type != Type::Up && !typeName.empty()) {
            errors.push_back(where + "\"" + typeName + "\" needs \"x\" and \"y\"");
        }
        // A faulty event is dropped before the order check, so its frame does not become the one
        // later events are measured against.
        if (errors.size() != errorsAtEvent) continue;
        // Equal frames are allowed and keep their file order. After frames 10 and 5, a 7 is also
        // reported, because it is still compared with 10.
        if (!events.empty() && ev.frame < previousFrame) {
            errors.push_back(where + "frame " + std::to_string(ev.frame) + " comes after frame " +
                             std::to_string(previousFrame) + ": frames may not go down");
            continue;
        }
        // An "up" without a place lifts where the last event left the pointer, even when that
        // event is queued in the same frame and not yet applied.
        if (!ev.hasPosition && !events.empty() && events.back().hasPosition) {
            ev.hasPosition = true;
            ev.x = events.back().x;
            ev.y = events.back().y;
        }
        previousFrame = ev.frame;
        events.push_back(ev);
    }
    cap();
    if (notShown > 0) errors.push_back(fileName + ": " + std::to_string(notShown) + " more problems not shown");
    // Unknown keys count too, so a misspelt key rejects the whole script.
    if (errors.size() != before) return false;
    events_ = std::move(events);
    return true;
}

// Keeps no play position: calling it twice for a frame queues its events twice, and events of a
// frame it is not called for are not made up later.
void PointerScript::Apply(std::uint64_t frame, Input& input) const {
    // The binary search relies on the rising frame order that LoadJson enforces.
    auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                  [](const Event& e, std::uint64_t f) { return e.frame < f; });
    for (auto it = first; it != events_.end() && it->frame == frame; ++it) {
        // Fractions count from the top left; screen pixels from the bottom left.
        Vec2 pixels{it->x * float(input.screenWidth), (1.f - it->y) * float(input.screenHeight)};
        // On a 1280 by 720 screen, x 0.25 and y 0.25 give pixel 320, 540.
        switch (it->type) {
            case Type::Down: input.QueueDown(pixels); break;
            case Type::Move: input.QueueMove(pixels); break;
            case Type::Up:
                // A lift still has no position here only when no event before it had one, as in a
                // script that opens with a bare "up".
                if (it->hasPosition) input.QueueUp(pixels);
                else input.QueueUp();
                break;
        }
    }
}

}  // namespace engine
