#pragma once
#include <cstdint>

#include "ToolUtil/cmdline/ClStringArg.h"

// A string option whose value may have at most `maximum` characters.
class OgMaxStringArg : public ClStringArg {
public:
    OgMaxStringArg(const char* longName, const char* syntax, const char* help, std::uint32_t maximum)
        : ClStringArg(longName, 0, true, syntax, help), maximum_(maximum) {}

protected:
    void SetPara(const std::string& text) override;

private:
    std::uint32_t maximum_;
};
