#pragma once
// Stand-in for the phones' haptics plug-in: one kind of pulse, the short "selection" tick.
// There is no fallback to a plain vibration.
//
// Every request is counted (tests read the count). With the device backend the pulse is also
// played as a short rumble on the first SDL haptic device, when the machine has one; without a
// device nothing visible happens.
#include <cstdint>

namespace sdk {

class Haptics {
public:
    enum class Backend { None, Device };

    // Device opens SDL's haptic subsystem on the first pulse (the desktop app picks it).
    static void UseBackend(Backend backend);
    static Backend backend();

    // One selection-type haptic.
    static void Selection();

    // Pulses requested since start (or since ClearRecord), whatever the backend did with them.
    static std::uint64_t selectionCount();
    static void ClearRecord();
    // True once a device was opened and takes rumble pulses.
    static bool hasDevice();
    // Closes the device, if one was opened.
    static void Shutdown();
};

}  // namespace sdk
