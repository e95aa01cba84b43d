/*
 * Lists the clips as data, pairing each kind, index and file name with a function that renders it.
 * The helpers effect and slot derive the file names, and mono adapts recipes that return a single
 * buffer. Building the list renders no audio; that happens when a caller invokes a spec's render.
 */
#include "sfx/ClipCatalogue.h"

#include <cstdio>

#include "sfx/Recipes.h"

namespace sfx {

namespace {
// Wraps the recipe's one buffer as a one-channel clip. The function pointer is captured by value,
// so it outlives this call.
std::function<Channels()> mono(Buffer (*fn)()) {
    return [fn] { return Channels{fn()}; };
}

ClipSpec effect(int id, const char* name, Buffer (*fn)()) {
    return {ClipKind::Effect, id, name, std::string("effect_") + name + ".wav", mono(fn)};
}

// The number is padded to two digits, so slot 3 with "door" gives slot_03_door.wav.
ClipSpec slot(int n, const char* what, Buffer (*fn)()) {
    char file[64];
    std::snprintf(file, sizeof file, "slot_%02d_%s.wav", n, what);
    return {ClipKind::Slot, n, what, file, mono(fn)};
}

std::vector<ClipSpec> build() {
    using namespace recipe;
    // Position in this list does not set the index; the number in each row does, so reordering
    // rows leaves indices and file names unchanged. Music bypasses mono because its recipe
    // supplies the channels itself.
    return {
        // The value is the index into the sound manager's effect clip table.
        effect(0, "Button", button),
        effect(1, "NewChapter", newChapter),
        effect(2, "Door_Open", doorOpen),
        effect(3, "Door_Close", doorClose),
        effect(4, "Canon", cannon),
        effect(5, "Exit", exitPortal),
        effect(6, "skill2", skill),
        effect(7, "Clock", clock),
        effect(8, "WithClock", withClock),
        effect(9, "PlayerDie", playerDie),
        effect(10, "PlayerAppear", playerAppear),
        effect(11, "Fail", fail),
        effect(12, "StandAppear1", standAppear1),
        effect(13, "StandAppear2", standAppear2),
        effect(14, "StandAppear2With", standAppear2With),
        effect(15, "Lever", lever),
        effect(16, "SwitchFake", switchFake),
        effect(17, "None", none),
        // Pre-placed sources; slot 4 is never played but the row has no gaps.
        slot(0, "switch", switchPress),
        slot(1, "switch_abnormal", switchAbnormal),
        slot(2, "new_chapter", chapterAnnouncement),
        slot(3, "door", door),
        slot(4, "spare", spare),
        slot(5, "goal", goal),
        slot(6, "rewind", rewind),
        slot(7, "rewind_clock", rewindClock),
        slot(8, "rewind_clock_warp", rewindClockWarp),
        slot(9, "appear", appear),
        slot(10, "stand", standRisen),
        slot(11, "puzzle_stand", puzzleStandRisen),
        slot(12, "lever", leverPull),
        slot(13, "prison", prisonRise),
        {ClipKind::Music, 0, "main", "music_main.wav", [] { return recipe::music(); }},
    };
}
}  // namespace

const std::vector<ClipSpec>& clipCatalogue() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static const std::vector<ClipSpec> catalogue = build();
    return catalogue;
}

}  // namespace sfx
