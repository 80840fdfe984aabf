#include "core/compiler_core/src/setup/SuEndHandle.h"

#include <vector>

namespace {

std::vector<std::unique_ptr<PaMainInternal::Handle>>& SuEndHandleList() {
    static std::vector<std::unique_ptr<PaMainInternal::Handle>> list;
    return list;
}

}  // namespace

void SuAddEndHandle(std::unique_ptr<PaMainInternal::Handle> handle) {
    // The holder keeps ownership until the append succeeded; a failed append deletes it.
    SuEndHandleList().push_back(std::move(handle));
}

void SuRunEndHandles() {
    for (const auto& handle : SuEndHandleList())
        handle->Finish();
}
