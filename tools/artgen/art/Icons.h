#pragma once
// Vector icons as shapes in a -1..1 box (y up), to be drawn in a unit frame.
#include "art/Shape.h"

namespace art {

class Icons {
public:
    static Shape speaker();
    static Shape speakerWaves();
    static Shape muteCross();
    static Shape musicNote();
    static Shape phone();
    static Shape vibration();  // short zig-zags on both sides of the phone
    // A diagonal bar from top-left to bottom-right, and the gap it cuts into an icon.
    static Shape slash();
    static Shape slashGap();
    static Shape gear();
    // Counter-clockwise circular arrow with its head at the top right.
    static Shape retryArrow();
    // A band along a circle from `fromDeg` counter-clockwise to `toDeg`, a head at `toDeg`.
    static Shape arcArrow(Vec2 centre, float radius, float fromDeg, float toDeg, float width, float head);
    static Shape skipForward();  // two triangles and a bar
    static Shape cross();        // an X
    // A hand with the index finger up, its tip at kFingertip; the creases go on top of it.
    static constexpr Vec2 kFingertip{-0.1f, 0.87f};
    static Shape handPointer();
    static Shape handCreases();
    static Shape playTriangle();
};

}  // namespace art
