#pragma once
#include <string>

#include "ToolUtil/cmdline/ClArgTwoParas.h"
#include "ToolUtil/cmdline/ClSimpleHelp.h"

// "--dependencies[=flags] file|directory": a list of the files the compilation read. Flags:
// "i" file names only (the default), "m" Makefile style.
class PaDependFileArg : public ClArgTwoParas, public ClSimpleHelp {
public:
    struct Settings {
        bool namesOnly = false;
        bool makefileStyle = false;
        std::string name;
    };

    PaDependFileArg();
    const Settings& GetValue() const { return value_; }

protected:
    void SetParas(const ClArgText& attached, const ClArgText& separate) override;

private:
    Settings value_;
};
