#include "core/compiler_core/src/output/OgOutput.h"

#include <memory>

OgOutput& OgOutputConcrete::Create(const OgSettingsConcrete& settings) {
    static std::unique_ptr<OgOutputConcrete> output;
    if (!output)
        output = std::make_unique<OgOutputConcrete>(settings);
    return *output;
}
