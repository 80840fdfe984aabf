/*
 * Fixes a label's assembler name and serial number at construction; the counter is atomic, so
 * labels made on different threads get distinct numbers, and an unquoted name stays as given.
 */
#include "core/compiler_core/src/output/object/OgAsmLabel.h"

#include <atomic>

#include "core/compiler_core/src/output/OgAssemblerInterface.h"

namespace {

std::atomic<std::uint32_t> labelCounter{0};

}  // namespace

OgAsmLabelConcrete::OgAsmLabelConcrete(const std::string& name, OgAssemblerInterface& assembler, std::uint8_t kind,
                                       bool verbatim)
    : name_(name), serial_(labelCounter++), kind_(kind), verbatim_(verbatim) {
    std::optional<std::string> quoted;
    if (!verbatim) quoted = assembler.QuoteSymbol(name);
    asmName_ = quoted ? *quoted : name_;
}
