/*
 * Supplies the shared empty argument record, created on first use.
 */
#include "ToolUtil/console/MsMessageArguments.h"

const MsMessageArguments& MsMessageArguments::Empty() {
    static const MsMessageArguments empty;
    return empty;
}
