#pragma once
// The enemies' procedural clips, added to the animation library once at start-up. They drive
// parts of an enemy rig ("Body", "LeftFoot", "RightFoot", "LeftHand", "RightHand"), never the
// enemy object itself, whose place belongs to the patrol, the nav agent or the physics.
//   "GolemIdle"  2.4 s, loops: a slow heavy breath with a little sway
//   "GolemWalk"  0.7 s, loops: two stomping steps, the body rocks, fists swing
//   "BlobIdle"   1.2 s, loops: the body squashes and stretches
//   "BlobHop"    0.45 s, loops: a hop per cycle
//   "MineSpin"   1.2 s, loops: the body turns round and its spikes pulse
void AddEnemyClips();
