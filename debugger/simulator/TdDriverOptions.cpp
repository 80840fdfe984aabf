/*
 * Turns the debugger's command line into the fields of TdDriverOptions in one pass from left to
 * right. The first bad option ends the pass with its message, and fields set by earlier options
 * keep their new values. An option's value is the following argument, which the pass then steps
 * over. Arguments that match no option are ignored. Messages for -d and --core are written out in
 * place, while those for --mapu, -B and -p are built from resource strings with built-in
 * fallbacks.
 */
#include "debugger/simulator/TdDriverOptions.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"

namespace {

struct CoreName {
    const char* option;
    std::int32_t index;
    const char* checked;
};
// Several cores share one checked name: --core sam8xrc gives index 2 but coreName "sam8x", the
// name the driver's module check is given.
constexpr CoreName kCores[] = {
    {"sam8", 0, "sam8"}, {"sam8x", 1, "sam8x"}, {"sam8xrc", 2, "sam8x"}, {"sam8xrcri", 3, "sam8xri"}, {"sam8xri", 4, "sam8xri"},
};

// The driver base's options (--mapu, -B, -p) report through resource strings, each built from
// the option's spelling and its description.
constexpr unsigned kMultiplyDefined = 26634, kSyntaxError = 26635, kMissingArgument = 26636;
constexpr unsigned kBatchText = 26637, kDdfText = 26638, kMapuText = 26639;

// A loaded resource string wins over the built-in text. The default case answers the --mapu
// description, so a new id needs a case of its own.
std::string Text(unsigned id) {
    std::string text;
    if (LoadResourceString(id, text)) return text;
    switch (id) {
    case kMultiplyDefined: return "Option: '%1%' %2% multiply defined";
    case kSyntaxError: return "Option: '%1%' %2% syntax error";
    case kMissingArgument: return "Option: '%1%' %2% missing argument";
    case kBatchText: return "(enable batch mode)";
    case kDdfText: return "(device description file name)";
    default: return "(memory map TAVRO)";
    }
}

// The option replaces %1% and the description %2%: a repeated -B gives "Option: '-B' (enable batch
// mode) multiply defined" with the built-in texts.
std::string GenericError(unsigned format, const char* option, unsigned description) {
    return ResFormatStr(ResFormat(Text(format).c_str()) % option % Text(description));
}

// Without a space, find answers npos and the whole argument is returned.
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
        // Text after the first word means that the value was joined to the option: "--core sam8"
        // as one argument has 11 characters against 6 and is a syntax error.
        if (std::strlen(argv[i]) > word.size()) {
            error = prefix + "syntax error";
            return nullptr;
        }
        if (i >= argc - 1) {
            error = prefix + missing;
            return nullptr;
        }
        // Moving the caller's index keeps the loop from reading the value as an option. The value
        // may itself start with '-', so "-d -B" fails as an illegal driver type.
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
            // Core names match in any case, unlike the -d values. The unsigned char parameter
            // keeps tolower from getting a negative number.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            const CoreName* found = nullptr;
            for (const CoreName& c : kCores)
                if (name == c.option) found = &c;
            if (!found) return "Option: '--core type', unknown type";
            core = found->index;
            coreName = found->checked;
            seenCore = true;
        } else if (std::strcmp(argv[i], "--mapu") == 0) {
            // The whole argument is compared here, so "--mapu x" matches no branch and is ignored.
            if (seenMapu) return GenericError(kMultiplyDefined, "--mapu", kMapuText);
            mapFromDebugFile = seenMapu = true;
        } else if (std::strncmp(argv[i], "-B", 2) == 0) {
            if (seenB) return GenericError(kMultiplyDefined, "-B", kBatchText);
            // The two-character prefix match also claims longer arguments, so "-Bx" is an error
            // rather than ignored. The same holds for -p.
            if (argv[i][2] != '\0') return GenericError(kSyntaxError, "-B", kBatchText);
            batch = seenB = true;
        } else if (std::strncmp(argv[i], "-p", 2) == 0) {
            if (seenP) return GenericError(kMultiplyDefined, "-p file", kDdfText);
            if (argv[i][2] != '\0') return GenericError(kSyntaxError, "-p file", kDdfText);
            if (i >= argc - 1) return GenericError(kMissingArgument, "-p file", kDdfText);
            ddfPath = argv[++i];
            seenP = true;
        } else if (word == "--disable_interrupts") {
            disableInterrupts = true;
        }
    }
    // Reached only when every option was good. Kinds 0 and 3 leave the text empty.
    kindText = kind == 1 ? "Simulator" : kind == 2 ? "Emulator" : "";
    return {};
}
