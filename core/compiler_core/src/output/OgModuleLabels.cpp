/*
 * Creates a module's labels and keeps them in two tables, local and external, which own them; a
 * map beside them caches the label made for each pair of symbol and name part. Requests for a
 * symbol go through SymbolLabelHelper, which chooses between a segment operator text, an external
 * label and a new local one. Definitions and references are noted later on the records, which are
 * found by label name. At module end the externals must be numbered before DeclareExterns, because
 * it passes on only those that have a number.
 */
#include "core/compiler_core/src/output/OgModuleLabels.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/output/OgAssemblerInterface.h"
#include "core/compiler_core/src/output/OgLabelFinder.h"
#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/output/OgOutputFilter.h"
#include "core/compiler_core/src/output/OgSymbolFacts.h"

namespace {

// Longer names are cut here, so a unique name has at most 2 + 45 + 11 = 58 characters, with the
// prefix and the longest counter suffix.
constexpr std::size_t kUniqueBaseLength = 45;

// Indexed by the operator number of the symbol; 0 means an ordinary symbol and has no text.
const char* const kSegmentOperators[] = {nullptr, "SFB", "SFE", "SIZEOF"};

}  // namespace

OgModuleLabels::OgModuleLabels(OgAssemblerInterface* assembler, bool uniqueLabels, const OgSymbolFacts& facts)
    : uniqueLabels_(uniqueLabels), assembler_(assembler), facts_(facts) {}

OgModuleLabels::~OgModuleLabels() {
    // Neither walking nor destroying the table compares names, so the deleted keys are not read
    // again. The symbol cache only borrows its labels from the two tables.
    for (auto& [label, def] : locals_)
        delete label;
    for (auto& [label, external] : externals_)
        delete label;
}

OgAsmLabel* OgModuleLabels::SymbolLabel(const quillc::PaSymbol& symbol) {
    return SymbolLabelHelper({&symbol, std::string()}, facts_.IsGlobal(symbol), facts_.IsDefinedHere(symbol));
}

OgAsmLabel* OgModuleLabels::NamedSymbolLabel(const std::string& name, const quillc::PaSymbol& symbol) {
    // Passing true for defined keeps the label out of the externals: a global symbol gets a local
    // record marked public.
    return SymbolLabelHelper({&symbol, name}, facts_.IsGlobal(symbol), true);
}

OgAsmLabel* OgModuleLabels::NamedLabel(const std::string& name, const quillc::PaSymbol& symbol) {
    // Global but not defined here makes this an external label, unless the symbol is a segment
    // operator.
    return SymbolLabelHelper({&symbol, name}, true, false);
}

OgAsmLabel* OgModuleLabels::LocalByName(const std::string& name, std::uint8_t flags) {
    // The flags count only for a new label; one that exists keeps the flags it has.
    if (const auto found = locals_.find(name); found != locals_.end())
        return found->first;
    Def record;
    record.flags = flags;
    return DefineLocal(name, record);
}

OgAsmLabel* OgModuleLabels::PublicLabel(const std::string& name) { return LocalByName(name, kPublic | kReferenced); }

OgAsmLabel* OgModuleLabels::LocalLabel(const std::string& name) { return LocalByName(name, 0); }

OgAsmLabel* OgModuleLabels::ExternalLabel(const std::string& name) { return ExternalByName(name, {}, false); }

OgAsmLabel* OgModuleLabels::ExternalFunctionLabel(const std::string& name) { return ExternalByName(name, {}, true); }

OgAsmLabelConcrete* OgModuleLabels::InlineAsmLabel(const std::string& name, bool forceSuffix) {
    Def record;
    record.flags = kInlineAsm;
    return DefineLocal(UniqueName(name, forceSuffix), record);
}

OgAsmLabel* OgModuleLabels::UniqueLocalLabel(const std::string& name) { return DefineLocal(UniqueName(name, false), Def{}); }

void OgModuleLabels::Def::Define(OgModuleLabels& labels, OgAsmLabel* label, OgSegmentPart* part, std::int32_t offset) {
    // The record is found by name, not by the label's address.
    auto found = labels.locals_.find(label->Name());
    if (found == labels.locals_.end()) {
        // A label made elsewhere becomes the table's.
        found = labels.locals_.emplace(label, Def{}).first;
    }
    Def& def = found->second;
    if ((def.flags & kDefined) != 0) {
        MsConsole::Instance().InternalError("OgModuleLabels::Def::Define", "Label already defined: " + label->AsmName());
        return;
    }
    def.flags |= kDefined;
    def.part = part;
    def.offset = offset;
}

