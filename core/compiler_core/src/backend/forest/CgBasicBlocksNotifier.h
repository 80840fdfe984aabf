#pragma once
#include <memory>
#include <vector>

#include "core/compiler_core/src/backend/forest/CgSpillNotifier.h"

struct CgForestBlock;

// Keeps the live sets of a forest's blocks in step when a location replaces another: every
// block that had the old location live has the new one live instead. Sets hold table numbers,
// so the old location is found by its own number even after it was merged into the new one.
class CgBasicBlocksNotifier : public CgSpillNotifier {
public:
    explicit CgBasicBlocksNotifier(const std::vector<std::unique_ptr<CgForestBlock>>& blocks) : blocks_(blocks) {}
    void Replaced(CgVariableLocation* old, CgVariableLocation* replacement) override;

private:
    const std::vector<std::unique_ptr<CgForestBlock>>& blocks_;
};
