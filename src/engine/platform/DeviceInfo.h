#pragma once
// What the platform tells about the device the game runs on.
#include <string>

namespace engine::platform {

enum class PlatformKind { Android, IPhone, Desktop };

class DeviceInfo {
public:
    static PlatformKind Kind();
    // A stable identifier of this device for this application: 32 lower-case hex digits, an
    // application-keyed HMAC of the machine id (the machine id itself never leaves this class).
    // A machine without one gets a random id kept in the fallback file. Computed once.
    static std::string UniqueIdentifier();
    // Where a machine without a machine id keeps its random one (the data directory).
    static void SetFallbackFile(const std::string& path);
    // The identifier derived from a given machine id (what UniqueIdentifier computes).
    static std::string IdentifierFromMachineId(const std::string& machineId);
    // The machine id a file holds (32 hex digits, first word of the file); empty when the file
    // holds none or is no small regular file (the fallback sits in the player's data folder).
    static std::string MachineIdFromFile(const std::string& path);
};

}  // namespace engine::platform
