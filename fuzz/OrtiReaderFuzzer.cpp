// Feeds arbitrary bytes to the RTOS plug-in's ORTI reader and checks what it accepts: every
// input ends in an answer, texts and enumerations stay within their bounds, and a refused
// file leaves no model.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "debugger/plugins/rtosview/OrtiModel.h"
#include "debugger/plugins/rtosview/OrtiParseState.h"
#include "debugger/plugins/rtosview/OrtiReader.h"

// The reader copies characters that belong to no token to standard output, as the file format
// says; the fuzzer's own report goes to standard error.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    OrtiSetReporter([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
