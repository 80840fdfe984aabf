#include "core/compiler_core/src/ir/PaEDGHooks.h"

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/PaAccessors.h"
#include "core/compiler_core/src/ir/PaDiagnosticsBridge.h"
#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/ir/PaMessageTable.h"
#include "core/compiler_core/src/ir/PaPragmas.h"
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/ir/PaType.h"

#include <deque>
#include <map>
#include <optional>
#include <string_view>

using quillc::PaDeclarationFacts;
using quillc::PaTargetControl;

namespace {

using fe::PragmaKind;

// What RegisterMemory was told about one memory. A pointer size of 0 means that no pointer can be
// formed into it, and `code` marks a memory that takes functions rather than data.
struct Memory {
    std::uint16_t pointerSize = 0;
    std::uint8_t pointerAlignment = 1;
    bool code = false;
    // A negative value means that no limit is checked.
    std::int64_t largestObject = -1;
};

std::map<std::uint16_t, Memory>& Memories() {
    static std::map<std::uint16_t, Memory> memories;
    return memories;
}

// Null for a number that has not been registered; callers must test for it.
const Memory* MemoryNumbered(std::uint16_t memory) {
    const auto found = Memories().find(memory);
    return found == Memories().end() ? nullptr : &found->second;
}

// The pragmas read since the last declaration that apply to the next one, by kind; the
// optimize pragmas kept with their records for the next function.
struct Pending {
    std::map<PragmaKind, PaPendingPragma> byKind;
    std::vector<std::string> required;
    // A deque, because appending to it leaves the addresses of its elements valid; forNextFunction
    // and the routines' records point into it.
    std::deque<fe::PragmaRecord> kept;   // records that outlive the parse (attached to routines)
    std::vector<const fe::PragmaRecord*> forNextFunction;
    // The answer of MemoryForTemps once it has been worked out; ResetUnitState does not clear it.
    std::optional<std::uint8_t> temporaries;
};

Pending& State() {
    static Pending pending;
    return pending;
}

void Report(std::uint32_t number, const fe::Position& where, const char* string1 = nullptr,
            fe::Severity severity = fe::Severity::Error) {
    PaReportFrontEndDiagnostic(number, severity, where, string1);
}

constexpr int kNoInitBit = 0;
// The back end's message for an automatic object with a memory attribute of its own.
constexpr std::uint16_t kAutomaticWithMemory = 9;

// A message of the back end's set, as an error at a declaration.
void ReportBackEndError(std::uint16_t message, const fe::Position& where, const char* text = nullptr) {
    MsConsole::Instance().Report(MsConsole::Level::Error, MsMessageId("Be", message), PaRange(&where, &where), text,
                                 nullptr);
}

std::optional<PaPendingPragma> Take(PragmaKind kind) {
    auto& pending = State().byKind;
    const auto found = pending.find(kind);
    if (found == pending.end())
        return std::nullopt;
    PaPendingPragma pragma = std::move(found->second);
    pending.erase(found);
    return pragma;
}

// The flag decides whether the memory byte counts; without it the answer is kNoMemory, whatever
// the byte holds. The cast cuts off the attribute bits above the byte.
std::uint8_t MemoryByte(std::uint64_t qualifiers) {
    return (qualifiers & fe::kQualMemory) != 0 ? static_cast<std::uint8_t>(qualifiers >> fe::kQualMemoryShift)
                                               : fe::kNoMemory;
}

// The old byte is cleared before the new one is put in; or-ing alone would turn memories 1 and 2
// into 3.
std::uint64_t WithMemory(std::uint64_t qualifiers, std::uint8_t memory) {
    return (qualifiers & ~(std::uint64_t{0xff} << fe::kQualMemoryShift)) | fe::kQualMemory |
           (std::uint64_t{memory} << fe::kQualMemoryShift);
}

// The qualifier-set merge: the low bits united, the second set's memory replacing the first's,
// the attribute words or-ed.
std::uint64_t Merge(std::uint64_t first, std::uint64_t second) {
    std::uint64_t merged = (first | second) & fe::kQualLowBits;
    // The order of the arguments matters: with memory 1 in the first set and 2 in the second the
    // result is 2, while a second set without a memory leaves 1.
    const std::uint8_t memory = MemoryByte(second) != fe::kNoMemory ? MemoryByte(second) : MemoryByte(first);
    // The flag is taken off first and set again below if there is a memory, so flag and byte agree
    // even when neither set names one.
    merged = (merged & ~fe::kQualMemory) | (std::uint64_t{memory} << fe::kQualMemoryShift);
    if (memory != fe::kNoMemory)
        merged |= fe::kQualMemory;
    merged |= (first | second) & (std::uint64_t{0xffffffff} << fe::kQualAttributeShift);
    return fe::NormalizeQualifiers(merged);
}

bool IsFunctionType(const fe::TypeRecord* type) { return fe::SkipTypeRefs(type)->kind == fe::TypeKind::Routine; }
bool IsErrorType(const fe::TypeRecord* type) { return fe::SkipTypeRefs(type)->kind == fe::TypeKind::Error; }

// Adds one attribute keyword, with the meaning it has for data or for functions, to a
// qualifier set and an object attribute set; reports what does not belong to such a
// declaration.
void AddKeyword(const fe::AttributeKeyword& keyword, bool function, const fe::Position& where,
                std::uint64_t& qualifiers, std::uint32_t objectAttributes[4], std::uint32_t wrongObjectMessage) {
    // One keyword can mean different things for data and for functions; a negative number says it
    // has no meaning for this kind of declaration, which the cases below report.
    const std::int16_t number = function ? keyword.functionNumber : keyword.dataNumber;
    switch (keyword.tokenClass) {
    case fe::AttributeClass::MemoryAttribute:
        if (number < 0) {
            Report(function ? PaMessage::TypeAttributeNotAllowedOnFunctions : PaMessage::TypeAttributeNotAllowedOnObjects,
                   where, keyword.name.c_str());
            return;
        }
        // Naming the same memory twice is accepted. A different one is reported, and the memory
        // named first stays.
        if (MemoryByte(qualifiers) != fe::kNoMemory && MemoryByte(qualifiers) != number) {
            Report(PaMessage::MemoryDuplicated, where);
            return;
        }
        qualifiers = WithMemory(qualifiers, static_cast<std::uint8_t>(number));
        return;
    case fe::AttributeClass::TypeAttribute: {
        // The type attributes share one 32-bit word of the qualifier set, so 31 is the highest
        // number with a bit of its own.
        if (number < 0 || number >= 32) {
            Report(PaMessage::TypeAttributeNotAllowed, where, keyword.name.c_str());
            return;
        }
        const std::uint64_t bit = std::uint64_t{1} << (fe::kQualAttributeShift + number);
        // A repeated attribute is reported, but the bit is simply set again, so the result is the
        // same as for one mention.
        if ((qualifiers & bit) != 0)
            Report(PaMessage::DuplicateQualifier, where);
        qualifiers |= bit | fe::kQualTypeAttributes;
        return;
    }
    case fe::AttributeClass::ObjectAttribute:
        if (number < 0) {
            Report(wrongObjectMessage, where, keyword.name.c_str());
            return;
        }
        // Four words of 32 bits: attribute 37 is bit 5 of word 1. RegisterAttributeKeyword refuses
        // numbers from 128 on, which keeps the index within the array.
        objectAttributes[number / 32] |= std::uint32_t{1} << (number % 32);
        return;
    }
}

// Qualifiers and object attributes of one declaration: its own keywords merged with the
// type_attribute and object_attribute pragmas before it.
struct Gathered {
    std::uint64_t qualifiers = 0;
    std::uint32_t objectAttributes[4] = {};
};

Gathered Gather(fe::DeclarationRecord& record, bool function) {
    Gathered gathered;
    const std::uint32_t wrongObject = function ? PaMessage::ExpectedFunctionObjectAttributes
                                               : PaMessage::ExpectedDataObjectAttributes;
    if (const auto pragma = Take(PragmaKind::TypeAttribute)) {
        for (const fe::AttributeKeyword* keyword : pragma->keywords)
            AddKeyword(*keyword, function, record.position, gathered.qualifiers, gathered.objectAttributes, wrongObject);
    }
    // The declaration's own qualifiers: those already on its type count for duplicates.
    std::uint64_t own = record.qualifiers & (fe::kQualMemory | (std::uint64_t{0xff} << fe::kQualMemoryShift));
    if ((own & fe::kQualMemory) != 0 && MemoryByte(gathered.qualifiers) != fe::kNoMemory &&
        MemoryByte(gathered.qualifiers) != MemoryByte(own))
        Report(PaMessage::MemoryDuplicated, record.position);
    std::uint64_t fromKeywords = 0;
    for (const fe::AttributeKeyword* keyword : record.keywords) {
        // Object attributes wait for the second pass, where they get another message if they do
        // not fit.
        if (keyword->tokenClass == fe::AttributeClass::ObjectAttribute)
            continue;
        AddKeyword(*keyword, function, record.position, fromKeywords, gathered.objectAttributes, wrongObject);
    }
    const std::uint64_t attributeWords = std::uint64_t{0xffffffff} << fe::kQualAttributeShift;
    if ((fromKeywords & gathered.qualifiers & attributeWords) != 0)
        Report(PaMessage::DuplicateQualifier, record.position);
    if (MemoryByte(fromKeywords) != fe::kNoMemory && MemoryByte(gathered.qualifiers) != fe::kNoMemory &&
        MemoryByte(fromKeywords) != MemoryByte(gathered.qualifiers))
        Report(PaMessage::MemoryDuplicated, record.position);
    // The keywords come second, so after a reported clash of memories the keyword's memory is the
    // one that stays.
    gathered.qualifiers = Merge(gathered.qualifiers, fromKeywords);

    // Object attributes: the declaration's keywords with the meaning of its kind.
    std::uint32_t objectAttributes[4] = {};
    // AddKeyword needs a qualifier set to write to; what lands in this one is dropped, as this
    // pass is about object attributes.
    std::uint64_t ignored = 0;
    for (const fe::AttributeKeyword* keyword : record.keywords) {
        if (keyword->tokenClass == fe::AttributeClass::ObjectAttribute)
            AddKeyword(*keyword, function, record.position, ignored, objectAttributes, PaMessage::IllegalDeclaration);
    }
    if (const auto pragma = Take(PragmaKind::ObjectAttribute)) {
        for (const fe::AttributeKeyword* keyword : pragma->keywords)
            AddKeyword(*keyword, function, record.position, ignored, objectAttributes, wrongObject);
    }
    for (int i = 0; i < 4; ++i) {
        gathered.objectAttributes[i] |= objectAttributes[i];
        // This assigns rather than adds, so attributes from other sources must be or-ed in after
        // Gather, as FunctionObjectTypeProcessing does.
        record.objectAttributes[i] = gathered.objectAttributes[i];
    }
    return gathered;
}

void ApplyLocation(fe::DeclarationRecord& record) {
    const auto pragma = Take(PragmaKind::Location);
    if (!pragma)
        return;
    const bool hasOwn = record.located || record.locationString != nullptr;
    if (hasOwn) {
        const bool same = pragma->hasAddress ? record.located && record.address == pragma->address
                                             : record.locationString != nullptr && pragma->segment == record.locationString;
        if (!same)
            Report(PaMessage::DuplicateLocation, record.position);
        return;
    }
    if (pragma->hasAddress) {
        record.located = true;
        record.address = static_cast<std::uint32_t>(pragma->address);
    } else {
        record.locationString = fe::KeepText(pragma->segment);
    }
}

void ApplyRequired(fe::DeclarationRecord& record) {
    for (std::string& name : State().required)
        record.required.push_back(std::move(name));
    // Moving the strings out leaves their emptied slots in the vector; without the clear the next
    // declaration would get them as names.
    State().required.clear();
}

PaTargetControl* Target() { return PaEDG::TargetControl(); }

// Asks the target; a failure of the target control is a refusal.
template <class Query>
bool Ask(Query query) {
    PaTargetControl* target = Target();
    // Without a target nothing is refused.
    if (target == nullptr)
        return true;
    try {
        return query(*target);
    } catch (const PaTargetControl::Failure&) {
        return false;
    }
}

// A declared type that names no memory takes the target's default for the declaration's kind.
std::uint64_t WithDefaultMemory(std::uint64_t qualifiers, const PaDeclarationFacts& facts, bool function) {
    if (MemoryByte(qualifiers) != fe::kNoMemory)
        return qualifiers;
    const PaTargetControl* target = Target();
    const std::uint16_t memory = target != nullptr ? target->DefaultMemory(facts, function) : fe::kNoMemory;
    // The target answers with 16 bits but the qualifier set has one byte for the memory; kNoMemory
    // or anything above it counts as no default and leaves the set unchanged.
    return memory < fe::kNoMemory ? WithMemory(qualifiers, static_cast<std::uint8_t>(memory)) : qualifiers;
}

// A declared segment lies in the memory its segment pragma names, or where static data goes by
// default.
std::uint8_t SegmentMemory(const PaPragmaState::Segment& segment) {
    if (segment.memory != fe::kNoMemory) return segment.memory;
    // Facts left at their defaults, together with `false` for function, ask for the memory of a
    // plain data object.
    return MemoryByte(WithDefaultMemory(0, PaDeclarationFacts(), false));
}

const fe::TypeRecord* DataObjectTypeProcessing(const fe::TypeRecord* type, fe::DeclarationRecord* record, int kind) {
    if (record == nullptr)
        return type;
    if (kind == 0) {
        Gathered gathered = Gather(*record, false);
        // An automatic object lies in the function's frame, whose memory the target chooses: a
        // memory of its own would give its address another space.
        if (record->automatic &&
            (MemoryByte(fe::QualifiersOf(type)) != fe::kNoMemory || MemoryByte(gathered.qualifiers) != fe::kNoMemory))
            ReportBackEndError(kAutomaticWithMemory, record->position);
        // The segment pragmas place the static objects they are meant for (the memory pragma's
        // constseg the constants and its dataseg the rest; the constseg pragma the constants and
        // the dataseg pragma the __no_init data) with their memory; a plain memory pragma gives
        // its memory to every static object. A memory the declaration names itself stays.
        const PaPragmaState& pragmas = PaPragmas();
        const bool isConst = (fe::QualifiersOf(type) & fe::kQualConst) != 0;
        const bool noInit = (record->objectAttributes[0] & 1u) != 0;
        std::string segment;
        std::uint8_t memory = fe::kNoMemory;
        if (!record->automatic && !record->externOnly) {
            if (!pragmas.segment.empty()) {
                if (pragmas.segmentConstant == isConst) {
                    segment = pragmas.segment;
                    memory = pragmas.memory;
                }
            } else {
                memory = pragmas.memory;
            }
            if (isConst && !pragmas.constSegment.empty()) {
                segment = pragmas.constSegment;
                memory = pragmas.constSegmentMemory;
            } else if (!isConst && noInit && !pragmas.dataSegment.empty()) {
                segment = pragmas.dataSegment;
                memory = pragmas.dataSegmentMemory;
            }
        }
        std::uint64_t merged = gathered.qualifiers;
        if (memory != fe::kNoMemory && MemoryByte(fe::QualifiersOf(type)) == fe::kNoMemory &&
            MemoryByte(merged) == fe::kNoMemory)
            merged = WithMemory(merged, memory);
        if (MemoryByte(fe::QualifiersOf(type)) == fe::kNoMemory) {
            PaDeclarationFacts facts;
            facts.automatic = record->automatic;
            // A const may sit on the type or in the merged set, and the target may place constants
            // elsewhere, so both are looked at.
            facts.isConst = ((fe::QualifiersOf(type) | merged) & fe::kQualConst) != 0;
            facts.located = record->located;
            merged = WithDefaultMemory(merged, facts, false);
        }
        // A qualified type is made just when merging would change something; otherwise the
        // declaration keeps the type record it has. Error types are passed through.
        if (!IsErrorType(type) && (merged & fe::kQualLowBits) != 0 &&
            Merge(fe::QualifiersOf(type), merged) != fe::QualifiersOf(type))
            type = fe::MakeQualifiedType(type, merged);
        if (!segment.empty() && record->locationString == nullptr && !record->located)
            record->locationString = fe::KeepText(segment);
        ApplyLocation(*record);
    } else {
        if (const auto pragma = Take(PragmaKind::DataAlignment)) {
            const std::uint64_t own = fe::SkipTypeRefs(type)->alignment;
            if (pragma->alignment < own)
                Report(PaMessage::InvalidAlignment, record->position);
            else
                record->alignment = static_cast<std::uint32_t>(pragma->alignment);
        }
    }
    ApplyRequired(*record);
    return type;
}

const fe::TypeRecord* FunctionObjectTypeProcessing(const fe::TypeRecord* type, fe::DeclarationRecord* record) {
    if (record == nullptr)
        return type;
    Gathered gathered = Gather(*record, true);
    const PaPragmaState& pragmas = PaPragmas();
    std::uint64_t functionQualifiers = pragmas.functionTypeAttributes;
    if (pragmas.functionMemory != fe::kNoMemory)
        functionQualifiers = WithMemory(functionQualifiers, pragmas.functionMemory);
    std::uint64_t merged = Merge(gathered.qualifiers, functionQualifiers);
    if (MemoryByte(fe::QualifiersOf(type)) == fe::kNoMemory) {
        PaDeclarationFacts facts;
        // Bit 0 of the attribute word marks an interrupt function, as in RoutineCheck; the target
        // is told so that its default memory can depend on it.
        facts.interruptKind = ((fe::QualifiersOf(type) | merged) & (std::uint64_t{1} << fe::kQualAttributeShift)) != 0;
        merged = WithDefaultMemory(merged, facts, true);
    }
    if (!IsErrorType(type) && (merged & fe::kQualLowBits) != 0 &&
        Merge(fe::QualifiersOf(type), merged) != fe::QualifiersOf(type))
        type = fe::MakeQualifiedType(type, merged);
    for (int i = 0; i < 4; ++i)
        record->objectAttributes[i] |= pragmas.functionObjectAttributes[i];

    // Interrupt vectors: the vector pragma wins over the one of the function pragma.
    if (record->vectorsGiven) {
        MsConsole::Instance().InternalError("PaEDG - norvik_function_object_type_processing", "vector already set");
    } else if (const auto pragma = Take(PragmaKind::Vector)) {
        if (pragmas.functionVectorGiven)
            Report(PaMessage::VectorTwice, record->position);
        record->vectors = pragma->vectors;
        record->vectorsGiven = true;
    } else if (pragmas.functionVectorGiven) {
        record->vectors = {pragmas.functionVector};
        record->vectorsGiven = true;
    }
    ApplyLocation(*record);
    ApplyRequired(*record);
    if (const auto pragma = Take(PragmaKind::Inline))
        record->inlineRequest = pragma->forced ? 2 : 1;
    // The record receives pointers into the kept records. The list is emptied afterwards so that
    // the next function does not inherit them.
    record->pragmas.insert(record->pragmas.end(), State().forNextFunction.begin(), State().forNextFunction.end());
    State().forNextFunction.clear();
    return type;
}

bool HasObjectAttribute(const fe::Entity& entity, int bit) {
    return (entity.attributes[bit / 32] & (std::uint32_t{1} << (bit % 32))) != 0;
}

// Collects what type alone can tell; the checks add storage, place and kind themselves. Size and
// alignment are read behind type references, so a typedef is measured like the type it names.
PaDeclarationFacts FactsOf(const fe::TypeRecord* type) {
    PaDeclarationFacts facts;
    const std::uint64_t qualifiers = fe::QualifiersOf(type);
    facts.memory = MemoryByte(qualifiers);
    facts.size = fe::SkipTypeRefs(type)->size;
    // An alignment of 0 is passed on as 1, so the target gets at least 1.
    facts.alignment = std::max<unsigned>(1, fe::SkipTypeRefs(type)->alignment);
    facts.isConst = (qualifiers & fe::kQualConst) != 0;
    return facts;
}

// The message of the back end's set with which the target refused a declaration, at the
// declaration; the refusal itself is the front end's error that follows.
void ReportRefusal(const PaDeclarationFacts& facts, const fe::Position& where) {
    // The target can leave a message number and a text in the facts while it refuses; 0 means it
    // gave no reason, and then just the front end's error appears.
    if (facts.refusal != 0)
        ReportBackEndError(facts.refusal, where, facts.refusalText.empty() ? nullptr : facts.refusalText.c_str());
}

void VariableCheck(const fe::Variable& constVariable) {
    auto& variable = const_cast<fe::Variable&>(constVariable);   // the check may take attributes away
    if (IsErrorType(variable.type))
        return;
    // An implicit initialization does not contradict __no_init. For an explicit one the attribute
    // is dropped after the warning, and since the facts are filled in later, the target sees an
    // ordinary initialized variable.
    if (HasObjectAttribute(variable, kNoInitBit) && variable.initKind != fe::InitKind::None &&
        variable.initKind != fe::InitKind::Implicit) {
        Report(PaMessage::NoInitInitialized, variable.position, nullptr, fe::Severity::Warning);
        variable.attributes[0] &= ~std::uint32_t{1};
    }
    PaDeclarationFacts facts = FactsOf(variable.type);
    facts.automatic = variable.storage == fe::StorageClass::Automatic || variable.storage == fe::StorageClass::Register;
    facts.noInit = HasObjectAttribute(variable, kNoInitBit);
    facts.located = variable.located;
    facts.address = variable.address;
    facts.hasSegment = variable.locationString != nullptr;
    facts.segment = variable.locationString != nullptr ? variable.locationString : "";
    facts.staticStorage = !facts.automatic;
    if (facts.memory != fe::kNoMemory) {
        const Memory* memory = MemoryNumbered(facts.memory);
        const fe::TypeKind kind = fe::SkipTypeRefs(variable.type)->kind;
        // Structures are measured against their memory when they are qualified.
        if (memory != nullptr && memory->largestObject >= 0 && kind != fe::TypeKind::Struct &&
            kind != fe::TypeKind::Union && facts.size > static_cast<std::uint64_t>(memory->largestObject)) {
            PaReportFrontEndDiagnostic(static_cast<std::uint32_t>(fe::FeMessage::ObjectTooLarge), fe::Severity::Error,
                                       variable.position);
            // One error is enough; the target is not asked about an object that cannot fit.
            return;
        }
    }
    // The facts are captured by reference, so what the target writes into them while refusing is
    // there for ReportRefusal.
    if (!Ask([&](const PaTargetControl& t) { return t.CheckVariableDeclaration(facts); })) {
        ReportRefusal(facts, variable.position);
        Report(PaMessage::IllegalDeclaration, variable.position);
    }
}

// Describes a routine to the target: its place, its kind, its vectors and whether its signature
// has parameters or a result. As for variables, the target's own message comes before the general
// error.
void RoutineCheck(const fe::Routine& routine) {
    if (IsErrorType(routine.type))
        return;
    PaDeclarationFacts facts = FactsOf(routine.type);
    facts.located = routine.located;
    facts.address = routine.address;
    facts.hasSegment = routine.locationString != nullptr;
    const std::uint64_t qualifiers = fe::QualifiersOf(routine.type);
    // The function kinds are the lowest bits of the attribute word: 0 for interrupt, 1 for monitor
    // and 2 for trap.
    facts.interruptKind = (qualifiers & (std::uint64_t{1} << fe::kQualAttributeShift)) != 0;
    facts.monitorKind = (qualifiers & (std::uint64_t{1} << (fe::kQualAttributeShift + 1))) != 0;
    facts.trapKind = (qualifiers & (std::uint64_t{1} << (fe::kQualAttributeShift + 2))) != 0;
    facts.segment = routine.locationString != nullptr ? routine.locationString : "";
    facts.isMain = routine.name != nullptr && std::string_view(routine.name) == "main";
    facts.hasVector = routine.vectorized || !routine.vectors.empty();
    const fe::TypeRecord* function = fe::SkipTypeRefs(routine.type);
    facts.hasParameters = function->routine != nullptr && function->routine->parameters != nullptr;
    // The referenced type of a routine is its return type; it is looked at behind typedefs, so a
    // typedef of void counts as returning nothing.
    facts.returnsValue =
        function->referenced != nullptr && fe::SkipTypeRefs(function->referenced)->kind != fe::TypeKind::Void;
    if (!Ask([&](const PaTargetControl& t) { return t.CheckFunctionDeclaration(facts); })) {
        ReportRefusal(facts, routine.position);
        Report(PaMessage::IllegalDeclaration, routine.position);
    }
}

// The memory pointers of `memory` have: a pointer of that memory's size. An array lies in the
// memory of its elements, so a pointer to an array (a row of an array of arrays) is that memory's.
const fe::TypeRecord* PointerTo(const fe::TypeRecord* type, bool report) {
    const std::uint8_t memory = MemoryByte(fe::QualifiersOf(type));
    if (memory == fe::kNoMemory || IsErrorType(type))
        return nullptr;   // the plain pointer, into the default memory
    const Memory* described = MemoryNumbered(memory);
    if (described == nullptr || described->pointerSize == 0) {
        if (report) {
            // The part is built by hand because Report carries just a string, and this message
            // needs the type.
            fe::DiagnosticPart part;
            part.number = PaMessage::CannotPointTo;
            part.type1 = type;
            PaDiagnosticsBridge::Instance().Deliver(part);
        }
        return nullptr;
    }
    return fe::PointerType(type, described->pointerSize, described->pointerAlignment);
}

// Answers -1, no limit, for error types and for memories that have not been described.
std::int64_t LargestObjectOfMemory(const fe::TypeRecord* type) {
    if (IsErrorType(type))
        return -1;
    const Memory* memory = MemoryNumbered(MemoryByte(fe::QualifiersOf(type)));
    return memory != nullptr ? memory->largestObject : -1;
}

const fe::TypeRecord* ApplyQualifiers(const fe::TypeRecord* type, std::uint64_t qualifiers) {
    const std::uint8_t memory = MemoryByte(qualifiers);
    if (memory != fe::kNoMemory) {
        const Memory* described = MemoryNumbered(memory);
        const bool function = IsFunctionType(type);
        // Memories for code go with functions and the others with data. A mismatch is reported and
        // the memory taken out of the set, so the type still gets its remaining qualifiers.
        if (described != nullptr && described->code != function) {
            const std::string name = fe::MemoryKeywordName(memory);
            Report(function ? PaMessage::TypeAttributeNotAllowedOnFunctions
                            : PaMessage::TypeAttributeNotAllowedOnObjects,
                   fe::Position(), name.c_str());
            qualifiers &= ~(fe::kQualMemory | (std::uint64_t{0xff} << fe::kQualMemoryShift));
        }
    }
    return fe::MakeQualifiedType(type, qualifiers);
}

bool MemoryPlacementCheck(std::uint8_t memory) {
    const Memory* described = MemoryNumbered(memory);
    // An unknown memory or one for code cannot take data, so the target is not asked.
    if (described == nullptr || described->code)
        return false;
    // The facts stay inside the query, so a refusal gives false without printing the target's
    // reason.
    return Ask([&](const PaTargetControl& t) {
        PaDeclarationFacts facts;
        facts.memory = memory;
        return t.CheckVariableDeclaration(facts);
    });
}

}  // namespace

