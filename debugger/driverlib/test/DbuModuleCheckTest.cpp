/*
 * Runs a table of modules through DbuCheckModule and checks which ones it accepts for a given
 * core. Each case loads the globals auxRecord and names, from which two fake queries answer, then
 * compares the status and the text on stderr. An accepted module gives 0 and prints nothing; a
 * refused one gives 0xffff and a message naming the module.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "debugger/driverlib/DbuModuleCheck.h"

namespace {

// The debug information the check asks: the raw auxiliary record and the name map.
std::string auxRecord;
std::map<std::string, std::string> names;

std::uint32_t ModuleQuery(const char*, const char* query, char* out, std::uint32_t size) {
    if (std::strcmp(query, "T_AUX_1") != 0) return 0;
    // Copies at most size bytes and returns their number, with no terminating zero, since the
    // record is raw and may hold zero bytes.
    const std::size_t n = std::min<std::size_t>(auxRecord.size(), size);
    std::memcpy(out, auxRecord.data(), n);
    return static_cast<std::uint32_t>(n);
}
const char* MapName(const char* name) {
    const auto found = names.find(name);
    // The pointer refers into the map and lasts until names is assigned for the next case; null
    // means the module lacks that entry.
    return found == names.end() ? nullptr : found->second.c_str();
}

TEST(DbuModuleCheck, AcceptsAndRefuses) {
    struct Case {
        std::string aux;
        std::map<std::string, std::string> names;
        std::string core;
        std::uint16_t status;
        const char* warning;  // a piece of the text shown, or null for none
    };
    // The explicit lengths keep zero bytes that would otherwise end the literal. The first byte
    // carries the identity: 8 passes with 1, 2 and 3 behind it. Core names match without regard to
    // case, but sam8xri is refused for sam8x, so a shared beginning is not enough.
    const Case cases[] = {
        {"", {}, "", 0, nullptr},
        {std::string("\x08\x01\x02\x03", 4), {{"__core", "SAM8X"}, {"__code_model", "small"}, {"__data_model", "large"}},
         "sam8x", 0, nullptr},
        // Three bytes are too few to hold an identity: not checked.
        {std::string("\x05\x00\x00", 3), {}, "", 0, nullptr},
        {std::string("\x05\x00\x00\x00", 4), {}, "sam8", 0xffff, "Wrong target identity found.\nShould be: 8, but is: 5,"},
        {"", {{"__core", "sam8"}}, "", 0xffff, "The core type: --core sam8, of the module does not\nmatch the  core type: --core , for the debugger."},
        {"", {{"__core", "sam8xri"}}, "sam8x", 0xffff, "--core sam8xri, of the module"},
        {"", {{"__code_model", "huge"}}, "", 0xffff, "Not supported code model found: huge."},
        {"", {{"__data_model", "tiny"}}, "", 0xffff, "Not supported data model found: tiny."},
    };
    const DbuModuleQueries queries{ModuleQuery, MapName};
    for (const Case& c : cases) {
        auxRecord = c.aux;
        names = c.names;
        testing::internal::CaptureStderr();
        EXPECT_EQ(DbuCheckModule(queries, "app", c.core), c.status) << c.core;
        const std::string shown = testing::internal::GetCapturedStderr();
        if (c.warning) {
            EXPECT_NE(shown.find("Error found while loading module 'app':\n"), std::string::npos) << shown;
            EXPECT_NE(shown.find(c.warning), std::string::npos) << shown;
        } else {
            EXPECT_EQ(shown, "");
        }
    }
}

}  // namespace
