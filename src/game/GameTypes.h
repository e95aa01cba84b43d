#pragma once
// Registers every game component type and game enumeration with the type registry, so scene
// files can name them and state dumps show them. Safe to call more than once.
void RegisterGameTypes();
