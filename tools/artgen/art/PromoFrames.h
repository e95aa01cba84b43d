#pragma once
// Frames of the promotional clips of the publisher's other titles (the cross-promotion button
// plays them). Each promotion is a short loop of a little scene drawn from our own shapes.
#include <string>

#include "art/Canvas.h"

namespace art {

class PromoFrames {
public:
    static constexpr int kCount = 3;
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 240;
    static constexpr int kFrames = 48;  // one loop
    static constexpr int kFps = 24;

    static std::string name(int promo);   // "promo_0", ...
    static std::string title(int promo);  // lettering shown in the clip
    // Frame `frame` of `frames` of promotion `promo`, drawn over the whole canvas.
    static void draw(Canvas& c, int promo, int frame, int frames);
};

}  // namespace art
