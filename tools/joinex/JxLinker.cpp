/*
 * Links modules into one memory image with final addresses. It settles which modules and which of
 * their parts take part, merges the parts into named segments, gives these addresses, and only
 * then computes symbol values and runs each module's relocation program to fill in the bytes. The
 * phases share member state: linked_ holds the chosen modules in link order, partLinked_ and
 * partOf_ say whether and where a module's part went, and segments_, globals_ and absolute_
 * collect the result. Problems go to the diagnostics and the link carries on, so one run can
 * report several. Image() turns the finished state into sorted chunks.
 */
#include "tools/joinex/JxLinker.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>

#include "ToolUtil/tavroformat/TvRecordTags.h"

namespace joinex {
namespace {

// Marks a symbol that -D defines, in place of an index into modules_; ModuleText turns it into
// "the command line".
constexpr std::size_t kNoModule = std::numeric_limits<std::size_t>::max();
// No memory of the target is larger: a segment above this size, or segments above this size
// together, come from a damaged module.
constexpr std::uint32_t kLargestSegment = 1u << 20;
// CheckFill holds the fill of -H to this same limit.
constexpr std::uint64_t kLargestImage = 16u << 20;
// Where the SAM8 cores start (the device description files' ProgramStartAddress).
constexpr std::uint32_t kResetAddress = 0x0100;

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// The exponent is a power of two: 0x105 with exponent 2 is rounded up to a multiple of 4, which is
// 0x108. Exponents above 31 count as 31, which keeps the unit within 32 bits.
std::uint32_t AlignUp(std::uint64_t value, std::uint32_t exponent) {
    const std::uint64_t unit = std::uint64_t{1} << std::min<std::uint32_t>(exponent, 31);
    return static_cast<std::uint32_t>((value + unit - 1) / unit * unit);
}

// The casts matter because toupper is undefined for negative values, which a plain char can hold.
bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Only segments with the same result here can collide, since addresses are compared within one
// space. Type codes not listed count as program memory, among them the 1 that Image gives to
// absolute bytes and fill.
int SpaceOf(std::uint8_t typeCode) {
    switch (typeCode) {
        case 2: case 5: case 6: case 12: return 1;  // DATA, BIT, REGISTER, NEARDATA: set 1, direct
        case 3: case 8: case 9: return 2;           // XDATA, FARDATA, HUGEDATA: external data
        case 4: return 3;                           // IDATA: page 0 and set 2, indirect
        default: return kCodeSpace;
    }
}

// The options give pairs of new and old name, while lookups start from the name a module refers
// to, so the map is turned round to be keyed by the old name. If one old name is given twice, the
// later pair holds.
Linker::Linker(const Options& options, Diagnostics& diagnostics) : options_(options), diag_(diagnostics) {
    for (const auto& [newName, oldName] : options.renames) renames_[oldName] = newName;
}

// A module's position in modules_ is its identity in all the other tables. Add modules before
// Link, which sizes those tables to the modules present.
void Linker::AddModules(std::vector<Module> modules) {
    for (Module& module : modules) modules_.push_back(std::move(module));
}

std::string Linker::ModuleText(std::size_t module) const {
    if (module == kNoModule) return "the command line";
    return modules_[module].name + " (" + modules_[module].file + ")";
}

// Renaming applies to the name being looked up, not to definitions, and is done once: with a
// renamed to b and b to c, a reference to a finds b. The result is null for a name without a
// definition, and globals_ is filled only by DefineSymbols.
const GlobalSymbol* Linker::Resolve(const std::string& name) const {
    const auto renamed = renames_.find(name);
    const auto found = globals_.find(renamed == renames_.end() ? name : renamed->second);
    return found == globals_.end() ? nullptr : &found->second;
}

// Program modules are always linked; a library module is linked when it defines a public
// symbol that a linked module refers to and no linked module defines.
void Linker::SelectModules() {
    // Names given with -D count as defined from the start, so no library module is pulled in
    // merely to supply them.
    std::set<std::string> defined;
    for (const auto& [name, value] : options_.defines) defined.insert(name);
    std::set<std::string> wanted;
    std::vector<bool> taken(modules_.size(), false);
    // Takes a module into the link and updates both name sets. References are entered under their
    // renamed form, because that is the name a library module has to define. The order of calls
    // becomes the order of linked_, which later decides the sequence of parts within a segment and
    // which of several equal definitions comes first.
    auto take = [&](std::size_t index) {
        taken[index] = true;
        linked_.push_back(index);
        for (const Symbol& symbol : modules_[index].symbols)
            if (symbol.IsPublic()) defined.insert(symbol.name);
        for (std::uint32_t position : modules_[index].externals) {
            std::string name = modules_[index].symbols[position].name;
            const auto renamed = renames_.find(name);
            if (renamed != renames_.end()) name = renamed->second;
            wanted.insert(name);
        }
    };
    for (std::size_t i = 0; i < modules_.size(); ++i)
        if (!modules_[i].isLibrary) take(i);
    // The entry label counts as a reference, so a library module that defines it is linked even if
    // no module mentions it.
    if (!options_.entryLabel.empty()) wanted.insert(options_.entryLabel);
    // One pass is not enough, since a module taken late may need one already passed over. If the
    // program needs g, the first library module defines f, and the second defines g and needs f,
    // then pass one takes only the second and pass two takes the first. The loop ends with a pass
    // that takes nothing.
    for (bool more = true; more;) {
        more = false;
        for (std::size_t i = 0; i < modules_.size(); ++i) {
            if (taken[i]) continue;
            // This keeps out only library modules of that name; a program module called CSTARTUP
            // was already taken above.
            if (options_.ignoreStartup && SameNoCase(modules_[i].name, "CSTARTUP")) continue;
            for (const Symbol& symbol : modules_[i].symbols) {
                // Taking a module marks all its public symbols as defined, so of two library
                // modules that define the same wanted name, the one added first is linked for it.
                if (symbol.IsPublic() && wanted.count(symbol.name) && !defined.count(symbol.name)) {
                    take(i);
                    more = true;
                    break;
                }
            }
        }
    }
    for (std::size_t index : linked_)
        if (modules_[index].hasErrors)
            diag_.Error(Diag::AssemblyErrors, "Module " + ModuleText(index) + " was assembled with errors");
}

// Two modules that give one runtime-model key different values cannot work together; the
// value "*" agrees with every value.
void Linker::CheckRuntimeModels() {
    // For each key, the value that later modules are compared with and the module it came from.
    std::map<std::string, std::pair<std::string, std::size_t>> seen;
    for (std::size_t index : linked_) {
        for (const RuntimeAttribute& attribute : modules_[index].runtime) {
            const auto found = seen.find(attribute.key);
            if (found == seen.end()) {
                seen[attribute.key] = {attribute.value, index};
                continue;
            }
            const std::string& earlier = found->second.first;
            // A "*" gives way to the next module's value, so that later modules are still checked
            // against each other. With "*", "small" and "large" in turn, the second replaces the
            // first and the third is reported against the second. After an error the earlier value
            // remains the one to compare with.
            if (earlier == "*") {
                found->second = {attribute.value, index};
            } else if (attribute.value != "*" && attribute.value != earlier) {
                diag_.Error(Diag::RuntimeModel, "Runtime model attribute \"" + attribute.key + "\" is \"" + earlier +
                                                    "\" in " + ModuleText(found->second.second) + " and \"" +
                                                    attribute.value + "\" in " + ModuleText(index));
            }
        }
    }
}

// A part declared NOROOT is linked only when a linked part refers to it: through a relocation
// of its own module's segment, or an external that one of its public labels resolves, or as the
// entry. Root parts and bytes at absolute addresses are where the references start.
void Linker::SelectParts() {
    using PartKey = std::pair<std::size_t, std::uint32_t>;
    // Modules outside the link keep an empty list here, which makes IsPartLinked answer false for
    // all their parts.
    partLinked_.assign(modules_.size(), {});
    // The part that defines each public label, as the symbol definitions will choose it: a strong
    // definition before a weak one, the first of each; a -D definition needs no part.
    std::map<std::string, PartKey> strong, weak;
    for (std::size_t index : linked_) {
        partLinked_[index].assign(modules_[index].segments.size(), false);
        for (const Symbol& symbol : modules_[index].symbols) {
            if (!symbol.IsPublic() || !symbol.IsRelocatable()) continue;
            (symbol.IsWeak() ? weak : strong).emplace(symbol.name, PartKey{index, symbol.segment});
        }
    }
    // Finds the part that a reference to this name must bring in. The renaming comes first, as in
    // Resolve. There is no part for a name from -D, an absolute symbol or an undefined name; the
    // last is left for DefineSymbols to report.
    auto definer = [&](std::string name) -> std::optional<PartKey> {
        const auto renamed = renames_.find(name);
        if (renamed != renames_.end()) name = renamed->second;
        if (options_.defines.end() != std::find_if(options_.defines.begin(), options_.defines.end(),
                                                   [&](const auto& define) { return define.first == name; }))
            return std::nullopt;
        if (const auto found = strong.find(name); found != strong.end()) return found->second;
        if (const auto found = weak.find(name); found != weak.end()) return found->second;
        return std::nullopt;
    };
    std::vector<PartKey> work;
    // A part is marked before it is queued, so it enters the work list at most once and parts that
    // refer to each other in a circle do not keep the loop going. Segment numbers outside the
    // module's table are passed over.
    auto reach = [&](const PartKey& part) {
        std::vector<bool>& linked = partLinked_[part.first];
        if (part.second >= linked.size() || linked[part.second]) return;
        linked[part.second] = true;
        work.push_back(part);
    };
    // What each part refers to; absolute bytes (segment -1) refer from the root.
    std::map<PartKey, std::vector<PartKey>> references;
    std::vector<PartKey> fromRoot;
    for (std::size_t index : linked_) {
        const Module& module = modules_[index];
        for (std::uint32_t s = 0; s < module.segments.size(); ++s)
            if (!module.segments[s].noRoot) fromRoot.emplace_back(index, s);
        if (module.entry == Module::Entry::Relocatable) fromRoot.emplace_back(index, module.entrySegment);
        for (const Element& e : module.program) {
            // Only t_push_rel and t_push_ext make a reference. Asking for the begin or end of a
            // segment with t_push_sfb or t_push_sfe does not bring any of its parts into the link.
            if (e.kind != Element::Kind::Operator) continue;
            std::optional<PartKey> target;
            if (e.code == tavro::t_push_rel)
                target = PartKey{index, e.a};
            else if (e.code == tavro::t_push_ext && e.a < module.externals.size())
                target = definer(module.symbols[module.externals[e.a]].name);
            if (!target) continue;
            // A reference from a part takes effect only once that part itself is reached, so it is
            // stored under the part; one from absolute bytes counts at once.
            if (e.segment < 0)
                fromRoot.push_back(*target);
            else
                references[{index, static_cast<std::uint32_t>(e.segment)}].push_back(*target);
        }
    }
    if (!options_.entryLabel.empty())
        if (const std::optional<PartKey> entry = definer(options_.entryLabel)) fromRoot.push_back(*entry);
    for (const PartKey& part : fromRoot) reach(part);
    // Follows the references from the roots outwards. If root A refers to B and B to C, all three
    // are linked. Two NOROOT parts that refer only to each other are both left out, because
    // nothing reaches either of them.
    while (!work.empty()) {
        const PartKey part = work.back();
        work.pop_back();
        const auto found = references.find(part);
        if (found == references.end()) continue;
        for (const PartKey& target : found->second) reach(target);
    }
}

// The bounds checks make this usable for modules outside the link and for segment numbers a module
// does not have; both give false. Before SelectParts has run, the answer is false for every part.
bool Linker::IsPartLinked(std::size_t module, std::uint32_t segment) const {
    return module < partLinked_.size() && segment < partLinked_[module].size() && partLinked_[module][segment];
}

// Merges parts with the same segment name, in link order, and records for each part its segment
// and its offset within it. Sizes become final here except for room reserved by a placement
// option, while the addresses of relocatable segments are still open.
void Linker::CollectSegments() {
    partOf_.resize(modules_.size());
    for (std::size_t index : linked_) {
        const Module& module = modules_[index];
        partOf_[index].resize(module.segments.size());
        for (std::uint32_t s = 0; s < module.segments.size(); ++s) {
            const SegmentDecl& decl = module.segments[s];
            if (!decl.declared) continue;
            std::size_t at;
            if (decl.absolute) {
                // Each absolute part is a segment of its own at its given address.
                at = segments_.size();
                // The segment is not entered in segmentByName_, so a placement option with the
                // same name does not move it and relocatable parts of that name form a separate
                // segment. With placed already set, Place does not ask for an option that places
                // it.
                LinkedSegment segment;
                segment.name = decl.name;
                segment.typeCode = decl.typeCode;
                segment.absolute = true;
                segment.address = decl.start;
                segment.placed = true;
                segments_.push_back(std::move(segment));
            } else {
                // The first module in link order to declare the name sets the memory type and
                // whether the parts share storage.
                const auto found = segmentByName_.find(decl.name);
                if (found == segmentByName_.end()) {
                    at = segments_.size();
                    segmentByName_[decl.name] = at;
                    LinkedSegment segment;
                    segment.name = decl.name;
                    segment.typeCode = decl.typeCode;
                    segment.common = decl.kind == SegmentKind::Common;
                    segments_.push_back(std::move(segment));
                } else {
                    at = found->second;
                    if (segments_[at].typeCode != decl.typeCode)
                        diag_.Error(Diag::TypeMismatch, "Segment " + decl.name + " has another memory type in " + ModuleText(index));
                }
            }
            // Recorded even for a part left out of the link, because t_push_sfb and t_push_sfe in
            // its module still have to find the segment. A segment with only such parts exists
            // with size 0.
            partOf_[index][s] = {at, 0};
            if (!IsPartLinked(index, s)) continue;
            LinkedSegment& segment = segments_[at];
            segment.alignment = std::max<std::uint32_t>(segment.alignment, decl.alignment);
            std::uint32_t offset = 0;
            // Ordinary parts follow one another, each at its own alignment: with 5 bytes present,
            // a part of 4 bytes aligned to 2 goes to offset 6 and the size becomes 10. Common
            // parts all start at offset 0 and the largest sets the size, so 8 and 12 bytes give
            // 12.
            if (!segment.common && !segment.absolute) offset = AlignUp(segment.size, decl.alignment);
            segment.size = segment.common ? std::max(segment.size, decl.size) : offset + decl.size;
            segment.parts.push_back(LinkedSegment::Part{index, s, offset, decl.size});
            partOf_[index][s] = {at, offset};
        }
    }
}

// Works out the least size that a placement option asks for. Names from -D are tried before
// numbers, and from the last definition back, so a name defined twice has the same value here as
// in DefineSymbols. Without a size, or after an error, the result is 0 and reserves nothing.
std::uint32_t Linker::ReserveOf(const PlacedSegment& placed) {
    if (placed.reserve.empty()) return 0;
    for (auto it = options_.defines.rbegin(); it != options_.defines.rend(); ++it)
        if (it->first == placed.reserve) return it->second;
    if (const std::optional<std::uint32_t> number = ParseConfigNumber(placed.reserve)) return *number;
    diag_.Error(Diag::CommandLine, "The size \"" + placed.reserve + "\" of segment " + placed.name +
                                       " is neither a number nor a symbol defined with -D");
    return 0;
}

void Linker::Place() {
    // Memory that absolute and already placed segments occupy, by memory space.
    using Interval = std::pair<std::uint64_t, std::uint64_t>;
    // Intervals include their start but not their end, and are held in 64 bits so that one ending
    // at 0xFFFFFFFF has an end that can be written.
    std::map<int, std::vector<Interval>> used;
    for (const LinkedSegment& segment : segments_)
        if (segment.absolute && segment.size > 0)
            used[SpaceOf(segment.typeCode)].emplace_back(segment.address, std::uint64_t{segment.address} + segment.size);
    // Placements are handled in the order given. Each one adds its segments to the occupied
    // memory, so later ones have to go round them.
    for (const Placement& placement : options_.placements) {
        // Items refer to segments by index, since segments_ can still grow while the list is being
        // built.
        struct Item {
            std::size_t segment;
            std::uint32_t size;
        };
        std::vector<Item> items;
        for (const PlacedSegment& placed : placement.segments) {
            const std::uint32_t reserve = ReserveOf(placed);
            const auto found = segmentByName_.find(placed.name);
            if (found == segmentByName_.end()) {
                // An option may list segments that no module declares; without a size there is
                // nothing to place.
                if (reserve == 0) continue;
                // A segment that only reserves room (a stack) exists even without a module part.
                LinkedSegment segment;
                segment.name = placed.name;
                segment.typeCode = placement.typeCode;
                segment.size = reserve;
                segmentByName_[placed.name] = segments_.size();
                items.push_back(Item{segments_.size(), reserve});
                segments_.push_back(std::move(segment));
                continue;
            }
            LinkedSegment& segment = segments_[found->second];
            if (segment.placed) continue;  // the first placement of a segment holds
            if (SpaceOf(segment.typeCode) != SpaceOf(placement.typeCode))
                diag_.Error(Diag::TypeMismatch, "Segment " + segment.name +
                                                    " is placed in another memory space than its modules declare (" +
                                                    placement.where + ")");
            // The reserve is a minimum: 0x80 raises a segment of 0x20 bytes to 0x80 but leaves one
            // of 0x100 as it is.
            segment.size = std::max(segment.size, reserve);
            items.push_back(Item{found->second, segment.size});
        }
        std::size_t range = 0;
        // Each placement needs at least one range. Going down, the cursor is the first address
        // above the free memory, hence the 1 added to the inclusive end. Range and cursor carry
        // over from one segment to the next, so the segments lie in the listed order and a gap
        // once passed is not used by a later one of the same placement.
        std::uint64_t cursor = placement.fromTop ? std::uint64_t{placement.ranges[0].end} + 1 : placement.ranges[0].start;
        for (Item& item : items) {
            LinkedSegment& segment = segments_[item.segment];
            std::vector<Interval>& taken = used[SpaceOf(segment.typeCode)];
            const std::uint64_t unit = std::uint64_t{1} << std::min<std::uint32_t>(segment.alignment, 31);
            for (;;) {
                const AddressRange& r = placement.ranges[range];
                std::uint64_t start = 0;
                bool fits = false;
                // The first free place from the cursor on (or down from it), past occupied memory.
                for (;;) {
                    if (placement.fromTop) {
                        // Checked before the subtraction, which would wrap round in unsigned
                        // arithmetic. Rounding then goes down: from cursor 0x205, a segment of
                        // 0x30 bytes aligned to 16 starts at 0x1D0.
                        if (cursor < item.size) break;
                        start = (cursor - item.size) / unit * unit;
                        if (start < r.start) break;
                    } else {
                        start = AlignUp(cursor, segment.alignment);
                        if (start + item.size > std::uint64_t{r.end} + 1) break;
                    }
                    // Two intervals clash if each starts before the other ends. A segment of 0x20
                    // bytes at 0x100 clashes with occupied 0x110 to 0x13F, so going up the cursor
                    // moves to 0x140 and the search repeats from there. Segments of size 0 take no
                    // memory and clash with nothing.
                    const auto clash = std::find_if(taken.begin(), taken.end(), [&](const Interval& i) {
                        return item.size > 0 && i.first < start + item.size && start < i.second;
                    });
                    if (clash == taken.end()) {
                        fits = true;
                        break;
                    }
                    cursor = placement.fromTop ? clash->first : clash->second;
                }
                if (fits) {
                    segment.address = static_cast<std::uint32_t>(start);
                    segment.placed = true;
                    if (item.size > 0) taken.emplace_back(start, start + item.size);
                    cursor = placement.fromTop ? start : start + item.size;
                    break;
                }
                // A segment is not split over ranges: if it does not fit in the rest of one, the
                // whole of it goes to the next. When none is left, the last range stays current,
                // so that a smaller segment later in the list can still be tried there.
                if (++range >= placement.ranges.size()) {
                    diag_.Error(Diag::SegmentOverflow,
                                "Segment " + segment.name + " (size " + Hex(item.size) +
                                    ") does not fit in the rest of its address ranges, which end at " +
                                    Hex(placement.ranges.back().end) + " (" + placement.where + ")");
                    range = placement.ranges.size() - 1;
                    segment.placed = true;  // reported once
                    break;
                }
                cursor = placement.fromTop ? std::uint64_t{placement.ranges[range].end} + 1 : placement.ranges[range].start;
            }
        }
    }
    std::uint64_t total = 0;
    for (LinkedSegment& segment : segments_) {
        // This has to come before the content is allocated below. An oversized segment is reported
        // and cut to size 0, so that a damaged size does not claim the host's memory.
        if (segment.size > kLargestSegment || total + segment.size > kLargestImage) {
            diag_.Error(Diag::SegmentOverflow, "Segment " + segment.name + " (size " + Hex(segment.size) +
                                                   ") is larger than any memory");
            segment.size = 0;
        }
        total += segment.size;
        // Segments whose parts were all left out need no address and are not reported.
        if (!segment.placed && !segment.parts.empty()) {
            diag_.Error(Diag::SegmentNotPlaced, "Segment " + segment.name + " (used by " + ModuleText(segment.parts[0].module) +
                                                    ") is not placed by any -Z or -P option");
            segment.placed = true;
        }
        // Alignment gaps and reserved room that no module writes keep the -H byte, or 0 without
        // -H.
        segment.content.assign(segment.size, options_.fill.value_or(0));
    }
}

// Place steps round occupied memory for the segments it moves, but absolute segments keep their
// given addresses, so a clash between two of these shows up only here.
void Linker::CheckOverlaps() {
    struct Extent {
        std::uint64_t start;
        std::uint64_t end;
        const LinkedSegment* segment;
    };
    std::map<int, std::vector<Extent>> bySpace;
    // Empty segments are left out: they cover no address, and the messages below print end minus
    // 1.
    for (const LinkedSegment& segment : segments_)
        if (segment.size > 0) bySpace[SpaceOf(segment.typeCode)].push_back({segment.address, std::uint64_t{segment.address} + segment.size, &segment});
    for (auto& [space, extents] : bySpace) {
        // After sorting by start, one comparison with the later segment's start is enough to find
        // an overlap. The name breaks ties, so that messages come in a steady order.
        std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) {
            return a.start != b.start ? a.start < b.start : a.segment->name < b.segment->name;
        });
        for (std::size_t i = 1; i < extents.size(); ++i) {
            // Comparing neighbours alone would miss some overlaps: with segments at 0x00-0xFF,
            // 0x10-0x1F and 0x80-0x8F, the third overlaps the first but not the second.
            for (std::size_t j = 0; j < i; ++j) {
                if (extents[j].end <= extents[i].start) continue;
                const std::string text = "Segments " + extents[j].segment->name + " (" + Hex(static_cast<std::uint32_t>(extents[j].start)) +
                                         "-" + Hex(static_cast<std::uint32_t>(extents[j].end - 1)) + ") and " +
                                         extents[i].segment->name + " (" + Hex(static_cast<std::uint32_t>(extents[i].start)) + "-" +
                                         Hex(static_cast<std::uint32_t>(extents[i].end - 1)) + ") overlap";
                if (options_.overlapWarnings)
                    diag_.Warning(Diag::OverlapWarning, text);
                else
                    diag_.Error(Diag::SegmentOverlap, text);
            }
        }
    }
}

