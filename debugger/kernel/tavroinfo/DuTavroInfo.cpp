/*
 * Answers the kernel's questions about a Tavro executable by combining the file's names and types,
 * symbols, macros and module table with the variable information. An object goes through three
 * stages: the constructor makes the names and types, CreateParts makes the parts and an empty
 * module table, and Read lets a TavroLoader fill them. The accessors and many queries use the
 * parts without a check, so CreateParts has to come first. Look-ups by index go through the module
 * table, and a failed look-up yields null, an empty text or kNotFound.
 */
#include "debugger/kernel/tavroinfo/DuTavroInfo.h"

#include <sstream>

#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuReader.h"
#include "debugger/kernel/model/DuTargetTables.h"
#include "debugger/kernel/tavro/TvNamesBuilder.h"
#include "debugger/kernel/tavro/TvSymbolSet.h"
#include "debugger/kernel/tavro/TvTypePrinter.h"
#include "debugger/kernel/tavroinfo/TavroLoader.h"
#include "debugger/kernel/tavroinfo/TavroModule.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "debugger/kernel/typemodel/PaType.h"

using namespace dbginfo;

namespace {

constexpr std::int16_t kNotFound = -1;  // 0xFFFF
constexpr std::uint32_t kVoidTypeCode = 12;
constexpr std::uint32_t kCodeMemoryType = 1;

}  // namespace

DuTavroInfo::DuTavroInfo() : block_(std::make_unique<Private>()) {
    // The names keep using the translation, which is why both live in the same block. The symbol
    // set is owned by the names; block_->symbols merely borrows it.
    block_->names = std::make_unique<TvNamesAndTypes>(&block_->translation);
    block_->symbols = &block_->names->SymbolSet();
}

// block_ is the last member declared, so the default order would destroy it before the parts;
// hence the explicit resets.
DuTavroInfo::~DuTavroInfo() {
    // The parts first: the symbols of the variable information point into the symbol set.
    frames_.reset();
    statements_.reset();
    sources_.reset();
    variables_.reset();
    block_.reset();
}

void DuTavroInfo::CreateParts() {
    frames_ = std::make_unique<DuFrameInfo>();
    statements_ = std::make_unique<DuTavroStatInfo>(*this);
    sources_ = std::make_unique<DuSrcInfo>();
    variables_ = std::make_unique<DuTavroVarInfo>(*this);
    // An empty table, so that the index look-ups answer (with nothing) before a load.
    std::istringstream empty;
    TvNamesBuilder::Settings settings;
    settings.version = 0;
    TvNamesBuilder builder(*block_->names, empty, settings);
    // The table is taken after Finish and stored by assignment, since the builder and its stream
    // end with this method.
    builder.Finish();
    block_->moduleTable = builder.Table();
}

// Returns -1 without touching the input when the table check fails, otherwise the loader's status.
// A mismatch found while loading ends in an exception even if that status was good.
std::int16_t DuTavroInfo::Read(std::uint8_t firstByte, DuReader& input, std::uint8_t option) {
    if (DuReader::CheckTables() != 0) return -1;
    std::int16_t status;
    bool mismatch;
    {
        TavroLoader loader(*this, input, option);
        status = loader.Run(firstByte);
        // Copied out because the loader is gone at the end of this block, before the exception is
        // thrown.
        mismatch = loader.Mismatch();
    }
    // Outside the loader's own handling: the load is refused as a whole, whatever it returned.
    if (mismatch) throw DuReader::TavroError(2);
    return status;
}

// The first Tavro module with the given name answers. An entry of that name but another kind is
// passed over, and the result is 0 when none is left.
int DuTavroInfo::ModuleQuery(const std::string& module, const std::string& query, char* buffer, int size) {
    for (const auto& entry : Modules()) {
        if (entry->Name() != module) continue;
        if (const auto* tavro = dynamic_cast<const TavroModule*>(entry.get())) return tavro->Query(query, buffer, size);
    }
    return 0;
}

const DuDebugInfo::Segment* DuTavroInfo::FirstSegment() { return variables_->FirstSegment(); }

const DuDebugInfo::Segment* DuTavroInfo::NextSegment(const Segment* segment, std::string& name, DcLocation& start,
                                                     DcLocation& end, std::uint32_t& word) {
    return variables_->NextSegment(segment, name, start, end, word);
}

