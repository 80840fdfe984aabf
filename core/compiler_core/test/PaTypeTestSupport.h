/*
 * Builds input for tests of the type model: one class fills front-end type records by hand, and a
 * fixture turns them into model types. A test makes the innermost record first, passes its address
 * to the call that wraps it, and hands the outermost one to H. Records pile up in storage shared
 * by the whole process, while SetUp empties the model's registries and directs the console into
 * the fixture's own capture. Internal errors then reach the test as text through InternalError.
 */
#pragma once
// Hand-built front-end type records and a console that turns internal errors into exceptions
// whose text the tests read, for the tests of the type model.
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/src/ir/PaTypeToOther.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/test/MessageCapture.h"
#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"

namespace patest {

using namespace quillc;

// Records are never freed while the test program runs, so no record of one test is met again
// at the address of another test's record.
class Records {
public:
    // Copies the record into a deque, whose existing elements stay where they are as it grows at
    // the end, so the addresses kept in other records remain valid. A vector would move them.
    fe::TypeRecord* Add(const fe::TypeRecord& record) { return &Store().records.emplace_back(record); }

    fe::TypeRecord* Int(fe::IntegerKind kind, std::uint64_t size, std::uint8_t alignment, std::uint8_t flags = 0) {
        fe::TypeRecord r;
        r.kind = fe::TypeKind::Integer;
        r.integerKind = kind;
        r.size = size;
        r.alignment = alignment;
        r.integerFlags = flags;
        return Add(r);
    }
    fe::TypeRecord* Float(fe::FloatKind kind, std::uint64_t size = 4) {
        fe::TypeRecord r;
        r.kind = fe::TypeKind::Float;
        r.floatKind = kind;
        r.size = size;
        r.alignment = 1;
        return Add(r);
    }
    fe::TypeRecord* Of(fe::TypeKind kind) {
        fe::TypeRecord r;
        r.kind = kind;
        return Add(r);
    }
    // A type reference: qualified when `qualifiers` is not 0, a typedef when named.
    fe::TypeRecord* Ref(const fe::TypeRecord* to, std::uint64_t qualifiers, const char* typedefName = nullptr) {
        // Size and alignment are not copied from `to`. Array multiplies its element's own size, so
        // a reference used as an element does not contribute the size of the type behind it.
        fe::TypeRecord r;
        r.kind = fe::TypeKind::TypeRef;
        r.referenced = to;
        r.qualifiers = qualifiers;
        if (typedefName != nullptr) {
            fe::Entity& e = Store().entities.emplace_back();
            e.name = typedefName;
            r.typedefName = &e;
        }
        return Add(r);
    }
    fe::TypeRecord* Pointer(const fe::TypeRecord* to, std::uint64_t size = 2) {
        fe::TypeRecord r;
        r.kind = fe::TypeKind::Pointer;
        r.referenced = to;
        r.size = size;
        r.alignment = 1;
        return Add(r);
    }
    fe::TypeRecord* Array(const fe::TypeRecord* element, std::uint64_t count) {
        fe::TypeRecord r;
        r.kind = fe::TypeKind::Array;
        r.referenced = element;
        r.elementCount = count;
        // Three elements of 2 bytes give 6. The element is read here, so it must not be null and
        // its size must already be set.
        r.size = element->size * count;
        r.alignment = element->alignment;
        return Add(r);
    }
    fe::FieldRecord* Field(const char* name, const fe::TypeRecord* type, std::uint64_t offset) {
        fe::FieldRecord& f = Store().fields.emplace_back();
        f.name = name;
        f.type = type;
        f.offset = offset;
        f.byteOffset = static_cast<std::uint32_t>(offset);
        return &f;
    }
    // A class record whose fields are linked in the given order.
    fe::TypeRecord* Struct(const char* tag, std::initializer_list<fe::FieldRecord*> fields, std::uint64_t size,
                           std::uint8_t alignment, fe::TypeKind kind = fe::TypeKind::Struct) {
        fe::TypeRecord r;
        r.kind = kind;
        r.tag = tag;
        r.size = size;
        r.alignment = alignment;
        // The first field becomes the head of the record's list and later ones hang on their
        // predecessor's next. The links are written into the fields themselves, so one field
        // record must not serve two structures. Size and alignment are taken as given, which lets
        // a test describe padding.
        fe::FieldRecord* previous = nullptr;
        for (fe::FieldRecord* f : fields) {
            (previous == nullptr ? r.fields : previous->next) = f;
            previous = f;
        }
        return Add(r);
    }
    fe::TypeRecord* Routine(const fe::TypeRecord* result, std::initializer_list<const fe::TypeRecord*> parameters,
                            std::uint8_t flags = fe::kRoutinePrototyped) {
        // The type record keeps the address of this supplement, and the supplement that of its
        // first parameter, so both live in the store and not on the stack.
        fe::RoutineSupplement& s = Store().routines.emplace_back();
        s.flags = flags;
        fe::Parameter* previous = nullptr;
        for (const fe::TypeRecord* type : parameters) {
            fe::Parameter& p = Store().parameters.emplace_back();
            p.type = type;
            (previous == nullptr ? s.parameters : previous->next) = &p;
            previous = &p;
        }
        fe::TypeRecord r;
        r.kind = fe::TypeKind::Routine;
        r.referenced = result;
        r.routine = &s;
        return Add(r);
    }

private:
    struct Storage {
        std::deque<fe::TypeRecord> records;
        std::deque<fe::FieldRecord> fields;
        std::deque<fe::RoutineSupplement> routines;
        std::deque<fe::Parameter> parameters;
        std::deque<fe::Entity> entities;
    };
    static Storage& Store() {
        static Storage storage;
        return storage;
    }
};

inline std::uint64_t Memory(std::uint8_t memory) {
    // Widened before the shift, so the memory number is not shifted as a narrower int. Memory(38)
    // is the flag kQualMemory with 38 in the bits from kQualMemoryShift up.
    return fe::kQualMemory | (std::uint64_t{memory} << fe::kQualMemoryShift);
}

// Every test starts from an empty model: no relations, index types, registry or mapping.
class TypeModelTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        MsInstallConsoleFactory();
        GeSetInternalErrorHandler(MsGeInternalError);
    }
    void SetUp() override {
        // This state is reached through static calls and outlives a test. Clearing it beforehand
        // also covers a predecessor that stopped half-way.
        MsConsole::Instance().SetHandler(&capture_);
        PaTypeToOther::Instance().Clear();
        PaIntegerType::ClearRelations();
        PaPointerType::ClearIndexTypes();
        PaTypeAttributeRegistry::Clear();
        PaAllTypesEDG::SetDefaultDataMemory(fe::kNoMemory);
        PaAllTypesEDG::SetPointerConversionQuery(nullptr);
        fe::ResetConfiguration();
    }

    // Runs `call`, which must end with an internal error, and answers the error's text.
    template <class Call>
    std::string InternalError(Call call) { return InternalErrorText(capture_, call); }

    // Repeated calls for one record are expected to give the same pointer; tests compare handles
    // by address.
    static PaType* H(const fe::TypeRecord* record) { return PaAllTypesEDG::Create(record); }

    Records r_;
    MessageCapture capture_;
};

}  // namespace patest