// Meaningful only after Place has set the addresses. A part left out of the link gives 0, the same
// as a part that really lies at address 0, so callers that must tell them apart ask IsPartLinked.
std::uint32_t Linker::PartAddress(std::size_t module, std::uint32_t segment) const {
    if (!IsPartLinked(module, segment) || segment >= partOf_[module].size()) return 0;
    const auto& [index, offset] = partOf_[module][segment];
    return segments_[index].address + offset;
}

// The pointer leads into segments_, so take it only after Place, which can still add segments. A
// part that is not linked gives null.
const LinkedSegment* Linker::SegmentOfPart(std::size_t module, std::uint32_t segment) const {
    if (!IsPartLinked(module, segment) || segment >= partOf_[module].size()) return nullptr;
    return &segments_[partOf_[module][segment].first];
}

void Linker::DefineSymbols() {
    // Entered first, so that the modules' definitions meet them in the table. A name given twice
    // ends with its last value.
    for (const auto& [name, value] : options_.defines) {
        GlobalSymbol symbol;
        symbol.name = name;
        symbol.module = kNoModule;
        symbol.address = value;
        globals_[name] = symbol;
    }
    for (std::size_t index : linked_) {
        const Module& module = modules_[index];
        for (const Symbol& symbol : module.symbols) {
            // Public symbols in parts left out of the link are skipped, so they neither clash with
            // a linked definition nor satisfy a reference.
            if (!symbol.IsPublic() || (symbol.IsRelocatable() && !IsPartLinked(index, symbol.segment))) continue;
            GlobalSymbol global;
            global.name = symbol.name;
            global.module = index;
            global.weak = symbol.IsWeak();
            global.relocatable = symbol.IsRelocatable();
            if (global.relocatable) {
                global.address = PartAddress(index, symbol.segment) + symbol.value;
                global.typeCode = module.segments[symbol.segment].typeCode;
            } else {
                global.address = symbol.value;
            }
            // A strong definition replaces a weak one, and a weak one does not replace anything.
            // Of two strong ones the first stays and the second is reported, unless the first came
            // from -D, which a module may define again without an error.
            const auto found = globals_.find(symbol.name);
            if (found == globals_.end()) {
                globals_[symbol.name] = global;
            } else if (found->second.weak && !global.weak) {
                found->second = global;
            } else if (!global.weak && found->second.module != kNoModule) {
                diag_.Error(Diag::DuplicatePublic, "Duplicate definitions of \"" + symbol.name + "\" in " +
                                                       ModuleText(found->second.module) + " and " + ModuleText(index));
            }
        }
    }
    // Each undefined name is reported once, for the first linked module that needs it.
    std::set<std::string> reported;
    for (std::size_t index : linked_) {
        const Module& module = modules_[index];
        // An external that only parts left out of the link refer to is not needed: its definer
        // may be left out for the same reason (nothing calls the function that calls it). One
        // that nothing in the module refers to is still reported, as a declaration to check.
        std::vector<bool> referred(module.externals.size(), false), referredByLinked(module.externals.size(), false);
        for (const Element& e : module.program) {
            if (e.kind != Element::Kind::Operator || e.code != tavro::t_push_ext || e.a >= module.externals.size())
                continue;
            referred[e.a] = true;
            if (e.segment < 0 || IsPartLinked(index, static_cast<std::uint32_t>(e.segment)))
                referredByLinked[e.a] = true;
        }
        for (std::size_t external = 0; external < module.externals.size(); ++external) {
            const std::string& name = module.symbols[module.externals[external]].name;
            if (referred[external] && !referredByLinked[external]) continue;
            if (!Resolve(name) && reported.insert(name).second)
                diag_.Error(Diag::Undefined, "Undefined external \"" + name + "\" referred to in " + ModuleText(index));
        }
    }
}

