/*
 * Holds what the compiler produces for a module and writes it out: list files, the object module
 * and memory figures. Between BeginModule and EndModule, callers create segment parts, labels,
 * frame kinds and an entry point, all kept in the module state and the label table. EndModule then
 * numbers, arranges and publishes the parts, checks the format limits, and replays the finished
 * module once for each output through Replay, which drives any OgOutputFilter by the same sequence
 * of calls. Files that span modules are opened when `first` is set and committed when `last` is
 * set. ReleaseModule drops the module's state, so labels and parts must not be used after
 * EndModule.
 */
#include "core/compiler_core/src/output/OgOutput.h"

#include <ctime>
#include <iterator>
#include <cctype>
#include <sstream>
#include <unordered_map>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgAssemblerListingFilter.h"
#include "core/compiler_core/src/output/OgCompilerListingFilter.h"
#include "core/compiler_core/src/output/OgListingHeader.h"
#include "core/compiler_core/src/output/OgAsmLineRecord.h"
#include "core/compiler_core/src/output/OgAssemblerInterface.h"
#include "core/compiler_core/src/output/OgFileStream.h"
#include "core/compiler_core/src/output/OgMemoryUsage.h"
#include "core/compiler_core/src/output/OgMessageHandler.h"
#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/output/OgModuleLabels.h"
#include "core/compiler_core/src/output/OgObjectWriter.h"
#include "core/compiler_core/src/output/OgOutputFilter.h"
#include "core/compiler_core/src/output/OgPartArrangement.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"

namespace {

// Reported by DefinePublicSymbols when the name to be defined is already known to the label table.
const MsMessageId kPublicEquConflict("Og", 9);
// Shared by two checks in EndModule, the number of parts and the largest frame; the text passed
// with it has the form "65536 > 65535", the actual count before the limit.
const MsMessageId kFormatLimit("Og", 11);
const MsMessageId kAssemblerError("Og", 1);
// The object module and the assembler number segment parts in 16 bits.
constexpr std::size_t kPartLimit = 0xFFFF;
// The highest address of a memory and the highest frame size the object format records; the
// assembler refuses a part that passes the address as its message 66.
constexpr std::uint32_t kLastAddress = 0xFFFF;
constexpr std::uint32_t kFrameLimit = 0xFFFF;
constexpr char kSegmentTooLong[] = "Segment too long (max is ffff)";

// True if at least one list file of either sort asks for diagnostics. The constructor makes the
// message handler only then, so users of messageHandler_ must test it for null.
bool WantsDiagnostics(const OgSettingsConcrete& settings) {
    for (const OgListFileRequest& request : settings.listFiles)
        if (request.flags.diagnostics)
            return true;
    for (const OgAssemblerListFlags& request : settings.engineListFiles)
        if (request.diagnostics != 0)
            return true;
    return false;
}

}  // namespace

// Everything the output generator holds for one module, from BeginModule to the end of EndModule.
struct OgOutputConcrete::ModuleState {
    OgModuleDescription description;
    // Members are destroyed in reverse order of declaration, so the parts below go before the
    // functions and variable locations they were given in Publish. Keep these two declared above
    // the part lists.
    std::unique_ptr<OgModuleFunctionsConcrete> functions = std::make_unique<OgModuleFunctionsConcrete>();
    // Filled by the parts' Publish calls in EndModule and handed to the object writer's
    // ModuleFilter in RunObjectPass. Without an object writer it is an empty base object, so that
    // Publish still has something to refer to.
    std::unique_ptr<OgVariableLocations> variableLocations;
    // Parts from CreateSegmentPart, unless combinedOrder is set; then this list stays empty and
    // they go to otherParts with the absolute and common ones.
    std::vector<std::unique_ptr<OgSegmentPart>> normalParts;
    std::vector<std::unique_ptr<OgSegmentPart>> otherParts;
    // Values from SetFdef, held back until EndModule has published all parts and then passed to
    // the function builder. A second value for the same label replaces the first.
    std::map<OgAsmLabel*, std::int32_t, OgLabelSerialLess> fdefs;
    // The summaries of a module without errors: the memory lines the console prints, and the
    // tail of every list file (the segment lines, then the memory lines).
    std::vector<std::string> memoryLines;
    std::vector<std::string> listTail;
};

