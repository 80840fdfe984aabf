#include "debugger/simulator/TdDriverOptions.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

struct CoreName {
    const char* option;
    std::int32_t index;
    const char* checked;
};
constexpr CoreName kCores[] = {
    {"sam8", 0, "sam8"}, {"sam8x", 1, "sam8x"}, {"sam8xrc", 2, "sam8x"}, {"sam8xrcri", 3, "sam8xri"}, {"sam8xri", 4, "sam8xri"},
};

std::string FirstWord(const char* argument) {
    std::string text = argument;
    return text.substr(0, text.find(' '));
}

}  // namespace

std::string TdDriverOptions::Parse(std::int32_t argc, const char* const* argv) {
    bool seenD = false, seenCore = false, seenMapu = false, seenB = false, seenP = false;
    // An option that takes a value: the value is the next argument, never the rest of this one.
    const auto value = [&](int& i, const std::string& word, const std::string& prefix, const char* missing,
                           std::string& error) -> const char* {
        if (std::strlen(argv[i]) > word.size()) {
            error = prefix + "syntax error";
            return nullptr;
        }
        if (i >= argc - 1) {
            error = prefix + missing;
            return nullptr;
        }
        return argv[++i];
    };
    for (int i = 0; i < argc; ++i) {
        if (!argv[i] || argv[i][0] != '-') continue;
        const std::string word = FirstWord(argv[i]);
        std::string error;
        if (word == "-d") {
            if (seenD) return "Option: '-d <driver>' (driver type), multiply defined";
            const char* v = value(i, word, "Option: '-d <driver>' (driver type), ", "driver missing", error);
            if (!v) return error;
            if (std::strcmp(v, "sim") == 0) kind = 1;
            else if (std::strcmp(v, "emu") == 0) kind = 2;
            else if (std::strcmp(v, "generic") == 0) kind = 3;
            else return "Option: '-d driver' (driver type), has illegal argument";
            seenD = true;
        } else if (word == "--core") {
            if (seenCore) return "Option: '--core <type>', multiply defined";
            const char* v = value(i, word, "Option: '--core <type>', ", "type missing", error);
            if (!v) return error;
            std::string name = v;
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            const CoreName* found = nullptr;
            for (const CoreName& c : kCores)
                if (name == c.option) found = &c;
            if (!found) return "Option: '--core type', unknown type";
            core = found->index;
            coreName = found->checked;
            seenCore = true;
        } else if (word == "--mapu" && !seenMapu) {
            mapFromDebugFile = seenMapu = true;
        } else if (word == "-B" && !seenB) {
            batch = seenB = true;
        } else if (word == "-p" && !seenP) {
            if (i >= argc - 1) return "Option: '-p <file>', file missing";
            ddfPath = argv[++i];
            seenP = true;
        } else if (word == "--disable_interrupts") {
            disableInterrupts = true;
        }
    }
    kindText = kind == 1 ? "Simulator" : kind == 2 ? "Emulator" : "";
    return {};
}