// Runs a module's code program: data goes into the image, expression elements work on a stack
// and stores write the top of it at their location.
void Linker::Relocate(std::size_t index) {
    const Module& module = modules_[index];
    // The stack lives for the whole module rather than for one expression, so every expression has
    // to leave it as it found it. The message set by t_stack_error likewise stays in force until
    // another one replaces it.
    std::vector<std::uint32_t> stack;
    std::string message;
    bool failed = false;
    auto where = [&](const Element& e) {
        std::string text = "module " + ModuleText(index);
        if (e.segment >= 0)
            text += ", segment " + module.segments[static_cast<std::size_t>(e.segment)].name + " at address " +
                    Hex(PartAddress(index, static_cast<std::uint32_t>(e.segment)) + e.offset);
        else
            text += " at address " + Hex(e.offset);
        return text;
    };
    // Sets a flag instead of leaving at once, because it is also called from within pop. The loop
    // stops before the next element, and the rest of the module's program is not run.
    auto fail = [&](const Element& e, const std::string& text) {
        diag_.Error(Diag::ExpressionError, text + " in " + where(e));
        failed = true;
    };
    // On an empty stack the 0 lets the current operator finish; failed then ends the module.
    auto pop = [&](const Element& e) -> std::uint32_t {
        if (stack.empty()) {
            fail(e, "Expression stack underflow");
            return 0;
        }
        const std::uint32_t value = stack.back();
        stack.pop_back();
        return value;
    };
    auto write = [&](const Element& e, const std::uint8_t* bytes, std::size_t count) {
        // Outside any segment the offset is the address itself. These bytes are kept apart in
        // absolute_ and join the segments in Image.
        if (e.segment < 0) {
            absolute_.push_back(AbsoluteBytes{index, e.offset, Bytes(bytes, bytes + count)});
            return;
        }
        const auto& [segIndex, partOffset] = partOf_[index][static_cast<std::size_t>(e.segment)];
        LinkedSegment& segment = segments_[segIndex];
        const std::uint64_t at = std::uint64_t{partOffset} + e.offset;
        if (at + count > segment.content.size()) return;  // only a segment too large to hold has no room
        std::copy(bytes, bytes + count, segment.content.begin() + static_cast<std::ptrdiff_t>(at));
    };
    auto location = [&](const Element& e) {
        return e.segment < 0 ? e.offset : PartAddress(index, static_cast<std::uint32_t>(e.segment)) + e.offset;
    };
    auto check = [&](const Element& e, std::uint32_t value, std::uint32_t low, std::uint32_t high) {
        if (options_.rangeChecks == RangeChecks::Disabled) return;
        // The limits themselves tell how to compare. For 0xFFFFFF80 to 0x7F the low limit is the
        // smaller as signed numbers (-128 to 127), so 0xFFFFFFFF counts as -1 and is inside. For 0
        // to 0xFFFFFFFF the high limit would be -1, so the comparison is unsigned.
        const bool isSigned = static_cast<std::int32_t>(low) <= static_cast<std::int32_t>(high);
        const bool inside = isSigned ? static_cast<std::int32_t>(value) >= static_cast<std::int32_t>(low) &&
                                           static_cast<std::int32_t>(value) <= static_cast<std::int32_t>(high)
                                     : value >= low && value <= high;
        if (inside) return;
        const std::string text = "Range error in " + where(e) + ": " + (message.empty() ? "value out of range" : message) +
                                 " (value " + Hex(value) + ", allowed " + Hex(low) + " to " + Hex(high) + ")";
        if (options_.rangeChecks == RangeChecks::Warnings)
            diag_.Warning(Diag::RangeWarning, text);
        else
            diag_.Error(Diag::RangeError, text);
    };
    for (const Element& e : module.program) {
        if (failed) return;
        // Skips pushes and operators as well as stores, so all elements of one expression must
        // carry the same segment number or the stack would get out of step.
        if (e.segment >= 0 && !IsPartLinked(index, static_cast<std::uint32_t>(e.segment))) continue;
        if (e.kind == Element::Kind::Data) {
            write(e, e.data.data(), e.data.size());
            continue;
        }
        if (e.kind == Element::Kind::Store) {
            const std::uint32_t value = pop(e);
            std::uint8_t bytes[4];
            // The most significant byte comes first: 0x1234 stored with width 2 gives 12 34.
            // Higher bytes are cut off without a message, since limits are checked only where the
            // program has a check operator. The buffer takes widths up to 4.
            for (int i = 0; i < e.width; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * (e.width - 1 - i)));
            write(e, bytes, e.width);
            continue;
        }
        const std::uint8_t code = e.code;
        switch (code) {
            case tavro::t_push_abs: stack.push_back(e.a); continue;
            case tavro::t_push_rel: stack.push_back(PartAddress(index, e.a) + e.b); continue;
            case tavro::t_push_sfb:
            case tavro::t_push_sfe: {
                // The segment as a whole, even when this module's part of it is left out.
                const LinkedSegment* segment = e.a < partOf_[index].size() ? &segments_[partOf_[index][e.a].first] : nullptr;
                if (!segment) {
                    fail(e, "Segment " + std::to_string(e.a) + " is not declared");
                    continue;
                }
                // The end is the address after the last byte: a segment of 0x10 bytes at 0x200
                // ends at 0x210.
                stack.push_back(code == tavro::t_push_sfb ? segment->address : segment->address + segment->size);
                continue;
            }
            case tavro::t_push_ext: {
                const GlobalSymbol* symbol = Resolve(module.symbols[module.externals[e.a]].name);
                // DefineSymbols has already reported an undefined name, so 0 stands in for it and
                // relocation can go on to find further errors.
                stack.push_back(symbol ? symbol->address : 0);
                continue;
            }
            case tavro::t_push_pcr: stack.push_back(location(e) + e.a); continue;
            case tavro::t_stack_error: message = e.text; continue;
            // The popped number selects a field: 1 to 6 are second, minute, hour, day, month from
            // 1, and year counted from 1900, so 2024 gives 124. Other numbers give 0. The time is
            // in UTC and does not depend on the host's time zone.
            case tavro::t_DATE: {
                const std::uint32_t field = pop(e);
                std::tm parts{};
                const std::time_t now = time_;
                gmtime_r(&now, &parts);
                const int values[] = {0, parts.tm_sec, parts.tm_min, parts.tm_hour, parts.tm_mday, parts.tm_mon + 1, parts.tm_year};
                stack.push_back(field >= 1 && field <= 6 ? static_cast<std::uint32_t>(values[field]) : 0);
                continue;
            }
            default: break;
        }
        if (code == tavro::t_delete_tos) {
            pop(e);
            continue;
        }
        if (code == tavro::t_copy) {
            const std::uint32_t v = pop(e);
            stack.push_back(v);
            stack.push_back(v);
            continue;
        }
        if (code == tavro::t_check) {
            const std::uint32_t v = pop(e);
            check(e, v, e.a, e.b);
            stack.push_back(v);
            continue;
        }
        if (code == tavro::t_check2) {
            // The program pushes the value, then the high limit, then the low one, so they come
            // off in reverse. The value goes back on the stack, as with t_check, for the store
            // that follows.
            const std::uint32_t low = pop(e);
            const std::uint32_t high = pop(e);
            const std::uint32_t v = pop(e);
            check(e, v, low, high);
            stack.push_back(v);
            continue;
        }
        // Unary operators.
        bool unary = true;
        std::uint32_t result = 0;
        switch (code) {
            case tavro::t_neg: result = 0u - pop(e); break;
            case tavro::t_not: result = pop(e) == 0; break;
            case tavro::t_BNOT: result = ~pop(e); break;
            case tavro::t_LTEST: result = pop(e) != 0; break;
            case tavro::t_lsl: result = e.a >= 32 ? 0 : pop(e) << e.a; break;
            case tavro::t_lsr: result = e.a >= 32 ? 0 : pop(e) >> e.a; break;
            // Bytes are counted from the least significant: byte 1 of 0x1234 is 0x12.
            case tavro::t_get_byte: result = e.a >= 4 ? 0 : (pop(e) >> (8 * e.a)) & 0xFF; break;
            case tavro::t_LWRD: result = pop(e) & 0xFFFF; break;
            case tavro::t_HWRD: result = pop(e) >> 16; break;
            default: unary = false;
        }
        if (unary) {
            // Operand-less operators that take a constant still consume their one operand above.
            stack.push_back(result);
            continue;
        }
        // The right operand was pushed last and comes off first: pushing 7, then 3, then t_minus
        // gives 4. Sums and products wrap modulo 2^32, while division and the plain comparisons
        // use the signed copies.
        const std::uint32_t right = pop(e);
        const std::uint32_t left = pop(e);
        const auto sl = static_cast<std::int32_t>(left);
        const auto sr = static_cast<std::int32_t>(right);
        switch (code) {
            case tavro::t_plus: result = left + right; break;
            case tavro::t_minus: result = left - right; break;
            case tavro::t_mul: result = left * right; break;
            case tavro::t_div:
            case tavro::t_mod:
                if (right == 0) {
                    fail(e, "Division by zero");
                    return;
                }
                // The quotient of the smallest number and -1 does not fit in 32 bits, which is
                // undefined in C++ and can stop the host program. The wrapped quotient 0x80000000
                // and remainder 0 are given instead.
                if (sl == std::numeric_limits<std::int32_t>::min() && sr == -1)
                    result = code == tavro::t_div ? left : 0;
                else
                    result = static_cast<std::uint32_t>(code == tavro::t_div ? sl / sr : sl % sr);
                break;
            case tavro::t_and: result = left & right; break;
            case tavro::t_ior: result = left | right; break;
            case tavro::t_xor: result = left ^ right; break;
            // Puts back two values, so it bypasses the single push after the switch.
            case tavro::t_swap:
                stack.push_back(right);
                stack.push_back(left);
                continue;
            case tavro::t_GT: result = sl > sr; break;
            case tavro::t_UGT: result = left > right; break;
            case tavro::t_GE: result = sl >= sr; break;
            case tavro::t_UGE: result = left >= right; break;
            case tavro::t_LT: result = sl < sr; break;
            case tavro::t_ULT: result = left < right; break;
            case tavro::t_LE: result = sl <= sr; break;
            case tavro::t_ULE: result = left <= right; break;
            case tavro::t_EQ: result = left == right; break;
            case tavro::t_NE: result = left != right; break;
            case tavro::t_LAND: result = left && right; break;
            case tavro::t_LOR: result = left || right; break;
            case tavro::t_LXOR: result = (left != 0) != (right != 0); break;
            // C++ leaves shifts by 32 or more undefined for 32-bit values, so these give 0
            // explicitly. Shifting right brings in zeros, as left is unsigned.
            case tavro::t_SHR: result = right >= 32 ? 0 : left >> right; break;
            case tavro::t_SHL: result = right >= 32 ? 0 : left << right; break;
            default:
                fail(e, "Unknown expression operator " + std::to_string(code));
                return;
        }
        stack.push_back(result);
    }
}

