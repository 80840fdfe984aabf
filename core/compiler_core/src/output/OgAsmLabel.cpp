/*
 * Creates labels, giving each the next number of a process-wide counter and fixing its quoted
 * spelling once, so that later reads need no assembler.
 */
#include "core/compiler_core/src/output/OgAsmLabel.h"

#include <atomic>

#include "core/compiler_core/src/output/OgAssemblerInterface.h"

namespace {

// Atomic, so labels made on different threads still get different numbers.
std::atomic<std::uint32_t> nextSerial{0};

}  // namespace

OgAsmLabelConcrete::OgAsmLabelConcrete(std::string name, OgAssemblerInterface* assembler, std::uint8_t kind,
                                       bool verbatim)
    : name_(std::move(name)), serial_(nextSerial++), kind_(kind), verbatim_(verbatim) {
    if (!verbatim_ && assembler != nullptr)
        quoted_ = assembler->QuoteSymbol(name_);
}