// An output file of the assembler engine, open from the first module of the output files to
// the last.
struct OgOutputConcrete::EngineListWriter {
    // The request this file was opened for; its diagnostics flag decides whether the messages are
    // sorted before the summary is written.
    OgAssemblerListFlags flags;
    std::unique_ptr<OgFileStream> file;
};

// Both helpers are optional. Without an assembler factory assembler_ stays null, and the methods
// that assemble lines report an internal error. The factory receives this object while it is still
// under construction.
OgOutputConcrete::OgOutputConcrete(const OgSettingsConcrete& settings, const OgSymbolFacts& facts)
    : settings_(settings),
      runtimeModel_(settings.runtimeModel),
      moduleName_(settings.moduleName),
      programModule_(settings.programModule),
      facts_(facts) {
    if (settings_.assemblerFactory != nullptr)
        assembler_ = settings_.assemblerFactory->Create(*this, settings_.moduleFlagBit0, settings_.combinedOrder,
                                                        settings_.revision3);
    if (WantsDiagnostics(settings_))
        messageHandler_ = std::make_unique<OgMessageHandler>(MsConsole::Instance());
}

OgOutputConcrete::~OgOutputConcrete() = default;

// Returns the one generator of the process. The settings and facts of the first call are the ones
// used; the arguments of later calls are ignored.
OgOutputConcrete& OgOutputConcrete::Create(const OgSettingsConcrete& settings, const OgSymbolFacts& facts) {
    static std::unique_ptr<OgOutputConcrete> output;
    if (!output)
        output = std::make_unique<OgOutputConcrete>(settings, facts);
    return *output;
}

// Gives the current module's state and reports an internal error outside BeginModule and
// EndModule. Methods that read module_ directly, such as NumberParts and Replay, rely on EndModule
// having passed through here first.
OgOutputConcrete::ModuleState& OgOutputConcrete::Module() {
    if (!module_)
        MsConsole::Instance().InternalError("OgOutput", "OgOutput -- no module begun");
    return *module_;
}

// Starts with a fresh state and label table and clears the entry point, so nothing set by SetEntry
// for the previous module reaches the next one's EndModule call. The name and program flag return
// to the settings' values; the module's own name is applied later, in TransferModuleAttributes.
void OgOutputConcrete::BeginModule(const OgModuleDescription& module) {
    module_ = std::make_unique<ModuleState>();
    module_->description = module;
    module_->variableLocations = settings_.objectWriter != nullptr ? settings_.objectWriter->NewVariableLocations()
                                                                   : std::make_unique<OgVariableLocations>();
    labels_ = std::make_unique<OgModuleLabels>(assembler_.get(), settings_.revision1, facts_);
    moduleName_ = settings_.moduleName;
    programModule_ = settings_.programModule;
    hasEntry_ = false;
    entryLabel_ = nullptr;
    entryOffset_ = 0;
}

void OgOutputConcrete::SetEntry(OgAsmLabel* label, std::int32_t offset) {
    hasEntry_ = true;
    entryLabel_ = label;
    entryOffset_ = offset;
}

// A missing key is a failed assertion; if execution goes on after it, the caller gets an empty
// string.
std::string OgOutputConcrete::GetRuntimeModelAttribute(const std::string& key) {
    const auto found = runtimeModel_.find(key);
    GeAssert(found != runtimeModel_.end(), "The runtime model attribute '%s' does not have a value!", key.c_str());
    return found != runtimeModel_.end() ? found->second : std::string();
}

// This object is passed twice, as the label finder and as the output. The assembler in it may be
// null.
OgObjectWriter::PartContext OgOutputConcrete::PartContext() {
    return {assembler_.get(), this, Module().description.support, this};
}

OgObjectWriter& OgOutputConcrete::Writer() const {
    if (settings_.objectWriter == nullptr)
        MsConsole::Instance().InternalError("OgOutput", "OgOutput -- no object writer");
    return *settings_.objectWriter;
}

