#include "core/compiler_core/src/target/asmbridge/OgObjectOutputSetup.h"

#include "core/compiler_core/src/output/OgSetupAccessor.h"
#include "core/compiler_core/src/output/object/OgTavroObjectWriter.h"
#include "core/compiler_core/src/target/asmbridge/OgAfe1.h"

namespace {

// The object module's target word is the one the assembler writes for the same processor
// option: 0x800 plus 16 times the option.
constexpr std::uint8_t kTargetWordHigh = 0x08;

}  // namespace

void OgRegisterObjectOutput(OgSetupAccessor& output, std::uint8_t processor) {
    // The output generator keeps pointers to both for the rest of the process.
    static Afe1Factory assemblers(processor);
    static OgTavroObjectWriter writer;
    output.SetAssemblerFactory(&assemblers);
    output.SetObjectWriter(&writer);
    output.SetTargetWordHigh(kTargetWordHigh);
    output.SetTargetWordMiddle(processor & 0x0F);
    output.SetTargetWordLow(0);
}
