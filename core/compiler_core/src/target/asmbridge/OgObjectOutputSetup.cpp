#include "core/compiler_core/src/target/asmbridge/OgObjectOutputSetup.h"

#include "core/compiler_core/src/output/OgSetupAccessor.h"
#include "core/compiler_core/src/output/object/OgTavroObjectWriter.h"
#include "core/compiler_core/src/target/asmbridge/OgAfe1.h"

namespace {

// The SAM8 target's identification in the object module's target word, as the assembler writes it.
constexpr std::uint8_t kTargetWordHigh = 0x08;

}  // namespace

void OgRegisterObjectOutput(OgSetupAccessor& output, std::uint8_t processor) {
    // The output generator keeps pointers to both for the rest of the process.
    static Afe1Factory assemblers(processor);
    static OgTavroObjectWriter writer;
    output.SetAssemblerFactory(&assemblers);
    output.SetObjectWriter(&writer);
    output.SetTargetWordHigh(kTargetWordHigh);
    output.SetTargetWordMiddle(0);
    output.SetTargetWordLow(0);
}