// The returned pointer stays valid until ReleaseModule: the list owns the part through a
// unique_ptr, so growing the list or reordering it in PlacePartsLast moves the owner and not the
// part.
OgSegmentPart* OgOutputConcrete::CreateSegmentPart(const std::string& name, std::uint32_t alignment,
                                                   std::uint8_t segmentType, std::uint8_t weakKind,
                                                   std::uint8_t placement, std::int32_t root) {
    ModuleState& module = Module();
    auto part = Writer().NormalPart(name, alignment, segmentType, weakKind, placement, root, PartContext());
    // With combinedOrder all parts share one list and keep their order of creation. Creating
    // normal N1, absolute A1 and normal N2 numbers them 1, 2, 3 in that case; with separate lists
    // NumberParts first gives A1 = 1, N1 = 2, N2 = 3.
    auto& list = settings_.combinedOrder ? module.otherParts : module.normalParts;
    list.push_back(std::move(part));
    return list.back().get();
}

OgSegmentPart* OgOutputConcrete::CreateAbsoluteSegmentPart(const std::string& name, std::uint32_t address,
                                                           std::uint8_t segmentType, std::uint8_t weakKind,
                                                           std::int32_t root) {
    ModuleState& module = Module();
    module.otherParts.push_back(Writer().AbsolutePart(name, address, segmentType, weakKind, root, PartContext()));
    return module.otherParts.back().get();
}

OgSegmentPart* OgOutputConcrete::CreateCommonSegmentPart(const std::string& name, std::uint32_t alignment,
                                                         std::uint32_t offset, std::uint8_t segmentType,
                                                         std::uint8_t weakKind, std::int32_t root) {
    ModuleState& module = Module();
    module.otherParts.push_back(
        Writer().CommonPart(name, alignment, offset, segmentType, weakKind, root, PartContext()));
    return module.otherParts.back().get();
}

// Moves the given parts to the end of the list they are in, in the order of `parts`, and leaves
// the order of the others unchanged. Each list is handled by itself, so a part never changes
// lists. With the list A B C D and the parts {C, A} the result is B D C A.
void OgOutputConcrete::PlacePartsLast(const std::vector<OgSegmentPart*>& parts) {
    ModuleState& module = Module();
    std::unordered_map<const OgSegmentPart*, std::size_t> rank;
    for (std::size_t i = 0; i < parts.size(); ++i)
        rank.emplace(parts[i], i);
    for (auto* list : {&module.normalParts, &module.otherParts}) {
        // One slot for each requested part, indexed by its rank. Slots of parts that belong to the
        // other list stay null and are skipped when appending.
        std::vector<std::unique_ptr<OgSegmentPart>> moved(parts.size());
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list->size(); ++i) {
            // Kept parts are compacted toward the front. The test of `kept` against `i` avoids
            // moving a pointer onto itself. In A B C D with C and A taken out, B goes from 1 to 0
            // and D from 3 to 1, and the resize to 2 drops the emptied tail.
            const auto found = rank.find((*list)[i].get());
            if (found != rank.end())
                moved[found->second] = std::move((*list)[i]);
            else if (kept++ != i)
                (*list)[kept - 1] = std::move((*list)[i]);
        }
        list->resize(kept);
        for (auto& part : moved)
            if (part)
                list->push_back(std::move(part));
    }
}

const OgModuleFunctionsQuery& OgOutputConcrete::FunctionsQuery() { return Module().functions->Query(); }

OgModuleLabels& OgOutputConcrete::ModuleLabels() {
    if (!labels_)
        MsConsole::Instance().InternalError("OgOutput", "OgOutput -- no module begun");
    return *labels_;
}

OgAsmLabel* OgOutputConcrete::SymbolLabel(const quillc::PaSymbol& symbol) { return ModuleLabels().SymbolLabel(symbol); }

OgAsmLabel* OgOutputConcrete::NamedSymbolLabel(const std::string& name, const quillc::PaSymbol& symbol) {
    return ModuleLabels().NamedSymbolLabel(name, symbol);
}

OgAsmLabel* OgOutputConcrete::NamedLabel(const std::string& name, const quillc::PaSymbol& symbol) {
    return ModuleLabels().NamedLabel(name, symbol);
}

OgAsmLabel* OgOutputConcrete::PublicLabel(const std::string& name) { return ModuleLabels().PublicLabel(name); }

OgAsmLabel* OgOutputConcrete::ExternalLabel(const std::string& name) { return ModuleLabels().ExternalLabel(name); }