// An entry label from the options goes before any entry in a module, and if it is undefined the
// modules' own entries are not tried instead. Otherwise the first module in link order that names
// an entry supplies it, so program modules come before library ones.
void Linker::ChooseEntry() {
    if (!options_.entryLabel.empty()) {
        const GlobalSymbol* symbol = Resolve(options_.entryLabel);
        if (!symbol) {
            diag_.Error(Diag::EntryUndefined, "The entry label \"" + options_.entryLabel + "\" is not defined");
            return;
        }
        hasEntry_ = true;
        entry_ = symbol->address;
        // A label defined with -D belongs to no module, so the first linked one is named for it.
        entryModule_ = symbol->module == kNoModule ? (linked_.empty() ? 0 : linked_.front()) : symbol->module;
        return;
    }
    for (std::size_t index : linked_) {
        const Module& module = modules_[index];
        if (module.entry == Module::Entry::None) continue;
        hasEntry_ = true;
        entryModule_ = index;
        entry_ = module.entry == Module::Entry::Absolute ? module.entryOffset
                                                         : PartAddress(index, module.entrySegment) + module.entryOffset;
        return;
    }
}

// The check sum of -J covers the code memory image below and above the segment CHECKSUM, whose
// first bytes receive it (most significant byte first).
void Linker::ApplyChecksum() {
    if (!options_.checksum) return;
    const ChecksumSpec& spec = *options_.checksum;
    const auto found = segmentByName_.find("CHECKSUM");
    // The size test also guarantees that the content is long enough for the bytes written at the
    // end.
    if (found == segmentByName_.end() || segments_[found->second].size < spec.size) {
        diag_.Error(Diag::CommandLine, "-J needs a segment CHECKSUM of at least " + std::to_string(spec.size) +
                                           " bytes to hold the check sum");
        return;
    }
    LinkedSegment& target = segments_[found->second];
    // Image() delivers chunks sorted by address, which a CRC depends on, and includes the -H fill,
    // so filled gaps count towards the check sum.
    std::vector<Chunk> image = Image();
    std::uint64_t crc = spec.initial;
    const unsigned width = spec.algorithm == "crc32" ? 32 : (spec.algorithm == "sum" ? 0 : (spec.polynomial > 0xFFFF ? 16 : 16));
    const std::uint32_t polynomial = spec.polynomial & (width == 32 ? 0xFFFFFFFFu : 0xFFFFu);
    auto feed = [&](std::uint8_t byte) {
        if (spec.algorithm == "sum") {
            crc += byte;
            return;
        }
        // Reversing the bits of each input byte, 0x01 to 0x80, lets the same loop serve both bit
        // orders. The result itself is not reversed.
        if (spec.lsbFirst) {
            std::uint8_t reversed = 0;
            for (int b = 0; b < 8; ++b) reversed = static_cast<std::uint8_t>(reversed | (((byte >> b) & 1) << (7 - b)));
            byte = reversed;
        }
        crc ^= std::uint64_t{byte} << (width - 8);
        for (int b = 0; b < 8; ++b) {
            // The top bit must be read before the shift drops it. With width 16, a value of 0x8000
            // and polynomial 0x1021, the shift leaves 0 and the result is 0x1021.
            const bool top = (crc >> (width - 1)) & 1;
            crc = (crc << 1) & ((std::uint64_t{1} << width) - 1);
            if (top) crc ^= polynomial;
        }
    };
    for (const Chunk& chunk : image) {
        if (SpaceOf(chunk.typeCode) != kCodeSpace) continue;
        for (std::size_t i = 0; i < chunk.bytes.size(); ++i) {
            const std::uint64_t address = std::uint64_t{chunk.address} + i;
            // The bytes that will receive the result are left out, as their value cannot be known
            // yet. Anything in CHECKSUM beyond them is still covered.
            if (address >= target.address && address < std::uint64_t{target.address} + spec.size) continue;
            feed(chunk.bytes[i]);
        }
    }
    std::uint64_t value = crc;
    // Both complements work on all 64 bits, and the store keeps the low bytes: a sum of 1 with
    // complement 2 and size 2 is stored as FF FF.
    if (spec.complement == 1) value = ~value;
    if (spec.complement == 2) value = 0 - value;
    for (unsigned i = 0; i < spec.size; ++i)
        target.content[i] = static_cast<std::uint8_t>(value >> (8 * (spec.size - 1 - i)));
}

