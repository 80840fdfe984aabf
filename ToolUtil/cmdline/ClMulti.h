#pragma once
#include <memory>

#include "ToolUtil/cmdline/ClArgParser.h"

// The parser of an option that may be given any number of times; the matches are applied in
// command-line order.
class ClMulti : public ClArgParser {
public:
    explicit ClMulti(ClArg& option, bool required = false) : ClArgParser(option, required) {}

    bool AnyMatched() override;
    std::unique_ptr<ClParser> Clone() const override { return std::make_unique<ClMulti>(*this); }
};
