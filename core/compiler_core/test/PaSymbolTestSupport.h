#pragma once
// Hand-built front-end records for the symbol tests, and the console set-up that turns internal
// errors into exceptions whose text the tests read.
#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/ir/PaSymbolServices.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/test/MessageCapture.h"

namespace symtest {

using namespace quillc;

// Records live until the end of the test program: the symbol table is process-wide and keyed by
// record address, so a freed record could hand its symbol to a later record at the same place.
template <class Record>
Record& Make() {
    static std::deque<Record> records;
    return records.emplace_back();
}

// The object attributes of a SAM8-like set-up: "__no_init" and "__root" for data, "__intrinsic",
// "__root" and "__fast" (target number 18) for functions, and one data attribute "__dattr"
// (target number 3) to tell the columns apart.
inline void RegisterObjectAttributes() {
    static bool done = false;
    if (done)
        return;
    done = true;
    const struct {
        const char* name;
        int data, function;
    } attributes[] = {{"__no_init", 0, -1}, {"__root", 1, -1}, {"__dattr", 5, -1},
                      {"__intrinsic", -1, 0}, {"__root", -1, 1}, {"__fast", -1, 20}};
    for (const auto& a : attributes)
        PaEDG::RegisterAttributeKeyword(107, a.name, a.data, a.function, true, 1, "");
}

class Fixture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        MsInstallConsoleFactory();
        GeSetInternalErrorHandler(MsGeInternalError);
        RegisterObjectAttributes();
    }
    void SetUp() override { MsConsole::Instance().SetHandler(&capture_); }

    // Runs `call`, which must end with an internal error, and answers the error's text.
    template <class Call>
    std::string InternalError(Call call) { return InternalErrorText(capture_, call); }

    MessageCapture capture_;
};

inline const fe::TypeRecord& IntType() {
    static const fe::TypeRecord& type = [] () -> const fe::TypeRecord& {
        fe::TypeRecord& t = Make<fe::TypeRecord>();
        t.kind = fe::TypeKind::Integer;
        t.integerKind = fe::IntegerKind::Int;
        t.size = 2;
        t.alignment = 2;
        return t;
    }();
    return type;
}

inline const fe::TypeRecord& CharType() {
    static const fe::TypeRecord& type = [] () -> const fe::TypeRecord& {
        fe::TypeRecord& t = Make<fe::TypeRecord>();
        t.kind = fe::TypeKind::Integer;
        t.integerKind = fe::IntegerKind::Char;
        t.size = 1;
        t.alignment = 1;
        return t;
    }();
    return type;
}

inline const fe::TypeRecord& Qualified(const fe::TypeRecord& base, std::uint64_t qualifiers) {
    fe::TypeRecord& t = Make<fe::TypeRecord>();
    t.kind = fe::TypeKind::TypeRef;
    t.referenced = &base;
    t.qualifiers = qualifiers;
    t.size = base.size;
    t.alignment = base.alignment;
    return t;
}

inline const fe::TypeRecord& ArrayOf(const fe::TypeRecord& element, std::uint64_t count) {
    fe::TypeRecord& t = Make<fe::TypeRecord>();
    t.kind = fe::TypeKind::Array;
    t.referenced = &element;
    t.elementCount = count;
    t.size = element.size * count;
    t.alignment = element.alignment;
    return t;
}

inline const fe::TypeRecord& PointerTo(const fe::TypeRecord& pointee) {
    fe::TypeRecord& t = Make<fe::TypeRecord>();
    t.kind = fe::TypeKind::Pointer;
    t.referenced = &pointee;
    t.size = 2;
    t.alignment = 2;
    return t;
}

// A prototyped function returning int; `supplementFlags2` carries its linkage bits.
inline const fe::TypeRecord& FunctionType(std::uint8_t supplementFlags2 = 0, std::uint8_t supplementFlags = 0x02) {
    fe::RoutineSupplement& supplement = Make<fe::RoutineSupplement>();
    supplement.flags = supplementFlags;
    supplement.flags2 = supplementFlags2;
    fe::TypeRecord& t = Make<fe::TypeRecord>();
    t.kind = fe::TypeKind::Routine;
    t.referenced = &IntType();
    t.routine = &supplement;
    return t;
}

inline fe::Variable& Variable(const char* name, fe::StorageClass storage = fe::StorageClass::None,
                              const fe::TypeRecord* type = &IntType()) {
    fe::Variable& v = Make<fe::Variable>();
    v.name = name;
    v.storage = storage;
    v.type = type;
    return v;
}

inline fe::Routine& Routine(const char* name, fe::StorageClass storage = fe::StorageClass::None,
                            const fe::TypeRecord* type = nullptr) {
    fe::Routine& r = Make<fe::Routine>();
    r.name = name;
    r.storage = storage;
    r.type = type != nullptr ? type : &FunctionType();
    return r;
}

inline fe::Constant& StringConstant(const std::string& text) {
    static std::deque<std::string> texts;
    const std::string& kept = texts.emplace_back(text + '\0');
    fe::Constant& c = Make<fe::Constant>();
    c.kind = fe::ConstantKind::String;
    c.stringChars = kept.data();
    c.stringLength = kept.size();
    c.type = &ArrayOf(CharType(), kept.size());
    return c;
}

inline fe::Constant& SegmentConstant(const char* segment, std::uint8_t op) {
    fe::SegmentOperand& operand = Make<fe::SegmentOperand>();
    operand.name = segment;
    operand.op = op;
    fe::Constant& c = Make<fe::Constant>();
    c.kind = fe::ConstantKind::Address;
    c.subKind = fe::kSegmentOperatorSubKind;
    c.segment = &operand;
    c.type = &PointerTo(CharType());
    return c;
}

inline bool Bit(const fe::Entity& entity, int bit) { return (entity.attributes[bit / 32] >> (bit % 32)) & 1u; }

}  // namespace symtest