// Call it once, as the phases append to the member tables without clearing them. Parts must be
// selected before segments are sized, and addresses set before symbols get values. CheckStart
// needs the absolute bytes from Relocate. ApplyChecksum comes last because it reads the finished
// image, including CheckFill's decision about -H.
void Linker::Link() {
    SelectModules();
    CheckRuntimeModels();
    SelectParts();
    CollectSegments();
    Place();
    CheckOverlaps();
    DefineSymbols();
    for (std::size_t index : linked_) Relocate(index);
    ChooseEntry();
    CheckFill();
    CheckStart();
    ApplyChecksum();
}

// Nothing obliges a program to name its entry or to put code at the reset address, but a
// program without either cannot start: a C program linked without "-s __program_start" leaves
// out its start-up code and main (nothing refers to them) and runs whatever lands at the reset
// address. Only a link for a known core (-c) makes a program that must start; other links may
// make parts of one.
void Linker::CheckStart() {
    if (options_.core.empty()) return;
    if (!hasEntry_)
        diag_.Warning(Diag::NoEntry, "The program has no entry: no module names one and -s gives none "
                                     "(C programs link with -s __program_start)");
    // The subtraction form avoids adding address and size. A block at 0xF0 covers 0x100 if it has
    // 0x20 bytes, as 0x10 is less than 0x20, but not if it has 0x10. A block of size 0 covers
    // nothing.
    auto covers = [](std::uint32_t address, std::uint64_t size) {
        return address <= kResetAddress && kResetAddress - address < size;
    };
    for (const LinkedSegment& segment : segments_)
        if (SpaceOf(segment.typeCode) == kCodeSpace && segment.placed && covers(segment.address, segment.size)) return;
    for (const AbsoluteBytes& bytes : absolute_)
        if (covers(bytes.address, bytes.bytes.size())) return;
    diag_.Warning(Diag::NothingAtReset, "Nothing is placed at the reset address " + Hex(kResetAddress) +
                                            ", where the processor starts (C programs link with -s __program_start)");
}

