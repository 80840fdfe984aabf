#pragma once
#include <memory>

namespace PaMainInternal {

// Work that runs after a compilation that ended with exit code 0 (the front end's dependency
// writer is one).
class Handle {
public:
    virtual ~Handle() = default;
    virtual void Finish() = 0;
};

}  // namespace PaMainInternal

// Appends a handle to the process-wide end-handle list, which owns it until process exit.
void SuAddEndHandle(std::unique_ptr<PaMainInternal::Handle> handle);
// Calls Finish on every handle, in the order of registration.
void SuRunEndHandles();