const fe::TypeRecord* PaEDG::PointerIntoMemory(const fe::TypeRecord* pointee) {
    const fe::TypeRecord* pointer = PointerTo(pointee, false);
    // Callers always get a pointer type: where the memory has no pointers of its own, the plain
    // one stands in without a message.
    return pointer != nullptr ? pointer : fe::PointerType(pointee);
}

void PaEDG::RegisterMemory(std::uint16_t memory, std::uint16_t pointerSize, std::uint16_t pointerAlignment, bool code,
                           std::int64_t largestObject) {
    // An alignment of 0 is stored as 1. Registering a number again replaces its description.
    Memories()[memory] = {pointerSize, static_cast<std::uint8_t>(pointerAlignment == 0 ? 1 : pointerAlignment), code,
                          largestObject};
}

void PaEDG::ResetUnitState() {
    Pending& pending = State();
    pending.byKind.clear();
    pending.required.clear();
    pending.forNextFunction.clear();
    PaPragmaState& pragmas = PaPragmas();
    pragmas.memory = fe::kNoMemory;
    pragmas.segment.clear();
    pragmas.functionMemory = fe::kNoMemory;
    pragmas.functionTypeAttributes = 0;
    std::fill(std::begin(pragmas.functionObjectAttributes), std::end(pragmas.functionObjectAttributes), 0);
    pragmas.functionVectorGiven = false;
    pragmas.functionVector = 0;
}

