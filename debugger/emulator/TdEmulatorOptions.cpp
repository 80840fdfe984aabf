/*
 * Turns the command line into option fields in one left-to-right pass. Arguments that match no
 * known option are skipped in silence, and a repeated option overwrites its earlier value. Only a
 * bad core type ends the pass with an error text; a bad filler byte just warns.
 */
#include "debugger/emulator/TdEmulatorOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "debugger/driverlib/DbuMessages.h"

namespace {

// The index in this table is the value stored in core, so the order matters: "SAM8X" is
// lowercased, matches the second entry and gives 1.
constexpr const char* kCores[] = {"sam8", "sam8x", "sam8xrc", "sam8xrcri", "sam8xri"};

// The whole text must be consumed: "1F" gives 31, while "1G" stops at the G and fails. Signs are
// refused because strtoul would accept them.
bool Hex(const char* text, unsigned long& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 16);
    return errno == 0 && *end == 0 && text[0] != '-' && text[0] != '+';
}

}  // namespace

// On an error return, options parsed before the failing one keep their new values.
std::string TdEmulatorOptions::Parse(std::int32_t argc, const char* const* argv) {
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        if (!a || a[0] != '-') continue;
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        // The value of an option is the next argument, which is examined in its turn too.
        if (std::strcmp(a, "-B") == 0) batch = true;
        else if (std::strcmp(a, "-p") == 0 && next) ddfPath = next;
        else if (std::strcmp(a, "--core") == 0) {
            if (!next) return "Option: '--core <type>', type missing";
            std::string name = next;
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            const auto found = std::find_if(std::begin(kCores), std::end(kCores), [&](const char* c) { return name == c; });
            if (found == std::end(kCores)) return "Option: '--core type', unknown type";
            core = static_cast<std::int32_t>(found - std::begin(kCores));
        } else if (std::strcmp(a, "--suppress_download") == 0) suppressDownload = true;
        else if (std::strcmp(a, "--verify_download") == 0) verifyDownload = true;
        else if (std::strcmp(a, "--flash_debugging") == 0) flashDebugging = true;
        else if (std::strncmp(a, "-sp", 3) == 0) portSetup = a + 3;
        else if (std::strcmp(a, "-sl") == 0) logName = next ? next : "";
        else if (std::strcmp(a, "-ef") == 0) {
            // Parsed wide so that "100" (256) is rejected instead of being cut to 0.
            unsigned long value = 0;
            if (Hex(next, value) && value <= 0xFF) {
                filler = static_cast<std::uint8_t>(value);
                fillerDefined = true;
            } else {
                DbuWarningF("Illegal hexadecimal value for -ef option. The value 0xFF will be used.");
                filler = 0xFF;
                fillerDefined = false;
            }
        } else if (std::strcmp(a, "-ei") == 0) clockSource = 4;
        else if (std::strcmp(a, "-ex") == 0) clockSource = 6;
        else if (std::strcmp(a, "-ea") == 0) clockSource = 0;
        else if (std::strcmp(a, "-et") == 0 && next) clockCount = static_cast<std::uint16_t>(std::strtoul(next, nullptr, 10));
    }
    return {};
}
