#pragma once
#include <vector>

namespace quillc {
class PaSymbol;
}  // namespace quillc

class BeSettings;
class CgCvmForest;
class OgOutput;

// The part of the back end that generates the code of functions (the function code-generation
// driver implements it): the back end forwards the module brackets and each lowered function.
class BeFunctionGenerator {
public:
    virtual ~BeFunctionGenerator() = default;
    virtual void SetOutputGenerator(OgOutput* output) = 0;
    virtual void BeginModule() = 0;
    // Generates the function of the forest and deletes the forest.
    virtual void Generate(CgCvmForest* forest, const void* frameLocation,
                          const std::vector<quillc::PaSymbol*>& extra) = 0;
    virtual void EndModule() = 0;
};
