#pragma once
#include <cstdint>

class GoCallCvm;
class GoExprCvm;
class GoFunctionOptimizer;
class GoRootCvm;
namespace quillc {
class PaInitializer;
}

// Replaces library calls whose effect is known when the function is compiled: the length of a
// constant string, and small copies between aligned scalars.
class GoIntrinsicFolder {
public:
    // True when a call was replaced.
    static bool Run(GoFunctionOptimizer& function);
    // The characters before the first NUL of an initializer that is one narrow string (at most
    // its size); -1 when the initializer holds anything else.
    static std::int64_t StringLength(quillc::PaInitializer& initializer);

private:
    explicit GoIntrinsicFolder(GoFunctionOptimizer& function) : function_(function) {}
    bool FoldCall(GoRootCvm* root);
    bool FoldStringLength(GoCallCvm* call);
    bool CopyAsScalar(GoCallCvm* call);
    static bool AlignedTo(GoExprCvm* address, std::uint64_t alignment);

    GoFunctionOptimizer& function_;
};