OgAsmLabel* OgOutputConcrete::ExternalFunctionLabel(const std::string& name) {
    return ModuleLabels().ExternalFunctionLabel(name);
}

OgAsmLabel* OgOutputConcrete::InlineAsmLabel(const std::string& name, bool forceSuffix) {
    return ModuleLabels().InlineAsmLabel(name, forceSuffix);
}

OgAsmLabel* OgOutputConcrete::LocalLabel(const std::string& name) { return ModuleLabels().LocalLabel(name); }

// Only records the value; EndModule hands it to the function builder, after the parts are
// published and before the builder is closed.
void OgOutputConcrete::SetFdef(OgAsmLabel* function, std::int32_t value) { Module().fdefs[function] = value; }

// Defines the label without a segment part, which makes it an absolute value: FindLabel reports a
// definition with no part as kOgLabelAbsolute.
void OgOutputConcrete::DefineLabel(OgAsmLabel* label, std::int32_t value) {
    OgModuleLabels::Def::Define(ModuleLabels(), label, nullptr, value);
}

OgFrameKind* OgOutputConcrete::AddStackFrameKind(const OgFrameSegment& segment, std::uint32_t info) {
    return Module().functions->Builder().AddStackFrameKind(segment, info);
}

OgFrameKind* OgOutputConcrete::AddStaticFrameKind(const OgFrameSegment& segment, std::uint32_t info) {
    return Module().functions->Builder().AddStaticFrameKind(segment, info);
}

// Has the assembler verify one line of inline assembler text and returns its result. The record's
// first argument is true here and false in MeasureGeneratedLine, which tells the two kinds of line
// apart.
std::uint32_t OgOutputConcrete::AssembleInlineLine(const std::string& text) {
    if (!assembler_)
        MsConsole::Instance().InternalError("OgOutput", "OgOutput -- no built-in assembler");
    const OgAsmLineRecord line(true, text);
    return assembler_->VerifyAsmLine(line, *this, DiSourceRange());
}

std::uint32_t OgOutputConcrete::MeasureGeneratedLine(const std::string& text) {
    if (!assembler_) {
        MsConsole::Instance().InternalError("OgOutput", "OgOutput -- no built-in assembler");
        return 0;
    }
    return assembler_->VerifyAsmLine(OgAsmLineRecord(false, text), *this, DiSourceRange());
}

OgAsmLabel* OgOutputConcrete::UniqueLocalLabel(const std::string& name) { return ModuleLabels().UniqueLocalLabel(name); }

// Resolves a name for the assembler and also marks the label as referenced, so it is not a pure
// query. It returns false for an unknown name and for a label that is neither external nor defined
// yet; `found` is left untouched then, because the answer is built in a local first.
bool OgOutputConcrete::FindLabel(const std::string& name, OgFoundLabel& found) {
    OgAsmLabel* label = ModuleLabels().MarkReferenced(name);
    if (label == nullptr)
        return false;
    OgFoundLabel answer;
    if (label->Kind() == OgAsmLabelConcrete::kExternal) {
        answer.flag = kOgLabelExternal;
        answer.value16 = static_cast<std::uint16_t>(labels_->ExternalNumber(*label));
    } else {
        const OgModuleLabels::Def def = labels_->GetDef(*label);
        if ((def.flags & OgModuleLabels::kDefined) == 0)
            return false;
        // A label in a part is relocatable: value16 is the number of the part and value1 the
        // offset in it. A label without a part is absolute, with value16 zero and value1 its
        // value. Part numbers are final only once EndModule has assigned them.
        answer.flag = def.part != nullptr ? kOgLabelRelocatable : kOgLabelAbsolute;
        answer.value16 = def.part != nullptr ? static_cast<std::uint16_t>(def.part->Index()) : 0;
        answer.value1 = static_cast<std::uint32_t>(def.offset);
    }
    const OgModuleFunctionsConcrete& functions = *Module().functions;
    // The function index can be asked for only when the function table is done and knows the
    // label; otherwise 0xFFFFFFFF stands for no function.
    answer.value2 = functions.IsDone() && functions.Query().IsKnown(label) ? functions.Query().FunctionIndex(label)
                                                                          : 0xFFFFFFFFu;
    found = answer;
    return true;
}

