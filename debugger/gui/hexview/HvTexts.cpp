/*
 * Pairs the hex views' string ids with their compiled-in texts and hands them out as one shared
 * string table.
 */
#include "debugger/gui/hexview/HvTexts.h"

#include "common/resources/ResStringTable.h"

namespace {

constexpr ResStringEntry kTexts[] = {
    {HvTextId::kBadPattern, HvText::kBadPattern},
    {HvTextId::kCaretStatus, HvText::kCaretStatus},
    {HvTextId::kNotFound, HvText::kNotFound},
    {HvTextId::kLengthsDiffer, HvText::kLengthsDiffer},
    {HvTextId::kReadOnlySuffix, HvText::kReadOnlySuffix},
    {HvTextId::kReloadQuestion, HvText::kReloadQuestion},
    {HvTextId::kPrintPages, HvText::kPrintPages},
    {HvTextId::kTooLarge, HvText::kTooLarge},
};

}  // namespace

const ResInstance* HvResources() {
    // Built on the first call and kept until the program ends, so callers must not delete it.
    static const ResStringTable table(kTexts);
    return &table;
}
