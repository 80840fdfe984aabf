#pragma once
#include <memory>

#include "ToolUtil/cmdline/ClGroupParser.h"

// A group of which at most one member may be given.
class ClOnlyOne : public ClGroupParser {
public:
    bool AnyMatched() override;
    std::string Description() const override { return Usage("Any one of"); }
    std::unique_ptr<ClParser> Clone() const override { return std::make_unique<ClOnlyOne>(*this); }
};