bool OgOutputConcrete::ReferenceLabel(const std::string& name) { return ModuleLabels().MarkReferenced(name) != nullptr; }

bool OgOutputConcrete::FindSegment(const std::string& name, std::uint32_t& segment) {
    const OgSegmentPart* part = FindSegmentPart(name);
    if (part == nullptr)
        return false;
    segment = static_cast<std::uint32_t>(part->Index());
    return true;
}

// Returns the first part of that name, looking through the normal parts before the others, or null
// if there is none or no module is open. With several parts of one name the later ones are not
// reachable this way.
OgSegmentPart* OgOutputConcrete::FindSegmentPart(const std::string& name) const {
    if (!module_)
        return nullptr;
    for (const auto* list : {&module_->normalParts, &module_->otherParts})
        for (const auto& part : *list)
            if (part->Name() == name)
                return part.get();
    return nullptr;
}

// Numbers the parts from 1, the other parts before the normal ones, and returns them in that
// order. The pointers are borrowed; the lists of the module state keep ownership.
std::vector<OgSegmentPart*> OgOutputConcrete::NumberParts() {
    std::vector<OgSegmentPart*> all;
    all.reserve(module_->otherParts.size() + module_->normalParts.size());
    std::int32_t index = 1;
    for (const auto* list : {&module_->otherParts, &module_->normalParts})
        for (const auto& part : *list) {
            part->SetIndex(index++);
            all.push_back(part.get());
        }
    return all;
}

// Applies what the module's description sets on top of the settings: an attribute of the module
// overrides one with the same key. It has to run before DefinePublicSymbols, which reads the list
// extended here, and before the passes, which use the runtime model and the module name.
void OgOutputConcrete::TransferModuleAttributes() {
    const OgModuleDescription& module = module_->description;
    for (const auto& [key, value] : module.runtimeModel)
        runtimeModel_[key] = value;
    if (module.debug)
        settings_.debugInfo = true;
    for (const auto& symbol : module.publicSymbols)
        settings_.publicSymbols.push_back(symbol);
    // Kind 2 takes the name given by the module, kind 1 builds one from the source's base name, so
    // "main" becomes "?main". With any other kind the name from the settings stays.
    if (module.moduleNameKind == 2)
        moduleName_ = module.moduleName;
    else if (module.moduleNameKind == 1)
        moduleName_ = "?" + settings_.sourceBaseName;
}

// Defines each listed name as a public label with an absolute value. A name the label table
// already knows is reported as a conflict and skipped, and the loop goes on so that further
// conflicts are reported in the same run.
void OgOutputConcrete::DefinePublicSymbols() {
    for (const auto& [name, value] : settings_.publicSymbols) {
        if (labels_->MarkReferenced(name) != nullptr) {
            MsConsole::Instance().Report(MsConsole::Level::Error, kPublicEquConflict, DiSourceRange(), name.c_str(),
                                         nullptr);
            continue;
        }
        OgModuleLabels::Def::Define(*labels_, labels_->PublicLabel(name), nullptr, value);
    }
}

// Plays the finished module into a filter in a fixed order: module start, segments, externals,
// symbols, the expected number of instruction bytes, the parts' contents, module end. The order of
// `parts` is the order of the contents, so the caller decides the arrangement.
void OgOutputConcrete::Replay(const std::vector<OgSegmentPart*>& parts, bool last, OgOutputFilter& filter) {
    filter.BeginModule(moduleName_, programModule_);
    // The second argument is true for the last name only; with names a and b the calls pass false,
    // then true. With no names the loop makes no call.
    for (auto name = segmentNames_.begin(); name != segmentNames_.end(); ++name)
        filter.DeclareSegment(FindSegmentPart(*name), std::next(name) == segmentNames_.end());
    labels_->DeclareExterns(filter);
    filter.EndExterns();
    labels_->DefineSymbols(filter);
    filter.EndSymbols();
    // The total is announced before the first part is emitted, since it covers all of them. It is
    // the sum of what the parts report as assembled at the time of this pass.
    std::size_t instructionBytes = 0;
    for (const OgSegmentPart* part : parts)
        instructionBytes += part->AssembledBytes();
    filter.ExpectInstructionBytes(instructionBytes);
    for (OgSegmentPart* part : parts)
        part->Emit(filter, *labels_);
    filter.EndModule(last, hasEntry_, entryLabel_, entryOffset_);
}

