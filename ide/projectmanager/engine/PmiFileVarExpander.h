#pragma once
#include <string>

#include "ide/projectmanager/engine/PmiArgVarExpander.h"

// The variables of one file ($FILE_PATH$, $FILE_DIR$, $FILE_FNAME$, $FILE_BNAME$, $FILE_BPATH$),
// made on the stack for one expansion; every other name goes to the next expander.
class PLANENGINE_API PmiFileVarExpander : public PmiArgVarExpander {
public:
    PmiFileVarExpander(const std::wstring& filePath, PmiArgVarExpander& next) : path_(filePath), next_(next) {}

    bool ExpandVar(const std::wstring& name, std::wstring& value) override;

private:
    std::wstring path_;
    PmiArgVarExpander& next_;
};
