#include "core/compiler_core/src/backend/BeBackend.h"

#include "core/compiler_core/src/backend/BeMessageTable.h"

BeBackend::BeBackend() { BeRegisterMessages(); }