// Finishes the module and writes its outputs. The steps build on one another: parts must exist and
// be numbered before they publish, the function builder must have everything before it is closed,
// and labels must be complete before a filter replays them. Call it once for each module, with
// `first` on the first and `last` on the last, as files shared between modules are opened and
// committed by these flags.
void OgOutputConcrete::EndModule(bool first, bool last) {
    ModuleState& module = Module();
    MsConsole& console = MsConsole::Instance();
    // Declared segments without a part of their own get an empty one, so every output names them.
    for (const auto& [name, declared] : module.description.declaredSegments) {
        if (FindSegmentPart(name) != nullptr)
            continue;
        // The memory attribute selects the segment type; an attribute without an entry in the
        // settings' table falls back to data.
        const auto mapped = settings_.segmentTypeOfAttribute.find(declared.memoryAttribute);
        const std::uint8_t type = mapped != settings_.segmentTypeOfAttribute.end() ? mapped->second : OgSegmentPart::kData;
        CreateSegmentPart(name, static_cast<std::uint32_t>(declared.alignment), type, 0, OgSegmentPart::kPlain, 0);
    }
    std::vector<OgSegmentPart*> all = NumberParts();
    if (!settings_.combinedOrder) {
        OgPartArrangement::Arrange(all, *labels_, true);
        // The object declares its parts in the order of their numbers, and the assembler file,
        // which writes them in the arranged order, is numbered by the assembler in that order:
        // the numbers follow the arrangement, so that both describe the parts alike (a module
        // whose graphs were placed with its public functions first differed from its assembler
        // file in the order of its code parts).
        std::int32_t index = 1;
        for (OgSegmentPart* part : all) part->SetIndex(index++);
    }
    // More parts than the format numbers is the program's size meeting the format, no fault of
    // the compiler: an error of the program, and no output is written.
    if (all.size() > kPartLimit)
        console.Report(MsConsole::Level::Fatal, kFormatLimit, DiSourceRange(),
                       (std::to_string(all.size()) + " > " + std::to_string(kPartLimit)).c_str(), nullptr);
    // A part larger than its memory (a function of more code than the 64 KB code space) can be
    // placed nowhere: an error of the program, found before any output is written.
    // Without statements (no debug information) the part is shown at its function.
    for (OgSegmentPart* part : all)
        if (part->Size() > kLastAddress) {
            // A size of 0xFFFF still passes, 0x10000 is reported. The loop goes on after a report,
            // so each oversized part gets its own message.
            DiSourceRange range = part->SourceRange(*labels_);
            if (range.IsNone()) range = part->DefinedSymbolRange(*labels_);
            console.Report(MsConsole::Level::Fatal, kAssemblerError, range, kSegmentTooLong, nullptr);
        }
    // Every part publishes before the used externals are numbered and the referenced functions
    // declared. The fdef values follow, and Close comes last because the checks and passes below
    // work on the finished table.
    OgModuleFunctions& builder = module.functions->Builder();
    for (OgSegmentPart* part : all)
        part->Publish(*labels_, *module.variableLocations, builder);
    labels_->NumberUsedExternals();
    labels_->DeclareReferencedFunctions(builder);
    for (const auto& [label, value] : module.fdefs)
        builder.SetFdef(label, value);
    builder.Close();
    // So is a frame larger than the object format records (a function of more parameters than
    // any stack holds).
    if (const std::uint32_t largest = module.functions->Query().LargestFrame(); largest > kFrameLimit)
        console.Report(MsConsole::Level::Fatal, kFormatLimit, DiSourceRange(),
                       (std::to_string(largest) + " > " + std::to_string(kFrameLimit)).c_str(), nullptr);
    TransferModuleAttributes();
    DefinePublicSymbols();
    labels_->DeclareSegments(*this);
    // Taken after the public symbols are defined, so that a conflict found there also holds back
    // the summaries and the outputs that need a module without errors.
    bool noErrors = console.ErrorCount() == 0;
    if (noErrors) {
        static const OgMemoryUsageCustomizer defaultCustomizer;
        const OgMemoryUsageCustomizer& customizer =
            settings_.memoryUsageCustomizer != nullptr ? *settings_.memoryUsageCustomizer : defaultCustomizer;
        module.memoryLines = OgMemoryUsage::MemorySummary(all, moduleName_, settings_.combinedOrder, customizer);
        module.listTail = OgMemoryUsage::SegmentSummary(all, moduleName_, settings_.combinedOrder, customizer);
        module.listTail.insert(module.listTail.end(), module.memoryLines.begin(), module.memoryLines.end());
    }
    // The segments of the frame kinds are noted before the first pass, so that Replay can name
    // them. The loop ends at the first index for which FrameKind returns null.
    for (std::size_t i = 0; const OgFrameKind* kind = module.functions->Query().FrameKind(i); ++i)
        NoteSegment(kind->Segment().name);

    // List files of kind 0 and 1 are written right here, before the parts are assembled below, and
    // only without errors. Kinds above 1 and the object module need the assembled parts, so they
    // only set the flag and are served after that step.
    bool needSizes = settings_.objectModule;
    for (const OgListFileRequest& request : settings_.listFiles) {
        if (request.flags.kind > 1)
            needSizes = true;
        else if (noErrors)
            RunAssemblerListPass(request, all, last);
    }
    // With combinedOrder the parts are assembled even if errors were found or no output asks for
    // their sizes.
    if ((noErrors && needSizes) || settings_.combinedOrder) {
        // Only a compiler list file shows the lines' code: without one the assembler makes no
        // list text.
        bool codeListed = false;
        for (const OgListFileRequest& request : settings_.listFiles)
            codeListed = codeListed || request.flags.kind > 1;
        if (assembler_)
            assembler_->SetListText(codeListed);
        for (OgSegmentPart* part : all)
            part->VerifyAndAssemble();
        // Assembling can report errors of its own, so the count is read again; the compiler list
        // files, the object module and the console lines below go by the new value.
        noErrors = console.ErrorCount() == 0;
    }
    // Compiler list files are written even after errors, and RunCompilerListPass is told so. Each
    // works on its own arranged copy, because `all` must keep the order of the part numbers for
    // the object pass.
    for (const OgListFileRequest& request : settings_.listFiles) {
        if (request.flags.kind < 2)
            continue;
        std::vector<OgSegmentPart*> arranged = all;
        OgPartArrangement::Arrange(arranged, *labels_, false);
        RunCompilerListPass(request, arranged, last, noErrors);
    }
    if (noErrors && settings_.objectModule)
        RunObjectPass(all, first, last);
    // Opened at the first module and kept in engineListWriters_ across the later ones; the error
    // summary is written at the last module, when it covers them all.
    if (first)
        for (const OgAssemblerListFlags& request : settings_.engineListFiles)
            engineListWriters_.push_back({request, std::make_unique<OgFileStream>(request.fileName, false)});
    for (EngineListWriter& writer : engineListWriters_) {
        // The built-in assembler lists nothing itself: its files hold the error summary.
        if (writer.flags.diagnostics != 0 && messageHandler_)
            messageHandler_->SortByPosition();
        if (last) {
            std::ostringstream summary;
            console.WriteSummary(summary);
            writer.file->Stream() << summary.str();
        }
    }
    if (last) {
        for (EngineListWriter& writer : engineListWriters_)
            writer.file->Commit();
        engineListWriters_.clear();
    }
    if (noErrors)
        for (const std::string& line : module.memoryLines)
            console.SendInformation(line);
    ReleaseModule();
}