std::int16_t DuTavroInfo::LookupNameInScope(const std::string& name, const DuContext& context, std::string& text) {
    DcLocation location;
    // The location itself is not used further; the call rejects a context that has none. On every
    // failure text keeps its old contents.
    if (context.GetLocation(location) != 0) return kNotFound;
    const PaSymbol* function = context.GetFunction();
    if (!function) return kNotFound;
    const std::string* value = block_->macros.Lookup(name, static_cast<std::uint32_t>(ModuleIndex(function)));
    if (!value) return kNotFound;
    text = *value;
    return 0;
}

std::string DuTavroInfo::ModuleName(const PaSymbol* symbol) {
    const auto& modules = Modules();
    const std::size_t number = static_cast<std::size_t>(ModuleIndex(symbol));
    // ModuleIndex gives 0 for a null symbol, so without the null test such a symbol would get the
    // name of module 0. A number past the module list also falls back to the base class.
    if (!symbol || number >= modules.size()) return DuDebugInfo::ModuleName(symbol);
    return modules[number]->Name();
}

// The 0 for null is also the number of a real module, so callers who care must test the symbol
// first.
int DuTavroInfo::ModuleIndex(const PaSymbol* symbol) {
    return symbol ? static_cast<int>(TvSymbolSet::ModuleNumber(*symbol)) : 0;
}

bool DuTavroInfo::IsAbsoluteEntryModule(const PaSymbol* symbol) {
    return symbol && ModuleName(symbol) == "?ABS_ENTRY_MOD";
}

std::int16_t DuTavroInfo::SymbolAddressInScope(const PaSymbol* symbol, const std::string& scope,
                                               DcLocation& location) {
    const TvLabel label = variables_->SymbolLabelInScope(symbol, scope);
    // A default label means that the symbol was not found in the scope. Otherwise the result is
    // the processor's own status for the conversion.
    if (label == TvLabel()) return kNotFound;
    return static_cast<std::int16_t>(DuProcessor().MemoryKindToLocation(label.Index(), label.Value(), &location));
}

std::int32_t DuTavroInfo::AsmModeAt(const DcLocation& location) {
    // The address is cut to 32 bits and looked up as an absolute label in memory type 1.
    return variables_->AsmModeAt(TvLabel(TvLabel::kAbs, kCodeMemoryType, static_cast<std::uint32_t>(location.address)));
}

bool DuTavroInfo::SymbolLocation(const PaSymbol* symbol, DcLocation& location) {
    return variables_->SymbolLocation(symbol, location);
}

const PaFunctionSymbol* DuTavroInfo::FunctionSymbolByIndex(std::uint32_t module, std::uint32_t nameIndex) {
    const scoped_name_rec* name = block_->moduleTable.Name(nameIndex);
    if (!name) return nullptr;
    // The search takes any symbol of that name in the module; one that is not a function ends up
    // as null, like an unknown index.
    const PaSymbol* symbol = block_->symbols->FindAny(name, nullptr, module);
    return symbol ? symbol->AsFunctionSymbol() : nullptr;
}

void DuTavroInfo::NameByIndex(std::string& text, std::uint32_t nameIndex) {
    const scoped_name_rec* name = block_->moduleTable.Name(nameIndex);
    const char* qualified = name ? scoped_name_text(block_->names->Universe(), name) : nullptr;
    // Always assigns, so an old value in text never survives a failed look-up. The null test is
    // needed because a std::string must not be assigned a null pointer.
    text = qualified ? qualified : "";
}

const PaFunctionType* DuTavroInfo::FunctionTypeByIndex(std::uint32_t typeIndex) {
    const PaType* type = block_->moduleTable.Type(typeIndex);
    // A known type that is not a function type gives null as well.
    return type ? type->AsFunctionType() : nullptr;
}

const PaType* DuTavroInfo::BasicType(std::int32_t code) { return block_->names->BasicType(ToModelBasicType(code)); }

const PaType* DuTavroInfo::VoidType() { return block_->names->PredefinedType(kVoidTypeCode); }

// Decides on the first byte alone and reads nothing. The model is returned without its parts, so
// CreateParts must run before Read.
std::unique_ptr<DuDebugInfo> DuTavroReader(std::uint8_t firstByte) {
    if (firstByte != tavro::t_beg_file && firstByte != tavro::TvFileTag::kFileHeader) return nullptr;
    return std::make_unique<DuTavroInfo>();
}
