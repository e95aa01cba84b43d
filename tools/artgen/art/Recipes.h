#pragma once
// The picture recipes, by group; each adds its pictures to the list in a fixed order.
#include <vector>

#include "art/Picture.h"

namespace art::recipes {

void addInterface(std::vector<Picture>& out);  // buttons, switches, panels
void addLettering(std::vector<Picture>& out);  // title, prompt, badges
void addWorld(std::vector<Picture>& out);      // joystick, arrow, clock, face, portal, particles
void addChapters(std::vector<Picture>& out);   // the four chapter pictures
void addTutorials(std::vector<Picture>& out);  // hand, arrows, hints, figures, skeleton
void addStartup(std::vector<Picture>& out);    // publisher splash, promotion posters
void addCards(std::vector<Picture>& out);      // the pictures of the tutorial cards

}  // namespace art::recipes