// Writes a list file of kind 0 or 1: header and module through the filter, then the memory
// summaries and the console's summary as comment lines, so that the text after the code is marked
// with the comment prefix. It runs only for a module without errors, which is when listTail is
// filled.
void OgOutputConcrete::RunAssemblerListPass(const OgListFileRequest& request, const std::vector<OgSegmentPart*>& all,
                                            bool last) {
    OgFileStream file(request.fileName, false);
    OgListingHeader header("//", '/');
    for (const std::string& line : settings_.bannerLines)
        header.AddBannerLine(line);
    header.SetClosingText(settings_.closingText);
    for (std::size_t i = 0; i < settings_.headerKeys.size(); ++i)
        header.AddEntry(settings_.headerKeys[i], settings_.headerValues[i]);
    header.AddEntry("List file", request.fileName);
    const OgAssemblerListingFilter::Options options{request.flags.mixed, request.flags.headerLines,
                                                     request.flags.kind == 0};
    {
        OgAssemblerListingFilter filter(options, *labels_, module_->functions->Query(), assembler_.get(), settings_,
                                        runtimeModel_, header.Text(std::time(nullptr)), file.Stream(), sourceStart_,
                                        lineText_);
        Replay(all, last, filter);
    }
    std::ostream& out = file.Stream();
    for (const std::string& line : module_->listTail)
        out << settings_.commentPrefix << line << '\n';
    std::ostringstream summary;
    MsConsole::Instance().WriteSummary(summary);
    // The prefix is written when the first character of a line arrives, not after a newline. The
    // summary "a\nb\n" becomes two prefixed lines, with no lone prefix after the last newline.
    bool lineStart = true;
    for (const char c : summary.str()) {
        if (lineStart)
            out << settings_.commentPrefix;
        out << c;
        lineStart = c == '\n';
    }
    file.Commit();
}