// -H fills the program-memory ranges: ranges larger than any memory would take that much of
// the host's memory and name no real target.
void Linker::CheckFill() {
    if (!options_.fill) return;
    std::uint64_t covered = 0, coveredTo = 0;
    // Several placements often name the same range; the set counts it once and puts the ranges in
    // order of their start, which the sweep below relies on.
    std::set<std::pair<std::uint32_t, std::uint32_t>> ranges;
    for (const Placement& placement : options_.placements)
        if (SpaceOf(placement.typeCode) == kCodeSpace)
            for (const AddressRange& range : placement.ranges) ranges.emplace(range.start, range.end);
    for (const auto& [start, end] : ranges) {
        // Counts only what lies beyond the ranges already seen: after 0x0000-0x0FFF, the range
        // 0x0800-0x17FF adds 0x800 bytes, 0x1800 in all.
        const std::uint64_t from = std::max<std::uint64_t>(start, coveredTo), stop = std::uint64_t{end} + 1;
        if (stop > from) covered += stop - from;
        coveredTo = std::max(coveredTo, stop);
    }
    if (covered <= kLargestImage) return;
    diag_.Error(Diag::SegmentOverflow, "-H would fill " + std::to_string(covered) +
                                           " bytes of program memory, more than any memory holds");
    // Image then leaves out the fill between segments; gaps inside a segment already hold the fill
    // byte from Place.
    fillRefused_ = true;
}

