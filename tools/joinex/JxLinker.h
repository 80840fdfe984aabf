#pragma once
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/joinex/JxDiagnostics.h"
#include "tools/joinex/JxModule.h"
#include "tools/joinex/JxOptions.h"

namespace joinex {

// Bytes at consecutive addresses of one memory type.
struct Chunk {
    std::uint8_t typeCode = 0;
    std::uint32_t address = 0;
    Bytes bytes;
};

// A segment of the program: the parts of every linked module that bear its name, one after
// the other (a common segment's parts all start at its address).
struct LinkedSegment {
    std::string name;
    std::uint8_t typeCode = 0;
    bool common = false;
    bool absolute = false;
    std::uint32_t alignment = 0;  // power of two
    std::uint32_t size = 0;
    std::uint32_t address = 0;
    bool placed = false;
    struct Part {
        std::size_t module = 0;
        std::uint32_t segment = 0;  // the module's segment index
        std::uint32_t offset = 0;   // from the segment's address
        std::uint32_t size = 0;
    };
    std::vector<Part> parts;
    Bytes content;
};

struct GlobalSymbol {
    std::string name;
    std::size_t module = 0;         // SIZE_MAX for a symbol of -D
    std::uint8_t typeCode = 0;
    std::uint32_t address = 0;
    bool weak = false;
    bool relocatable = false;
};

// The memory space of a memory type: program memory, the directly addressed register set,
// external data, the indirectly addressed registers.
int SpaceOf(std::uint8_t typeCode);
inline constexpr int kCodeSpace = 0;

// Links the modules of the input files: chooses the program modules and the library modules
// that are referred to, checks their runtime models, places their segments, resolves their
// symbols and runs their code programs into the image. Problems are reported through the
// diagnostics; the caller decides whether the result is written.
class Linker {
public:
    Linker(const Options& options, Diagnostics& diagnostics);

    // Adds the modules of one input file (read and checked by the caller).
    void AddModules(std::vector<Module> modules);
    void Link();

    const std::vector<Module>& Modules() const { return modules_; }
    const std::vector<std::size_t>& Linked() const { return linked_; }
    const std::vector<LinkedSegment>& Segments() const { return segments_; }
    const std::map<std::string, GlobalSymbol>& Globals() const { return globals_; }
    // The address of a module's segment part; 0 for a segment that is not placed.
    std::uint32_t PartAddress(std::size_t module, std::uint32_t segment) const;
    // The linked segment of a module's segment part; null for a part that is not linked.
    const LinkedSegment* SegmentOfPart(std::size_t module, std::uint32_t segment) const;
    // False for a part declared NOROOT that nothing linked refers to: it is left out.
    bool IsPartLinked(std::size_t module, std::uint32_t segment) const;
    // Bytes a module placed at absolute addresses of program memory.
    struct AbsoluteBytes {
        std::size_t module;
        std::uint32_t address;
        Bytes bytes;
    };
    const std::vector<AbsoluteBytes>& AbsoluteParts() const { return absolute_; }
    // The image, every memory type, in address order within each type.
    std::vector<Chunk> Image() const;
    bool HasEntry() const { return hasEntry_; }
    std::uint32_t Entry() const { return entry_; }
    std::size_t EntryModule() const { return entryModule_; }
    // The link time the DATE operator reports.
    void SetTime(std::time_t time) { time_ = time; }

private:
    void SelectModules();
    void CheckRuntimeModels();
    void SelectParts();
    void CollectSegments();
    void Place();
    void CheckOverlaps();
    void DefineSymbols();
    void Relocate(std::size_t module);
    void ChooseEntry();
    void CheckStart();
    void CheckFill();
    void ApplyChecksum();
    std::string ModuleText(std::size_t module) const;
    const GlobalSymbol* Resolve(const std::string& name) const;
    std::uint32_t ReserveOf(const PlacedSegment& segment);

    const Options& options_;
    Diagnostics& diag_;
    std::vector<Module> modules_;
    std::vector<std::size_t> linked_;
    std::vector<LinkedSegment> segments_;
    std::map<std::string, std::size_t> segmentByName_;
    // Per module, per segment index: the linked segment and the part's offset in it.
    std::vector<std::vector<std::pair<std::size_t, std::uint32_t>>> partOf_;
    // Per module, per segment index: whether the part is linked (roots and the parts they reach).
    std::vector<std::vector<bool>> partLinked_;
    std::map<std::string, GlobalSymbol> globals_;
    std::map<std::string, std::string> renames_;
    std::vector<AbsoluteBytes> absolute_;
    bool fillRefused_ = false;  // -H asked for more than any memory: not filled
    bool hasEntry_ = false;
    std::uint32_t entry_ = 0;
    std::size_t entryModule_ = 0;
    std::time_t time_ = 0;
};

}  // namespace joinex