void PaEDG::PendingPragma(const fe::PragmaRecord& record, fe::PragmaTokenReader& reader) {
    const auto kind = static_cast<PragmaKind>(record.kind);
    Pending& pending = State();
    if (kind == PragmaKind::Optimize || record.kind > static_cast<std::uint8_t>(PragmaKind::Target9)) {
        // Read by the optimizer's settings (optimize) or the target (its object pragmas).
        pending.forNextFunction.push_back(&pending.kept.emplace_back(record));
        return;
    }
    PaPendingPragma parsed;
    if (!PaParseDeclarationPragma(kind, reader, record.position, parsed))
        return;
    if (kind == PragmaKind::Required) {
        pending.required.push_back(parsed.symbol);
        return;
    }
    if (pending.byKind.count(kind) != 0) {
        std::uint32_t message = PaMessage::MoreThanOnePragma;
        switch (kind) {
        case PragmaKind::TypeAttribute: message = PaMessage::MoreThanOneTypeAttribute; break;
        case PragmaKind::ObjectAttribute: message = PaMessage::MoreThanOneObjectAttribute; break;
        case PragmaKind::Location: message = PaMessage::MoreThanOneLocation; break;
        case PragmaKind::Vector: message = PaMessage::MoreThanOneVector; break;
        default: break;
        }
        Report(message, record.position);
        return;
    }
    pending.byKind[kind] = std::move(parsed);
}