std::vector<Chunk> Linker::Image() const {
    std::vector<Chunk> chunks;
    // Contents are copied, so a chunk does not follow later changes to the segment.
    for (const LinkedSegment& segment : segments_)
        if (!segment.content.empty()) chunks.push_back(Chunk{segment.typeCode, segment.address, segment.content});
    for (const AbsoluteBytes& bytes : absolute_) chunks.push_back(Chunk{1, bytes.address, bytes.bytes});
    if (options_.fill && !fillRefused_) {
        // -H: every address of the program-memory ranges that no segment uses gets the fill byte.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> used;
        for (const Chunk& chunk : chunks)
            if (SpaceOf(chunk.typeCode) == kCodeSpace && !chunk.bytes.empty())
                used.emplace_back(chunk.address, std::uint64_t{chunk.address} + chunk.bytes.size());
        std::sort(used.begin(), used.end());
        std::vector<Chunk> fills;
        std::set<std::pair<std::uint32_t, std::uint32_t>> ranges;
        for (const Placement& placement : options_.placements)
            if (SpaceOf(placement.typeCode) == kCodeSpace)
                for (const AddressRange& range : placement.ranges) ranges.emplace(range.start, range.end);
        std::uint64_t filledTo = 0;
        for (const auto& [start, end] : ranges) {
            std::uint64_t at = std::max<std::uint64_t>(start, filledTo);
            const std::uint64_t stop = std::uint64_t{end} + 1;
            // Walks the used intervals in order of their start and fills each gap before them. For
            // the range 0x100-0x1FF with 0x120-0x13F in use, this gives fills at 0x100-0x11F and
            // 0x140-0x1FF. Taking the maximum keeps the position from going back when used
            // intervals overlap.
            for (const auto& [from, to] : used) {
                if (to <= at || from >= stop) continue;
                if (from > at) fills.push_back(Chunk{1, static_cast<std::uint32_t>(at), Bytes(from - at, *options_.fill)});
                at = std::max(at, to);
            }
            if (at < stop) fills.push_back(Chunk{1, static_cast<std::uint32_t>(at), Bytes(stop - at, *options_.fill)});
            // A later range that overlaps this one starts after it, so no address is filled twice.
            filledTo = std::max(filledTo, stop);
        }
        chunks.insert(chunks.end(), fills.begin(), fills.end());
    }
    // The sort is stable so that chunks at the same address keep their order, segments before
    // absolute bytes. This matters to a reader that lets later chunks overwrite earlier ones.
    std::stable_sort(chunks.begin(), chunks.end(), [](const Chunk& a, const Chunk& b) {
        return SpaceOf(a.typeCode) != SpaceOf(b.typeCode) ? SpaceOf(a.typeCode) < SpaceOf(b.typeCode) : a.address < b.address;
    });
    return chunks;
}

}  // namespace joinex
