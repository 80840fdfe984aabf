/*
 * Appends a switch and its parameter to an argument list, keeping the arguments already there.
 */
#include "ide/projectmanager/engine/options/COHSwitch.h"

void COHSwitch::AppendArgs(COHArgList& args, const std::string& parameter) const
{
    if (kind == 1) {
        args.push_back(text + parameter);
    } else if (kind == 2) {
        args.push_back(text);
        args.push_back(argument + parameter);
    }
}
