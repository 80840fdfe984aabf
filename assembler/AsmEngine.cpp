#include "assembler/AsmEngine.h"

#include "assembler/AsmAcfi.h"

namespace quilla {

AsmEngine::AsmEngine() : io(PlainIoHooks()), acfi(std::make_unique<AsmAcfi>(*this)) {}

AsmEngine::~AsmEngine() = default;

}  // namespace quilla
