/*
 * Joins the modules of several object files into one library image, retagging each and renewing
 * its check value.
 */
#include "tools/packo/PkLibrary.h"

#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"
#include "tools/joinex/JxObjectReader.h"

namespace packo {

joinex::Bytes BuildLibrary(const std::vector<InputFile>& inputs, std::string* failedInput) {
    joinex::Bytes library;
    for (const InputFile& input : inputs) {
        // Set before the read, so that the name is already there when ModuleExtents throws.
        if (failedInput) *failedInput = input.name;
        for (const joinex::ModuleExtent& extent : joinex::ModuleExtents(input.bytes, input.name)) {
            const std::size_t start = library.size();
            library.insert(library.end(), input.bytes.begin() + static_cast<std::ptrdiff_t>(extent.begin),
                           input.bytes.begin() + static_cast<std::ptrdiff_t>(extent.end - 2));
            // The new tag goes in before TvPutCheckValue runs, since the check value has to match
            // the changed byte.
            library[start] = tavro::t_beg_lib;
            TvPutCheckValue(start, library);
        }
    }
    if (failedInput) failedInput->clear();
    library.push_back(tavro::TvFileTag::kFileEnd);
    return library;
}

}  // namespace packo
