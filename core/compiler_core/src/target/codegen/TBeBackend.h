#pragma once
#include <memory>

#include "core/compiler_core/src/backend/BeBackend.h"

class BeTypeServices;
class TaPagingLink;
class TBeCallingConvention;
class TCgInterface;

// The SAM8 back-end root: the generic root over the target's parts — the function generator,
// the segments, and the node factory on the pair of calling convention and code-generator
// interface that every function uses. Building one registers the target's intrinsic functions
// by name; while one lives the target operations reach the target's page and call support
// through it.
class TBeBackend : public BeBackend {
public:
    TBeBackend(std::unique_ptr<BeFunctionGenerator> functions, std::unique_ptr<SegmentRegistry> segments,
               std::unique_ptr<CgCvmFactory> factory, TBeCallingConvention& convention, TCgInterface& interface,
               std::unique_ptr<TaPagingLink> paging);
    ~TBeBackend() override;

    TBeCallingConvention& CallingConvention() { return convention_; }
    TCgInterface& CodeGeneratorInterface() { return interface_; }

private:
    TBeCallingConvention& convention_;
    TCgInterface& interface_;
    std::unique_ptr<TaPagingLink> paging_;
};

// Builds the SAM8 back end over the front end's types: every named segment, the function
// generator, the calling convention, the code-generator interface and the node factory.
std::unique_ptr<TBeBackend> CreateTargetBackEnd(const BeTypeServices& types);

// The type services of the compiler: the front end's types numbered by target type code.
const BeTypeServices& TaTypeServices();