// Asks the target where it would put an automatic object of the size of an int and reads the
// memory from the facts after the check. The answer is kept for all later calls, so the target
// control has to be set before the first one.
std::uint8_t PaEDG::MemoryForTemps() {
    Pending& pending = State();
    if (!pending.temporaries) {
        PaDeclarationFacts facts;
        facts.automatic = true;
        facts.size = fe::SkipTypeRefs(fe::IntegerType(fe::IntegerKind::Int))->size;
        // A refusal is an internal error, since the compiler itself needs such temporaries; the
        // memory in the facts is used even then.
        if (!Ask([&](const PaTargetControl& t) { return t.CheckVariableDeclaration(facts); }))
            MsConsole::Instance().InternalError("PaEDG", "MemoryForTemps -- not ok");
        pending.temporaries = static_cast<std::uint8_t>(facts.memory);
    }
    return *pending.temporaries;
}

void PaEDG::InstallDeclarationHooks(fe::HookTable& hooks) {
    hooks.pendingPragma = PendingPragma;
    hooks.dataObjectTypeProcessing = DataObjectTypeProcessing;
    hooks.functionObjectTypeProcessing = FunctionObjectTypeProcessing;
    hooks.declarationCheck = [](const fe::Entity* entity) {
        if (entity == nullptr)
            return;
        // The parser hands over variables and routines only; the record's kind is the table's.
        if (entity->entry != nullptr && entity->entry->kind == fe::SymbolKind::Routine)
            RoutineCheck(static_cast<const fe::Routine&>(*entity));
        else
            VariableCheck(static_cast<const fe::Variable&>(*entity));
    };
    hooks.pointerTo = PointerTo;
    hooks.largestObjectOfMemory = LargestObjectOfMemory;
    hooks.applyQualifiers = ApplyQualifiers;
    hooks.memoryForTemporaries = [](const fe::Routine*) { return MemoryForTemps(); };
    // Unnamed objects are constants of static storage: they lie where the target places constants.
    hooks.memoryForLiterals = [] {
        const PaTargetControl* target = Target();
        PaDeclarationFacts facts;
        facts.isConst = true;
        // The same question is put for every literal, with `isConst` as the one fact given, so all
        // literals share a memory. Without a target the answer is kNoMemory.
        const std::uint16_t memory = target != nullptr ? target->DefaultMemory(facts, false) : fe::kNoMemory;
        return static_cast<std::uint8_t>(memory < fe::kNoMemory ? memory : fe::kNoMemory);
    };
    hooks.segmentMemory = [](const char* name, const fe::Position& where) {
        // The names are compared by content. A null name matches no segment and is reported like
        // an undeclared one.
        for (const PaPragmaState::Segment& segment : PaPragmas().segments)
            if (name != nullptr && segment.name == name) return SegmentMemory(segment);
        Report(PaMessage::SegmentNotDeclared, where);
        return fe::kNoMemory;
    };
    hooks.memoryPlacementCheck = MemoryPlacementCheck;
    hooks.dynamicInitializationCheck = [](const fe::Constant* constant, bool) {
        // A missing constant is put to the target as a literal without a memory.
        const std::uint8_t memory = constant != nullptr ? MemoryByte(fe::QualifiersOf(constant->type)) : fe::kNoMemory;
        if (Ask([&](const PaTargetControl& t) { return t.AcceptsLiteral(memory); }))
            return true;
        Report(PaMessage::IllegalLiteral, constant != nullptr ? constant->position : fe::Position());
        return false;
    };
    // A pointer converts to a pointer into another memory only when the target says that memory
    // contains the first: a `__near` address in a register-file pointer would read another space.
    hooks.pointerConversionCheck = [](const fe::TypeRecord* to, const fe::TypeRecord* from) {
        // An error type has been reported already, so the conversion is let through without a
        // second message.
        if (IsErrorType(to) || IsErrorType(from))
            return true;
        const quillc::PaType* source = PaTypeForRecord(from);
        const quillc::PaType* target = PaTypeForRecord(to);
        const quillc::PaPointerType* pointer = source != nullptr ? source->Underlying()->AsPointerType() : nullptr;
        const quillc::PaType* destination = target != nullptr ? target->Underlying() : nullptr;
        // This hook judges conversions between two pointers; with anything else on either side it
        // has no objection.
        return pointer == nullptr || destination == nullptr || destination->AsPointerType() == nullptr ||
               pointer->ConvertsTo(*destination);
    };
    hooks.typeToText = [](const fe::TypeRecord* type, std::string& text) {
        const fe::TypeText parts = fe::TypeToText(type);
        // Appended in two parts, since a C type is written around the name it declares; without a
        // name they simply follow each other.
        text += parts.before + parts.after;
    };
    hooks.className = [](const fe::TypeRecord* type) { return fe::ClassName(type); };
}

void PaEDG::HandOverModuleData(ModuleDataReceiver& receiver) {
    const PaPragmaState& state = PaPragmas();
    for (const auto& [key, value] : state.runtimeModel)
        receiver.AddRuntimeModel(key, value);
    // The I/O equate depends on debugger support: without that, debuggerIo has no effect.
    if (state.debuggerSupport) {
        receiver.MarkDebuggerSupport();
        if (state.debuggerIo)
            receiver.AddPublicEquate("?DBG_0T", 0);
    }
    for (const auto& [name, value] : state.publicEquates)
        receiver.AddPublicEquate(name, value);
    if (state.moduleNameMode == 1)
        receiver.SetModuleName(1, "");
    else if (state.moduleNameMode == 2)
        receiver.SetModuleName(2, state.moduleName);
    for (const PaPragmaState::Segment& segment : state.segments)
        receiver.DeclareSegment(segment.name, SegmentMemory(segment), segment.alignment);
}
