// The library entry of the SAM8 tool-chain descriptor: its texts, its one tool-chain part,
// handed out by CreateToolChainPart2.
#include <memory>
#include <new>

#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"
#include "ide/targetdesc/Sam8Pages.h"
#include "ide/targetdesc/TdStrings.h"
#include "ide/targetdesc/ToolChainPartSAM8_Main.h"
#include "platform/ModuleExport.h"

namespace {

// The built-in English texts, keyed by id. The kTd entries must keep the ids of TdStringId,
// because TdString looks them up by that number; the others are listed by plain number. %1% and
// %2% mark where values are put in, so they belong to the text.
constexpr ResStringEntry kTexts[] = {
    {kTdGeneralOptions, "General Options"}, {kTdCompiling, "Compiling"},       {kTdAssembling, "Assembling"},
    {kTdLinker, "Linker"},                   {kTdLinking, "Linking"},           {kTdBuildingLibrary, "Building library"},
    {21536, "Include all"},                  {21537, "Suppress compiler generated"}, {21538, "Suppress all"},
    {21539, "(None for the selected format)"},
    {21540, "Raw binary image:\nNot all required fields have been filled in."},
    {21541, "1 byte"},                       {21542, "2 bytes"},                {21543, "4 bytes"},
    {21544, "As is"},                        {21545, "1's complement"},         {21546, "2's complement"},
    {21547, "MSB first"},                    {21548, "LSB first"},
    {21549, "The value in this field must be a decimal integer."},
    {21550, "The value in this field must be an integer of 32 bits or less."},
    {21928, "The format of this file is not supported by this version of the Zentrio."},
    {21929, "  It appears to be in an old, no longer supported, format."},
    {21930, "  It appears to have been written by a newer version of the Zentrio."},
    {21931, "\n\nDiagnostics: '%1%'."},
    {21932, "Unsupported version %1% of checklist option descriptor '%2%' "},
    {21933, "The value in this field must be an integer between %1% and %2%."},
    {21934, "YTD: Unavailable option selection: '%1%'."},
    {21935, "YTD: Changed to default selection: '%1%'."},
    {21936, "Error: Unable to translate to state in 'ID2StateText'"},
    {21937, "Error: Unable to find default state in 'DefaultState'"},
};

// The library's texts and option pages and its resource record, set up when the library is loaded and taken
// down when it is unloaded, with the part.
class Library {
public:
    Library() : texts_(kTexts, sam8::kPages)
    {
        // The version check comes before the module is registered.
        DbuCheckFrameworkVersion(&texts_);
        record_ = ResModuleRecord{&texts_, &texts_};
        DbuInitResourceModule(record_);
    }
    // The part goes first because it holds the address of texts_ as its module. The reset has to
    // be explicit: members are destroyed only after this body, which would be too late for the
    // exit call. texts_ itself outlives both steps.
    ~Library()
    {
        part_.reset();
        DbuExitResourceModule(record_);
    }

    // Creates the part on the first call and returns the same one afterwards. If memory runs out
    // the result is null and nothing is stored, so a later call tries again.
    PmtToolChainPart* Part()
    {
        if (!part_)
            part_.reset(new (std::nothrow) ToolChainPartSAM8_Main(&texts_));
        return part_.get();
    }

private:
    ResStringTable texts_;
    ResModuleRecord record_;
    std::unique_ptr<ToolChainPartSAM8_Main> part_;
};

Library gLibrary;

}  // namespace

// The library keeps ownership: callers must not delete the part, nor use it after the library is
// unloaded.
ZT_MODULE_ENTRY PmtToolChainPart* CreateToolChainPart2() { return gLibrary.Part(); }
