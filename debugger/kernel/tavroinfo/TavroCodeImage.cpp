/*
 * Converts an executable into the code image by running the normal loader with a sink that takes
 * the code instead of a target. The sink gathers the code records in memory, and the image is
 * written only when the load succeeded without a mismatch, so a failed load leaves the output
 * untouched.
 */
#include "debugger/kernel/tavroinfo/TavroCodeImage.h"

#include <cstring>
#include <string>

#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/model/DuSimpleCodeImage.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/tavroinfo/DuTavroInfo.h"
#include "debugger/kernel/tavroinfo/TavroLoader.h"

namespace {

// The image's segment type of a memory type: the segment of the same name; code memory is
// CODE. 0 for a memory type that has no segment in the image.
std::uint8_t SegmentTypeOf(std::uint32_t memoryType) {
    if (memoryType >= static_cast<std::uint32_t>(OgSegmentConstants::kTypeCount)) return 0;
    const char* name = OgSegmentConstants::AsmName(static_cast<std::int32_t>(memoryType));
    const char* const segments[] = {"CODE", "DATA", "XDATA", "IDATA", "BIT"};
    // The type is the position plus one, because 0 means no segment: CODE gives 1 and XDATA gives
    // 3.
    for (std::uint8_t i = 0; i < 5; ++i)
        if (std::strcmp(name, segments[i]) == 0) return static_cast<std::uint8_t>(i + 1);
    return 0;
}

class ImageSink : public TavroCodeSink {
public:
    void Code(std::uint32_t memoryType, std::uint32_t address, const std::uint8_t* bytes,
              std::uint32_t count) override {
        const std::uint8_t segment = SegmentTypeOf(memoryType);
        // Add can refuse bytes as well, so code in a known segment may still end the load here.
        if (segment == 0 || !image.Add(segment, address, bytes, count)) {
            if (refused.empty()) refused = OgSegmentConstants::AsmName(static_cast<std::int32_t>(memoryType));
            // TavroLoader::Run catches this and answers -1; the name kept in refused then selects
            // the log message.
            throw DuReader::TavroError(2);
        }
    }

    DuSimpleCodeImage image;
    std::string refused;  // the memory type of code the image cannot hold
};

void LogError(const std::string& text) { DuKernel().Log(3, ("File conversion error: " + text).c_str()); }

}  // namespace

std::int16_t DuTavroConvertFile(std::uint8_t firstByte, DuReader& input, std::ostream& output, std::uint8_t) {
    if (DuReader::CheckTables() != 0) return -1;
    ImageSink sink;
    DuTavroInfo model;
    model.CreateParts();
    std::int16_t status;
    bool mismatch;
    {
        TavroLoader loader(model, input, 1);
        loader.SetCodeSink(&sink);
        status = loader.Run(firstByte);
        // Read out here because the loader is gone after this block.
        mismatch = loader.Mismatch();
    }
    if (status == 0 && !mismatch) {
        sink.image.Write(output);
        return 0;
    }
    if (!sink.refused.empty())
        LogError("Code in " + sink.refused + " memory of " + input.FileName() + " has no place in the image.");
    else
        LogError("The file " + input.FileName() + " is corrupt.");
    return -1;
}
