#pragma once
#include <memory>

#include "core/compiler_core/src/backend/BeBackend.h"

class BeTypeServices;
class TBeCallingConvention;
class TCgInterface;

// The SAM8 back-end root: the generic root over the target's parts, which also keeps the
// calling convention and the code-generator interface that every function uses. Building one
// registers the target's intrinsic functions by name.
class TBeBackend : public BeBackend {
public:
    TBeBackend(std::unique_ptr<BeFunctionGenerator> functions, std::unique_ptr<SegmentRegistry> segments,
               std::unique_ptr<TBeCallingConvention> convention);
    ~TBeBackend() override;

    TBeCallingConvention& CallingConvention() { return *convention_; }
    TCgInterface& CodeGeneratorInterface() { return *interface_; }

private:
    std::unique_ptr<TBeCallingConvention> convention_;
    std::unique_ptr<TCgInterface> interface_;
};

// Builds the SAM8 back end over the front end's types: every named segment, the function
// emitter, the calling convention and the code-generator interface.
std::unique_ptr<TBeBackend> CreateTargetBackEnd(const BeTypeServices& types);
