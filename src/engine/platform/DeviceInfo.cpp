/*
 * Derives an application-specific device identifier from a machine id, and picks the platform kind
 * at compile time. UniqueIdentifier tries two system files, then the fallback file, then random
 * bytes it tries to store there, and runs the result through a keyed hash. The identifier is held
 * for the life of the process, so SetFallbackFile has to come before the first UniqueIdentifier
 * call to matter.
 */
#include "engine/platform/DeviceInfo.h"

#include "engine/platform/ExternalFile.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine::platform {

namespace {

// This application's key for device identifiers: different applications on one machine get
// unrelated identifiers from the same machine id.
constexpr const char* kAppKey = "b7d3c1e0-5a94-4f62-9c8e-2f1a6d0e4b37/stepback";

// High nibble first, two digits per byte: 0x4f becomes "4f".
std::string Hex(const unsigned char* bytes, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

std::string ReadMachineId(const char* path) { return DeviceInfo::MachineIdFromFile(path); }

}  // namespace

std::string DeviceInfo::MachineIdFromFile(const std::string& path) {
    std::string text, error;
    if (ReadExternalFile(path, 4096, text, error) != ReadStatus::Ok) return {};
    // Extraction skips leading whitespace and stops at the next, so the newline written after a
    // stored id is not counted in the 32 characters.
    std::istringstream in(text);
    std::string id;
    if (!(in >> id)) return {};
    if (id.size() != 32) return {};
    for (char c : id)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    return id;
}

PlatformKind DeviceInfo::Kind() {
#if defined(__ANDROID__)
    return PlatformKind::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return PlatformKind::IPhone;
#else
    return PlatformKind::Desktop;
#endif
}

std::string DeviceInfo::IdentifierFromMachineId(const std::string& machineId) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), machineId.data(), int(machineId.size()), reinterpret_cast<const unsigned char*>(kAppKey),
         std::char_traits<char>::length(kAppKey), mac, &len);
    // The MAC has 32 bytes; the first 16 give the 32 digits promised.
    return Hex(mac, 16);
}

namespace {
std::string& FallbackFile() {
    static std::string path;
    return path;
}
}  // namespace

void DeviceInfo::SetFallbackFile(const std::string& path) { FallbackFile() = path; }

std::string DeviceInfo::UniqueIdentifier() {
    // The initialiser runs once, even when several threads make the first call together.
    static const std::string id = [] {
    const std::string& fallbackFile = FallbackFile();
    std::string machine = ReadMachineId("/etc/machine-id");
    if (machine.empty()) machine = ReadMachineId("/var/lib/dbus/machine-id");
    if (machine.empty() && !fallbackFile.empty()) {
        machine = ReadMachineId(fallbackFile.c_str());
        if (machine.empty()) {
            unsigned char bytes[16];
            if (RAND_bytes(bytes, sizeof bytes) == 1) {
                // 16 bytes give 32 hex digits, the form MachineIdFromFile accepts, so a later
                // start reads the same id back.
                machine = Hex(bytes, sizeof bytes);
                // Kept only in a regular file: a pipe in its place would block the write.
                std::error_code ec;
                // The error_code overload does not throw, and a file that does not exist yet
                // passes the test below, so the first run can create it.
                const auto status = std::filesystem::status(fallbackFile, ec);
                if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status))
                    std::ofstream(fallbackFile) << machine << "\n";
            }
        }
    }
    return IdentifierFromMachineId(machine);
    }();
    return id;
}

}  // namespace engine::platform
