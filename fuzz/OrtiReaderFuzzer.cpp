// Feeds arbitrary bytes to the RTOS plug-in's ORTI reader and checks what it accepts: every
// input ends in an answer, texts and enumerations stay within their bounds, and a refused
// file leaves no model.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "debugger/plugins/rtosview/OrtiModel.h"
#include "debugger/plugins/rtosview/OrtiParseState.h"
#include "debugger/plugins/rtosview/OrtiReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (OrtiSetReporter([](const std::string&) {}), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!OrtiParseText(text, "fuzz.ort")) {
        if (OrtiCurrentModel() != nullptr) std::abort();
        return 0;
    }
    const OrtiModel* model = OrtiCurrentModel();
    if (model == nullptr) std::abort();
    for (const auto& [name, type] : model->implementation.types) {
        if (name.size() > kOrtiMaxToken) std::abort();
        for (const auto& [attribute, declaration] : type->attributes)
            if (const AttributeTypeEnum* enumeration = declaration->AsEnum())
                if (enumeration->elements.size() > kOrtiMaxElements) std::abort();
    }
    OrtiCheckModel();
    return 0;
}
