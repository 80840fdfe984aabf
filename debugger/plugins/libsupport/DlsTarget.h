#pragma once
#include <cstddef>
#include <memory>

class DlsDebugFuncs;
class DlsGeneric;
class DlsRequestReader;

// One convention by which the target's library asks the host for services.
class DlsTarget {
public:
    virtual ~DlsTarget() = default;
    // Sets up the hooks; true when the target supports this convention.
    virtual bool Init(DlsGeneric& host) = 0;
    // Removes the hooks and what serves them.
    virtual void Shutdown() = 0;
    // Characters the user has just supplied for a read that had to wait.
    virtual void DeliverInput(const char* bytes, std::size_t count) = 0;
};

// Chooses the convention the loaded program supports: the debug-break protocol when it has
// one and the requests can be read, else the label hooks (whatever they find). `funcs` makes
// the deliverable's library functions for the protocol.
DlsTarget* DlsChooseTarget(DlsGeneric& host, std::unique_ptr<DlsRequestReader> reader,
                           std::unique_ptr<DlsDebugFuncs> (*funcs)(DlsGeneric& host));
