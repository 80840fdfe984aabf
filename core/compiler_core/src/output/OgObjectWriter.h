#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class OgAssemblerInterface;
class OgLabelFinder;
class OgOutputConcrete;
class OgOutputFilter;
class OgSegmentPart;

// Where a module's variables live over their lifetimes, as its segment parts publish them; the
// object module reads it.
class OgVariableLocations {
public:
    virtual ~OgVariableLocations() = default;
};

// What the output generator needs of the object writer: segment parts of the three kinds, the
// variable-location table of a module, and the output that writes a module in the object
// format. The object writer registers itself in the settings; the output generator does not
// know its classes.
class OgObjectWriter {
public:
    // What every part of a module is made with besides its own attributes.
    struct PartContext {
        OgAssemblerInterface* assembler = nullptr;
        OgLabelFinder* finder = nullptr;
        const void* support = nullptr;
        OgOutputConcrete* output = nullptr;
    };

    virtual ~OgObjectWriter() = default;
    virtual std::unique_ptr<OgSegmentPart> NormalPart(const std::string& name, std::uint32_t alignment,
                                                      std::uint8_t segmentType, std::uint8_t weakKind,
                                                      std::uint8_t placement, std::int32_t root,
                                                      const PartContext& context) = 0;
    virtual std::unique_ptr<OgSegmentPart> AbsolutePart(const std::string& name, std::uint32_t address,
                                                        std::uint8_t segmentType, std::uint8_t weakKind,
                                                        std::int32_t root, const PartContext& context) = 0;
    virtual std::unique_ptr<OgSegmentPart> CommonPart(const std::string& name, std::uint32_t alignment,
                                                      std::uint32_t offset, std::uint8_t segmentType,
                                                      std::uint8_t weakKind, std::int32_t root,
                                                      const PartContext& context) = 0;
    virtual std::unique_ptr<OgVariableLocations> NewVariableLocations() = 0;
    // The output that writes the current module of `output` in the object format to `stream`.
    virtual std::unique_ptr<OgOutputFilter> ModuleFilter(OgOutputConcrete& output, OgVariableLocations& locations,
                                                         std::ostream& stream) = 0;
};