OgAsmLabel* OgModuleLabels::MarkReferenced(const std::string& name) {
    // Locals are searched first, so a local label hides an external one of the same name.
    if (const auto local = locals_.find(name); local != locals_.end()) {
        local->second.flags |= kReferenced;
        return local->first;
    }
    if (const auto external = externals_.find(name); external != externals_.end()) {
        AssignNumber(external->second);
        external->second.flags |= kExternalReferenced;
        return external->first;
    }
    return nullptr;
}

OgAsmLabel* OgModuleLabels::FindSymbolLabel(const quillc::PaSymbol& symbol) const {
    // The empty name part limits this to labels made by SymbolLabel.
    const auto found = symbolLabels_.find({&symbol, std::string()});
    return found == symbolLabels_.end() ? nullptr : found->second;
}

const quillc::PaSymbol* OgModuleLabels::SymbolOf(const OgAsmLabel& label) const {
    const std::string& name = label.Name();
    if (label.Kind() == OgAsmLabelConcrete::kExternal) {
        const auto found = externals_.find(name);
        // A label with a name part stands for something named after the symbol, not for the symbol
        // itself, so it gives null.
        if (found == externals_.end() || !found->second.namePart.empty())
            return nullptr;
        return found->second.symbol;
    }
    const auto found = locals_.find(name);
    if (found == locals_.end() || !found->second.namePart.empty())
        return nullptr;
    return found->second.symbol;
}

OgModuleLabels::Def OgModuleLabels::GetDef(const OgAsmLabel& label) const {
    const auto found = locals_.find(label.Name());
    // A label without a record yields a default one, which lacks kDefined.
    return found == locals_.end() ? Def{} : found->second;
}

std::int32_t OgModuleLabels::ExternalNumber(const OgAsmLabel& label) const {
    const auto found = externals_.find(label.Name());
    // An external that exists but has not been numbered gives -1 as well.
    return found == externals_.end() ? -1 : found->second.number;
}

void OgModuleLabels::NumberUsedExternals() {
    // Numbers given by earlier references stay; the rest continue from there in name order.
    for (auto& [label, external] : externals_)
        if (label->IsUsed())
            AssignNumber(external);
}

void OgModuleLabels::DeclareReferencedFunctions(OgModuleFunctions& functions) {
    // Both flags are needed: a function numbered only because its name was used is not declared.
    for (auto& [label, external] : externals_)
        if ((external.flags & (kExternalReferenced | kExternalFunction)) == (kExternalReferenced | kExternalFunction))
            functions.DeclareFunction(label);
}

void OgModuleLabels::DeclareSegments(OgLabelFinder& finder) {
    for (const std::string& name : segmentNames_)
        finder.NoteSegment(name);
}

void OgModuleLabels::DeclareExterns(OgOutputFilter& filter) {
    std::vector<std::pair<OgAsmLabel*, const External*>> numbered;
    for (const auto& [label, external] : externals_)
        if (external.number >= 0)
            numbered.emplace_back(label, &external);
    // The table is in name order, but declarations go out by number: if "b" was referenced before
    // "a", "b" comes first.
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.second->number < b.second->number; });
    for (const auto& [label, external] : numbered)
        filter.DeclareExtern(*label, external->number, {external->namePart, external->symbol, external->flags});
}

void OgModuleLabels::DefineSymbols(OgOutputFilter& filter) {
    for (const auto& [label, def] : locals_) {
        // Verbatim labels are the segment operator expressions, not symbols. Labels never defined
        // do go out, with a null part and without kDefined.
        if (static_cast<OgAsmLabelConcrete*>(label)->IsVerbatim())
            continue;
        filter.DefineSymbol(*label, def.part, def.offset, {def.namePart, def.symbol, def.flags}, (def.flags & kPublic) != 0);
    }
}

