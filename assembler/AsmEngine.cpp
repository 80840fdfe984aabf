#include "assembler/AsmEngine.h"

#include "assembler/AsmAcfi.h"

namespace quilla {

AsmEngine::AsmEngine(const AsmOptions& options)
    : io(PlainIoHooks()), acfi(std::make_unique<AsmAcfi>(static_cast<AsmAcfi::Host&>(*this))), options_(options) {
    StartFromOptions();
}

AsmEngine::~AsmEngine() = default;

}  // namespace quilla
