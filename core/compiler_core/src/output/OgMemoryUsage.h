#pragma once
#include <cstdint>
#include <string>
#include <vector>

class OgSegmentPart;

// Names the counts of the memory and segment summaries. This class is also the default: counts
// in bytes, memories by their assembler names. A target whose memories count in other units (or
// under other names) puts a derived one into the settings.
class OgMemoryUsageCustomizer {
public:
    virtual ~OgMemoryUsageCustomizer() = default;

    virtual std::uint64_t AdjustCount(std::int32_t, std::uint64_t count) const { return count; }
    virtual std::string SingularUnit(std::int32_t) const { return "byte"; }
    virtual std::string PluralUnit(std::int32_t) const { return "bytes"; }
    virtual std::string MemoryName(std::int32_t memoryType) const;

    // Fills the out-values that are given: the count adjusted, the two units and the name.
    void Describe(std::int32_t memoryType, std::uint64_t* count, std::string* singular, std::string* plural,
                  std::string* name) const;
};

// The two summaries of a module without errors: bytes per segment memory type (what the console
// prints after the module) and bytes per segment (which every list file shows before them).
// Each is a list of text lines without line breaks, laid out as aligned columns.
struct OgMemoryUsage {
    static std::vector<std::string> MemorySummary(const std::vector<OgSegmentPart*>& parts,
                                                  const std::string& moduleName, bool combinedOrder,
                                                  const OgMemoryUsageCustomizer& customizer);
    static std::vector<std::string> SegmentSummary(const std::vector<OgSegmentPart*>& parts,
                                                   const std::string& moduleName, bool combinedOrder,
                                                   const OgMemoryUsageCustomizer& customizer);
    // Decimal digits in groups of three from the right, separated by a space: "1 234 567".
    static std::string FormatCount(std::uint64_t count);
};
