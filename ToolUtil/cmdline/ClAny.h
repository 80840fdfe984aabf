#pragma once
#include <memory>

#include "ToolUtil/cmdline/ClGroupParser.h"

// A group that accepts any combination of its members.
class ClAny : public ClGroupParser {
public:
    bool AnyMatched() override;
    std::string Description() const override { return Usage("Any combination of"); }
    std::unique_ptr<ClParser> Clone() const override { return std::make_unique<ClAny>(*this); }
};
