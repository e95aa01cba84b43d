#pragma once
// A scripted finger for headless runs, tests and replays:
//   {"events": [ {"frame": 30,  "type": "down", "x": 0.5, "y": 0.7},
//                {"frame": 31,  "type": "move", "x": 0.5, "y": 0.6},
//                {"frame": 150, "type": "up"} ]}
// x and y are fractions of the screen (the window's play area, bars left out: Input's
// screenWidth/Height), (0, 0) top left and (1, 1) bottom right; "move" keeps
// the pointer held; "up" may leave out x and y (it lifts where the pointer is). Frames are
// World::time.frameCount before the Tick they belong to (0 is the first frame) and never go
// down; several events may share a frame and are applied in file order.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace engine {

class Input;

class PointerScript {
public:
    enum class Type { Down, Move, Up };
    struct Event {
        std::uint64_t frame = 0;
        Type type = Type::Down;
        // False only for an "up" written without x and y before any event with a place.
        bool hasPosition = false;
        float x = 0.f, y = 0.f;  // screen fractions, origin top left
    };

    // On failure the script is left empty and every problem is in `errors`, each naming the
    // file and the event index.
    bool LoadFile(const std::string& path, std::vector<std::string>& errors);
    bool LoadJson(const Json& script, const std::string& fileName, std::vector<std::string>& errors);

    // Queues the events of `frame` into `input` in screen pixels (origin bottom left). Call it
    // once per frame, before World::Tick of that frame.
    void Apply(std::uint64_t frame, Input& input) const;

    const std::vector<Event>& events() const { return events_; }
    // The frame of the last event; 0 for an empty script.
    std::uint64_t lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

private:
    std::vector<Event> events_;
};

}  // namespace engine
