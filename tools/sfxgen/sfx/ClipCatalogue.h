#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sfx/Buffer.h"

namespace sfx {

enum class ClipKind { Effect, Slot, Music };

// One clip the game loads: what it is for, the file it is written to and how to make it.
struct ClipSpec {
    ClipKind kind;
    int index;         // effect id value, or effect source slot number; 0 for music
    std::string name;  // effect id name, the slot's purpose, or the music track's name
    std::string file;  // file name inside the sound directory
    std::function<Channels()> render;
};

// Every clip, effects in id order, then slots in slot order, then the music.
const std::vector<ClipSpec>& clipCatalogue();

}  // namespace sfx
