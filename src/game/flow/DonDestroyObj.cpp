/*
 * Opts the object out of scene unloading when it awakes.
 */
#include "flow/DonDestroyObj.h"

#include "engine/core/GameObject.h"

void DonDestroyObj::Awake() { gameObject().DontDestroyOnLoad(); }