OgAsmLabel* OgModuleLabels::SymbolLabelHelper(const SymbolKey& key, bool global, bool defined) {
    // The cache is needed for correctness, not just speed: a second pass for the same symbol would
    // make another unique name or define the same local label twice.
    if (const auto cached = symbolLabels_.find(key); cached != symbolLabels_.end())
        return cached->second;
    const quillc::PaSymbol& symbol = *key.first;
    Def record;
    record.flags = global ? kPublic | kReferenced : 0;
    record.namePart = key.second;
    record.symbol = key.first;
    OgAsmLabel* label = nullptr;
    if (const int op = facts_.SegmentOperator(symbol); op != 0) {
        if (op < 1 || op > 3) {
            GeInternalError("OgModuleLabels::SymbolLabelHelper - unknown segment symbol kind");
            return nullptr;
        }
        const std::string segment = facts_.SegmentName(symbol);
        segmentNames_.insert(segment);
        std::optional<std::string> quoted = assembler_ != nullptr ? assembler_->QuoteSymbol(segment) : std::nullopt;
        const std::string text = std::string(kSegmentOperators[op]) + "(" + (quoted ? *quoted : segment) + ")";
        // Two symbols can stand for the same operator on the same segment and then share a label;
        // operator 3 on segment CODE gives "SIZEOF(CODE)".
        if (const auto found = locals_.find(text); found != locals_.end()) {
            label = found->first;
        } else {
            auto* verbatim = new OgAsmLabelConcrete(text, assembler_, OgAsmLabelConcrete::kLocal, true);
            locals_.emplace(verbatim, record);
            // Defined at once without a part, so the expression counts as an absolute value and a
            // later definition is an error.
            Def::Define(*this, verbatim, nullptr, 0);
            label = verbatim;
        }
    } else {
        std::string name = facts_.LabelName(symbol) + key.second;
        // An empty name forces the suffix, giving "?_0" and then "?_1" instead of a bare "?".
        if (MustBeUnique(symbol, global))
            name = UniqueName(name, name.empty());
        if (global && !defined)
            label = ExternalByName(name, key, facts_.IsFunction(symbol));
        else
            label = DefineLocal(name, record);
    }
    symbolLabels_.emplace(key, label);
    return label;
}

bool OgModuleLabels::MustBeUnique(const quillc::PaSymbol& symbol, bool global) const {
    // The first condition applies to global symbols too; the other two only to symbols that are
    // not global.
    return (uniqueLabels_ && facts_.HasDecoratedName(symbol)) || (!global && facts_.UniqueLabelMark(symbol)) ||
           (!global && facts_.MarkedWithPlainLinkName(symbol));
}

std::string OgModuleLabels::UniqueName(const std::string& name, bool forceSuffix) {
    // The cast matters because std::isalpha is undefined for negative char values.
    const bool word = !name.empty() && (name[0] == '_' || std::isalpha(static_cast<unsigned char>(name[0])));
    const std::string base = (word ? "??" : "?") + name.substr(0, kUniqueBaseLength);
    const auto stored = uniqueCounters_.find(base);
    // The map stores the last number used for the base. Long names that are equal after the cut
    // share a base, and so a counter.
    std::uint64_t counter = stored != uniqueCounters_.end() ? stored->second + 1 : 0;
    const auto candidate = [&] {
        if (counter == 0 && !forceSuffix)
            return base;
        char suffix[16];
        // Masked to 32 bits, the longest suffix is "_4294967295", 11 characters, which fits the
        // buffer.
        std::snprintf(suffix, sizeof suffix, "_%lu", static_cast<unsigned long>(counter & 0xFFFFFFFFu));
        return base + suffix;
    };
    std::string result = candidate();
    // Skips names that became local labels by another route, such as LocalByName.
    while (locals_.find(result) != locals_.end()) {
        ++counter;
        result = candidate();
    }
    uniqueCounters_[base] = counter;
    return result;
}

OgAsmLabelConcrete* OgModuleLabels::DefineLocal(const std::string& name, const Def& record) {
    const bool exists = locals_.find(name) != locals_.end();
    // Callers must pass a free name; if the assertion returns, the existing label is handed back
    // and the new record is dropped.
    GeAssert(!exists, "OgModuleLabels -- label already defined");
    if (exists)
        return static_cast<OgAsmLabelConcrete*>(locals_.find(name)->first);
    auto* label = new OgAsmLabelConcrete(name, assembler_, OgAsmLabelConcrete::kLocal, false);
    locals_.emplace(label, record);
    return label;
}

OgAsmLabel* OgModuleLabels::ExternalByName(const std::string& name, const SymbolKey& key, bool function) {
    // The first request fixes the symbol and the function flag; later ones for the name change
    // neither.
    if (const auto found = externals_.find(name); found != externals_.end())
        return found->first;
    auto* label = new OgAsmLabelConcrete(name, assembler_, OgAsmLabelConcrete::kExternal, false);
    External record;
    record.namePart = key.second;
    record.symbol = key.first;
    record.flags = function ? kExternalFunction : 0;
    externals_.emplace(label, record);
    return label;
}

void OgModuleLabels::AssignNumber(External& record) {
    // -1 marks an external without a number; once given, a number never changes.
    if (record.number == -1)
        record.number = nextExternal_++;
}
