#pragma once
#include <vector>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"

class CgVariableLocation;

// The chain of inlined calls that a call site or a debug statement of an inlined body lies
// in: per inlined call the locations of the inlined function's parameters, and the call it
// lies in itself. The debug information describes inlined frames from it, so the liveness
// scans keep those parameters alive wherever the chain is held.
class CgInlineContext : public GeRcObjectShare {
public:
    CgInlineContext(GeRcPtr<CgInlineContext> enclosing, std::vector<CgVariableLocation*> parameters)
        : enclosing_(std::move(enclosing)), parameters_(std::move(parameters)) {}
    const GeRcPtr<CgInlineContext>& Enclosing() const { return enclosing_; }
    const std::vector<CgVariableLocation*>& Parameters() const { return parameters_; }

private:
    GeRcPtr<CgInlineContext> enclosing_;
    std::vector<CgVariableLocation*> parameters_;
};
