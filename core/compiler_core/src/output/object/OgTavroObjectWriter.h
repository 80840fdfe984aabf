#pragma once
#include <map>
#include <memory>
#include <tuple>

#include "core/compiler_core/src/output/OgObjectWriter.h"

class OgTavroPartServices;

// The object writer of the compiler: segment parts that keep their lines for the built-in
// assembler, and the output that writes a module in the Tavro object format.
class OgTavroObjectWriter final : public OgObjectWriter {
public:
    OgTavroObjectWriter();
    ~OgTavroObjectWriter() override;

    std::unique_ptr<OgSegmentPart> NormalPart(const std::string& name, std::uint32_t alignment, std::uint8_t segmentType,
                                              std::uint8_t weakKind, std::uint8_t placement, std::int32_t root,
                                              const PartContext& context) override;
    std::unique_ptr<OgSegmentPart> AbsolutePart(const std::string& name, std::uint32_t address,
                                                std::uint8_t segmentType, std::uint8_t weakKind, std::int32_t root,
                                                const PartContext& context) override;
    std::unique_ptr<OgSegmentPart> CommonPart(const std::string& name, std::uint32_t alignment, std::uint32_t offset,
                                              std::uint8_t segmentType, std::uint8_t weakKind, std::int32_t root,
                                              const PartContext& context) override;
    std::unique_ptr<OgVariableLocations> NewVariableLocations() override;
    std::unique_ptr<OgOutputFilter> ModuleFilter(OgOutputConcrete& output, OgVariableLocations& locations,
                                                 std::ostream& stream) override;

private:
    OgTavroPartServices& Services(const PartContext& context);

    // One adapter per output generator and assembler: the parts refer to it until the process ends.
    std::map<std::tuple<OgAssemblerInterface*, OgLabelFinder*, OgOutputConcrete*>, std::unique_ptr<OgTavroPartServices>>
        services_;
};
