#pragma once
#include <memory>

#include "ToolUtil/cmdline/ClArgParser.h"

// The parser of an option that may be given at most once.
class ClOnce : public ClArgParser {
public:
    explicit ClOnce(ClArg& option, bool required = false) : ClArgParser(option, required) {}

    bool AnyMatched() override;
    std::unique_ptr<ClParser> Clone() const override { return std::make_unique<ClOnce>(*this); }
};