// Writes a list file of kind 2 or higher. After errors it is still produced, but without code and
// without the memory summaries; the console's summary is written in both cases.
void OgOutputConcrete::RunCompilerListPass(const OgListFileRequest& request, const std::vector<OgSegmentPart*>& parts,
                                           bool last, bool noErrors) {
    OgFileStream file(request.fileName, false);
    OgListingHeader header;
    for (const std::string& line : settings_.bannerLines)
        header.AddBannerLine(line);
    header.SetClosingText(settings_.closingText);
    for (std::size_t i = 0; i < settings_.headerKeys.size(); ++i)
        header.AddEntry(settings_.headerKeys[i], settings_.headerValues[i]);
    header.AddEntry("List file", request.fileName);
    if (settings_.objectModule)
        header.AddEntry("Object file", settings_.objectFile);
    OgCompilerListingFilter::Options options;
    options.withCode = noErrors && request.flags.mixed;
    options.noErrors = noErrors;
    options.includedLines = request.flags.headerLines;
    // Kinds 3 and 4 each switch on one special layout; kind 2 sets neither.
    options.pureAssembly = request.flags.kind == 3;
    options.nonSequential = request.flags.kind == 4;
    if (request.flags.diagnostics && messageHandler_)
        messageHandler_->SortByPosition();
    {
        // The filter lives in its own block so that it is destroyed before the summaries are
        // written to the same stream. It gets the message handler only if this request asks for
        // diagnostics, and null otherwise.
        OgCompilerListingFilter filter(file.Stream(), header.Text(std::time(nullptr)), options,
                                       request.flags.diagnostics ? messageHandler_.get() : nullptr, *labels_,
                                       module_->functions->Query(), settings_, sourceStart_, lineText_);
        Replay(parts, last, filter);
    }
    std::ostream& out = file.Stream();
    if (noErrors)
        for (const std::string& line : module_->listTail)
            out << line << '\n';
    std::ostringstream summary;
    MsConsole::Instance().WriteSummary(summary);
    out << summary.str();
    file.Commit();
}

// Adds this module to the object file, which is opened at the first module, stays open across the
// following ones and is committed after the last. Each module gets a new filter on the same
// stream.
void OgOutputConcrete::RunObjectPass(const std::vector<OgSegmentPart*>& all, bool first, bool last) {
    if (first)
        objectFile_ = std::make_unique<OgFileStream>(settings_.objectFile, true);
    std::unique_ptr<OgOutputFilter> filter =
        Writer().ModuleFilter(*this, *module_->variableLocations, objectFile_->Stream());
    Replay(all, last, *filter);
    if (last)
        objectFile_->Commit();
}

// Drops the module and puts back the runtime model and module name that TransferModuleAttributes
// changed, so that the next module starts from the settings' values.
void OgOutputConcrete::ReleaseModule() {
    // The parts refer to the labels: they go first.
    module_.reset();
    labels_.reset();
    runtimeModel_ = settings_.runtimeModel;
    moduleName_ = settings_.moduleName;
}
