#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "ToolUtil/cmdline/ClArgSinglePara.h"
#include "ToolUtil/cmdline/ClSimpleHelp.h"

// A "symbol[=value]" option: the symbol, and the value read as a C-style integer (0 when no
// "=" is given).
class OgSymDefArg : public ClArgSinglePara, public ClSimpleHelp {
public:
    OgSymDefArg(const char* longName, const char* syntax, const char* help)
        : ClArgSinglePara(longName, 0, true, true), ClSimpleHelp(syntax, help) {}

    const std::pair<std::string, std::int32_t>& GetValue() const { return value_; }

protected:
    void SetPara(const std::string& text) override;

private:
    std::pair<std::string, std::int32_t> value_;
};
