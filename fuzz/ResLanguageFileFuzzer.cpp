// Feeds arbitrary bytes to the language resource file reader: it must refuse or accept every
// input without a fault, name the line of every refusal, and hand out only texts that convert
// to wide and back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/resources/ResLanguageFile.h"
#include "platform/TextConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto file = ResLanguageFile::Parse(content, "fuzz.lang", &error);
    if (!file) {
        if (!error.starts_with("fuzz.lang:"))
            std::abort();
        return 0;
    }
    // The reader keeps no list of its ids; these are the ones the seed inputs use.
    for (unsigned id : {0u, 1u, 9u, 10u, 100u, 4294967295u}) {
        if (const auto text = file->FindString(id)) {
            if (IfU2M(IfM2U(*text)) != *text)
                std::abort();
        }
    }
    return 0;
}
