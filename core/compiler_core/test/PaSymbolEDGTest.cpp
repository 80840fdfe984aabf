// The front-end-backed symbols over hand-built entity records: identity, the answers of each
// kind, names, attributes, placement, storage and deletion.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "core/compiler_core/src/ir/PaSymbolTableEDG.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/src/target/support/TBeTargetControl.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/test/PaSymbolTestSupport.h"

using namespace quillc;

using namespace symtest;

namespace {

PaSymbolTableEDG& Table() { return PaSymbolTableEDG::Instance(); }

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class PaSymbols : public Fixture {};

// Symbols may be compared by address: the table must answer the same object for the same record,
// each time and for each kind.
TEST_F(PaSymbols, OneSymbolPerRecord) {
    fe::Variable& variable = Variable("v");
    fe::Routine& routine = Routine("f");
    fe::Label& label = Make<fe::Label>();
    fe::Constant& constant = StringConstant("text");
    EXPECT_EQ(Table().ForVariable(&variable), Table().ForVariable(&variable));
    EXPECT_EQ(Table().ForRoutine(&routine), Table().ForRoutine(&routine));
    EXPECT_EQ(Table().ForLabel(&label), Table().ForLabel(&label));
    EXPECT_EQ(Table().ForConstant(&constant), Table().ForConstant(&constant));
    // A second record with the same name gets a symbol of its own, so the key is the record's
    // address and not its name.
    EXPECT_NE(static_cast<PaSymbol*>(Table().ForVariable(&Variable("v"))),
              static_cast<PaSymbol*>(Table().ForVariable(&variable)));
    // A null record is an accepted question and gives a null symbol, in all seven lookups.
    EXPECT_EQ(Table().ForVariable(nullptr), nullptr);
    EXPECT_EQ(Table().ForConstant(nullptr), nullptr);
    EXPECT_EQ(Table().ForRoutine(nullptr), nullptr);
    EXPECT_EQ(Table().ForLabel(nullptr), nullptr);
    EXPECT_EQ(Table().ForType(nullptr), nullptr);
    EXPECT_EQ(Table().ForOther(nullptr), nullptr);
    EXPECT_EQ(Table().ForEntry(nullptr), nullptr);
}

TEST_F(PaSymbols, EntriesLeadToTheSymbolOfTheirRecord) {
    fe::Variable& variable = Variable("v");
    fe::Routine& routine = Routine("f");
    fe::Label& label = Make<fe::Label>();
    fe::Constant& constant = StringConstant("c");
    const fe::TypeRecord& typedefType = Qualified(IntType(), 0);

    // Builds an entry with just the link its kind needs: the record for direct kinds, refersTo for
    // the indirect ones and type for a typedef.
    const auto entry = [](fe::SymbolKind kind, const fe::Entity* record, const fe::SymbolEntry* refersTo = nullptr,
                          const fe::TypeRecord* type = nullptr) -> const fe::SymbolEntry* {
        fe::SymbolEntry& e = Make<fe::SymbolEntry>();
        e.kind = kind;
        e.record = record;
        e.refersTo = refersTo;
        e.type = type;
        e.name = "entry";
        return &e;
    };
    const fe::SymbolEntry* variableEntry = entry(fe::SymbolKind::Variable, &variable);
    const fe::SymbolEntry* routineEntry = entry(fe::SymbolKind::Routine, &routine);
    // A tag has no record of its own here, so the symbol stands for the entry itself, which is
    // what ForOther takes.
    const fe::SymbolEntry* tag = entry(fe::SymbolKind::Tag, nullptr);

    struct Case {
        const fe::SymbolEntry* entry;
        PaSymbol* expected;
    };
    // The "Through" kinds take their symbol from the entry they refer to. Redirections are
    // followed repeatedly; the row with two of them in a chain still ends at the variable.
    const Case cases[] = {
        {variableEntry, Table().ForVariable(&variable)},
        {entry(fe::SymbolKind::StaticMember, &variable), Table().ForVariable(&variable)},
        {routineEntry, Table().ForRoutine(&routine)},
        {entry(fe::SymbolKind::MemberFunction, &routine), Table().ForRoutine(&routine)},
        {entry(fe::SymbolKind::Label, &label), Table().ForLabel(&label)},
        {entry(fe::SymbolKind::Constant, &constant), Table().ForConstant(&constant)},
        {entry(fe::SymbolKind::Type, nullptr, nullptr, &typedefType), Table().ForType(&typedefType)},
        {entry(fe::SymbolKind::VariableThrough, nullptr, variableEntry), Table().ForVariable(&variable)},
        {entry(fe::SymbolKind::RoutineThrough, nullptr, routineEntry), Table().ForRoutine(&routine)},
        {entry(fe::SymbolKind::Redirection, nullptr,
               entry(fe::SymbolKind::Redirection, nullptr, variableEntry)),
         Table().ForVariable(&variable)},
        {tag, Table().ForOther(tag)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Table().ForEntry(c.entry), c.expected) << static_cast<int>(c.entry->kind);

    // A redirection that leads back to itself ends without a symbol.
    fe::SymbolEntry& loop = Make<fe::SymbolEntry>();
    loop.kind = fe::SymbolKind::Redirection;
    loop.refersTo = &loop;
    // Without a limit on following redirections this call would not return.
    EXPECT_EQ(Table().ForEntry(&loop), nullptr);
}

// One symbol of each of the five kinds, asked every cast and the kind answers.
TEST_F(PaSymbols, KindAnswers) {
    // Storage class None at file level is an ordinary global definition with external linkage,
    // which is what the variable's row expects.
    fe::Variable& variable = Variable("v", fe::StorageClass::None);
    fe::Routine& routine = Routine("f", fe::StorageClass::Static);
    routine.defined = true;
    fe::Label& label = Make<fe::Label>();
    label.name = "done";
    fe::Entity& typedefEntity = Make<fe::Entity>();
    typedefEntity.name = "word";
    // The helper hands out const records, but a typedef symbol takes its name from the type
    // record, so the link has to be put there.
    fe::TypeRecord& typedefType = const_cast<fe::TypeRecord&>(Qualified(IntType(), 0));
    typedefType.typedefName = &typedefEntity;
    fe::SymbolEntry& tag = Make<fe::SymbolEntry>();
    tag.kind = fe::SymbolKind::Tag;
    tag.name = "point";

    PaSymbol* v = Table().ForVariable(&variable);
    PaSymbol* f = Table().ForRoutine(&routine);
    PaSymbol* l = Table().ForLabel(&label);
    PaSymbol* t = Table().ForType(&typedefType);
    PaSymbol* o = Table().ForOther(&tag);

    // The first five flags tell which casts succeed, the last five what the symbol answers about
    // its linkage and definition.
    struct Case {
        const char* kind;
        PaSymbol* symbol;
        bool data, variable, function, label, typedefed;
        bool hasType, global, isStatic, external, definition;
    };
    // "Global" means declared at file level and says nothing about linkage: the static function is
    // both global and static. The tag is external but neither global nor a definition.
    const Case cases[] = {
        {"variable", v, true, true, false, false, false, true, true, false, true, true},
        {"function", f, false, false, true, false, false, true, true, true, false, true},
        {"label", l, false, false, false, true, false, false, false, false, false, true},
        {"typedef", t, false, false, false, false, true, true, true, false, false, true},
        {"other", o, false, false, false, false, false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Calling through a pointer to const picks the const version of each cast, which must
        // reach the same object as the other one.
        const PaSymbol* constant = c.symbol;
        // Both slots of a cast pair answer the same.
        EXPECT_EQ(c.symbol->AsDataSymbol(), constant->AsDataSymbol());
        EXPECT_EQ(c.symbol->AsVariableSymbol(), constant->AsVariableSymbol());
        EXPECT_EQ(c.symbol->AsFunctionSymbol(), constant->AsFunctionSymbol());
        EXPECT_EQ(c.symbol->AsLabelSymbol(), constant->AsLabelSymbol());
        EXPECT_EQ(c.symbol->AsTypedefSymbol(), constant->AsTypedefSymbol());
        EXPECT_EQ(c.symbol->AsDataSymbol() != nullptr, c.data);
        EXPECT_EQ(c.symbol->AsVariableSymbol() != nullptr, c.variable);
        EXPECT_EQ(c.symbol->AsFunctionSymbol() != nullptr, c.function);
        EXPECT_EQ(c.symbol->AsLabelSymbol() != nullptr, c.label);
        EXPECT_EQ(c.symbol->AsTypedefSymbol() != nullptr, c.typedefed);
        EXPECT_EQ(c.symbol->Type() != nullptr, c.hasType);
        EXPECT_EQ(c.symbol->IsGlobal(), c.global);
        EXPECT_EQ(c.symbol->IsStatic(), c.isStatic);
        EXPECT_EQ(c.symbol->IsExternal(), c.external);
        EXPECT_EQ(c.symbol->IsDefinition(), c.definition);
        EXPECT_FALSE(c.symbol->HasVagueLinkage());
        EXPECT_FALSE(c.symbol->IsUnnamed());
    }
    // The interfaces are shared bases: every route reaches the same PaSymbol.
    EXPECT_EQ(static_cast<PaSymbol*>(v->AsVariableSymbol()), v);
    EXPECT_EQ(static_cast<PaSymbol*>(v->AsDataSymbol()), v);
    EXPECT_EQ(static_cast<PaDataSymbol*>(v->AsVariableSymbol()), v->AsDataSymbol());
    // Type objects are also one per record, so comparing addresses is enough.
    EXPECT_EQ(v->Type(), PaAllTypesEDG::Create(&IntType()));
    EXPECT_EQ(f->Type(), PaAllTypesEDG::Create(routine.type));
    // The typedef symbol's type is the type it names, int, and not the record that carries the
    // typedef's name.
    EXPECT_EQ(t->Type(), PaAllTypesEDG::Create(&IntType()));
    EXPECT_EQ(t->Name(), "word");
    EXPECT_EQ(l->Name(), "done");
    EXPECT_EQ(o->Name(), "point");
}

TEST_F(PaSymbols, StorageAndLinkageOfVariables) {
    using SC = fe::StorageClass;
    struct Case {
        SC storage;
        bool blockLocal;
        bool global, isStatic, external, definition, staticStorage, automatic, vague;
    };
    // Read by column: Extern alone is no definition; Automatic and Register alone lack static
    // storage; a variable is static in the linkage sense only when it is declared Static at file
    // level. The last row, None inside a block, is external, has static storage and has vague
    // linkage.
    const Case cases[] = {
        {SC::Extern, false, true, false, true, false, true, false, false},
        {SC::None, false, true, false, true, true, true, false, false},
        {SC::Static, false, true, true, false, true, true, false, false},
        {SC::Static, true, false, false, false, true, true, false, false},
        {SC::Automatic, true, false, false, false, true, false, true, false},
        {SC::Register, true, false, false, false, true, false, true, false},
        {SC::None, true, false, false, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.storage) << (c.blockLocal ? " local" : " file"));
        fe::Variable& record = Variable("x", c.storage);
        record.blockLocal = c.blockLocal;
        // The record is filled in before the symbol is asked for, so each row tests one
        // combination from the start.
        PaVariableSymbolEDG* symbol = Table().ForVariable(&record);
        EXPECT_EQ(symbol->IsGlobal(), c.global);
        EXPECT_EQ(symbol->IsStatic(), c.isStatic);
        EXPECT_EQ(symbol->IsExternal(), c.external);
        EXPECT_EQ(symbol->IsDefinition(), c.definition);
        EXPECT_EQ(symbol->HasStaticStorage(), c.staticStorage);
        EXPECT_EQ(symbol->IsAutomatic(), c.automatic);
        EXPECT_EQ(symbol->HasVagueLinkage(), c.vague);
        EXPECT_EQ(symbol->IsBlockLocal(), c.blockLocal);
    }
    // A located variable may be defined in several modules.
    fe::Variable& located = Variable("port", SC::None);
    // The same file-level storage class has no vague linkage in the table above, so the placement
    // alone makes the difference.
    located.located = true;
    EXPECT_TRUE(Table().ForVariable(&located)->HasVagueLinkage());
}

TEST_F(PaSymbols, FlagsAndInitializersOfVariables) {
    fe::Variable& record = Variable("t", fe::StorageClass::Automatic);
    PaVariableSymbolEDG* symbol = Table().ForVariable(&record);
    EXPECT_FALSE(symbol->IsTemporary());
    EXPECT_FALSE(symbol->AddressTaken());
    EXPECT_FALSE(symbol->IsAnonymousUnion());
    // The flags are set after the symbol was made and still show up: the symbol reads the record
    // at each question and keeps no copy.
    record.flagsA = 0x02 | 0x04;
    record.flagsB = 0x20;
    EXPECT_TRUE(symbol->IsTemporary());
    EXPECT_TRUE(symbol->AddressTaken());
    EXPECT_TRUE(symbol->IsAnonymousUnion());

    // An implicit initialization does not count as an initializer; only a constant or a dynamic
    // one does.
    const struct {
        fe::InitKind kind;
        bool has;
    } kinds[] = {{fe::InitKind::None, false}, {fe::InitKind::Implicit, false}, {fe::InitKind::ConstantInit, true},
                 {fe::InitKind::Dynamic, true}};
    for (const auto& k : kinds) {
        record.initKind = k.kind;
        EXPECT_EQ(symbol->HasInitializer(), k.has) << static_cast<int>(k.kind);
    }
    PaVariableSymbolEDG* literal = Table().ForConstant(&StringConstant("abc"));
    EXPECT_TRUE(literal->HasInitializer());
    EXPECT_TRUE(literal->HasStaticStorage());
    EXPECT_FALSE(literal->IsAutomatic());
    // A constant has no attributes, which is why the attribute setters refuse it in a later test;
    // a variable answers 29.
    EXPECT_EQ(literal->AttributeCount(), 0);
    EXPECT_EQ(symbol->AttributeCount(), 29);
}

// What the initializer walk was asked to build, and how often.
struct InitializerRequest {
    // Minus one shows that no request has come in yet, since the kinds asked for are not negative.
    int kind = -1;
    const fe::Constant* constant = nullptr;
    std::uint64_t size = 0;
    int count = 0;
    // Counts the calls of the factory, which is how the test sees that a second question makes no
    // second object.
    int made = 0;
};
// The factory is a plain function and cannot capture anything, so the request has to be recorded
// in a namespace variable.
InitializerRequest lastRequest;

// The walk's objects are opaque here: each request hands out a distinct token.
PaVariableSymbolEDG::InitializerPtr RecordingFactory(int kind, const fe::Constant* constant, std::uint64_t size,
                                                      int count) {
    // The braced value is complete before it is assigned, so "made + 1" still reads the count of
    // the previous request.
    lastRequest = {kind, constant, size, count, lastRequest.made + 1};
    // The token is really an int on the heap behind a PaInitializer pointer. It may be compared
    // but never used as an initializer, and the deleter casts it back so that the delete sees the
    // true type.
    return PaVariableSymbolEDG::InitializerPtr(reinterpret_cast<PaInitializer*>(new int(lastRequest.made)),
                                               [](PaInitializer* token) { delete reinterpret_cast<int*>(token); });
}

TEST_F(PaSymbols, InitializersAreMadeOnceFromTheRecord) {
    // The factory holds for the whole process, so it is taken out again at the end of the test.
    PaVariableSymbolEDG::SetInitializerFactory(RecordingFactory);
    // Sets the count back to zero; the expected values of 1 and 2 below depend on it.
    lastRequest = {};
    fe::Constant& literal = StringConstant("abc");
    PaVariableSymbolEDG* c = Table().ForConstant(&literal);
    PaInitializer* first = c->Initializer();
    EXPECT_EQ(lastRequest.kind, 1);
    EXPECT_EQ(lastRequest.constant, &literal);
    // Three characters and the terminating zero.
    EXPECT_EQ(lastRequest.size, 4u);
    EXPECT_EQ(lastRequest.count, 1);
    // The symbol keeps the object it was given: the same address comes back and the factory has
    // still been called once.
    EXPECT_EQ(c->Initializer(), first);
    EXPECT_EQ(lastRequest.made, 1);

    fe::Constant& value = Make<fe::Constant>();
    fe::Variable& variable = Variable("v", fe::StorageClass::Static);
    variable.initKind = fe::InitKind::ConstantInit;
    variable.initializer = &value;
    EXPECT_NE(Table().ForVariable(&variable)->Initializer(), nullptr);
    // For a variable the kind comes from the record's initKind and the size from its type, 2 bytes
    // for int; a string literal was requested as kind 1.
    EXPECT_EQ(lastRequest.kind, static_cast<int>(fe::InitKind::ConstantInit));
    EXPECT_EQ(lastRequest.constant, &value);
    EXPECT_EQ(lastRequest.size, 2u);
    EXPECT_EQ(lastRequest.made, 2);
    PaVariableSymbolEDG::SetInitializerFactory(nullptr);
}

TEST_F(PaSymbols, ConstnessSizeAndAlignment) {
    const fe::TypeRecord& constInt = Qualified(IntType(), fe::kQualConst);
    fe::Variable& constant = Variable("limit", fe::StorageClass::None, &constInt);
    PaVariableSymbolEDG* symbol = Table().ForVariable(&constant);
    EXPECT_TRUE(symbol->IsConstant());
    // The override wins over the const in the type, and it works after the symbol has already
    // answered, so the answer is not remembered.
    constant.readOnlyOverride = true;
    EXPECT_FALSE(symbol->IsConstant());
    EXPECT_FALSE(Table().ForVariable(&Variable("plain"))->IsConstant());
    EXPECT_TRUE(Table().ForConstant(&StringConstant("s"))->IsConstant());

    fe::Variable& word = Variable("w");
    PaVariableSymbolEDG* wordSymbol = Table().ForVariable(&word);
    EXPECT_EQ(wordSymbol->Size(), 2u);
    EXPECT_EQ(wordSymbol->Alignment(), 2u);
    EXPECT_FALSE(wordSymbol->HasObjectAlignment());
    // Asking for 4 is more than the 2 that int needs, so it is accepted and raises both alignment
    // and size.
    wordSymbol->SetObjectAlignment(4);
    EXPECT_TRUE(wordSymbol->HasObjectAlignment());
    EXPECT_EQ(wordSymbol->Alignment(), 4u);
    EXPECT_EQ(wordSymbol->Size(), 4u);  // rounded up to the alignment

    // Five characters with an alignment of 2 are rounded up to the next multiple, 6. Here the
    // alignment comes from the record and not from SetObjectAlignment.
    fe::Variable& text = Variable("text", fe::StorageClass::None, &ArrayOf(CharType(), 5));
    text.alignment = 2;
    EXPECT_EQ(Table().ForVariable(&text)->Size(), 6u);

    // A short-lived symbol of the front-end driver over a variable.
    PaVariableSymbolEDG probe(&Variable("probe"));
    EXPECT_FALSE(probe.IsStringLiteral());
    probe.MarkStringLiteral();
    EXPECT_TRUE(probe.IsStringLiteral());
    // An object may be aligned more strictly than its type but not less: 1 is below the 2 of int.
    EXPECT_EQ(InternalError([&] { probe.SetObjectAlignment(1); }),
              "[CoreUtil/General]: Cannot set object alignment to less than type alignment\n");
}

// The new type is written into the record itself, so it is seen by whatever reads the record
// afterwards, and the size follows it: three characters make 3 bytes.
TEST_F(PaSymbols, SetTypeReplacesTheRecordsType) {
    fe::Variable& record = Variable("v");
    PaVariableSymbolEDG* symbol = Table().ForVariable(&record);
    PaType* chars = PaAllTypesEDG::Create(&ArrayOf(CharType(), 3));
    EXPECT_EQ(symbol->SetType(chars), chars);
    EXPECT_EQ(record.type, chars->Record());
    EXPECT_EQ(symbol->Type(), chars);
    EXPECT_EQ(symbol->Size(), 3u);

    fe::Routine& routine = Routine("f");
    PaType* other = PaAllTypesEDG::Create(&FunctionType());
    Table().ForRoutine(&routine)->SetType(other);
    EXPECT_EQ(Table().ForRoutine(&routine)->Type(), other);
}

TEST_F(PaSymbols, NamesAndUnnamedNumbering) {
    fe::Variable& named = Variable("counter");
    EXPECT_EQ(Table().ForVariable(&named)->Name(), "counter");

    fe::Variable& self = Variable(nullptr);
    // This flag marks a variable whose name is "this". It has no name in the record and still does
    // not count as unnamed.
    self.flagsB = 0x08;
    EXPECT_EQ(Table().ForVariable(&self)->Name(), "this");
    EXPECT_FALSE(Table().ForVariable(&self)->IsUnnamed());

    // Numbers are given in the order the names are first asked for, process-wide.
    PaSymbol* first = Table().ForVariable(&Variable(nullptr));
    // Variables, functions and labels draw their numbers from one counter.
    PaSymbol* second = Table().ForRoutine(&Routine(nullptr));
    PaSymbol* third = Table().ForLabel(&Make<fe::Label>());
    EXPECT_TRUE(first->IsUnnamed());
    const std::string firstName = first->Name();
    unsigned long number = 0;
    // Earlier tests in the process may have used up numbers, so the first one is read back and the
    // others are checked relative to it.
    ASSERT_EQ(std::sscanf(firstName.c_str(), "<Unnamed %lu>", &number), 1) << firstName;
    // The third symbol is asked before the second and so gets the next number: with 7 for the
    // first, the third is 8 and the second 9.
    EXPECT_EQ(third->Name(), "<Unnamed " + std::to_string(number + 1) + ">");
    EXPECT_EQ(second->Name(), "<Unnamed " + std::to_string(number + 2) + ">");
    // Once given, a number stays with its symbol; asking again does not move the counter.
    EXPECT_EQ(first->Name(), firstName);
    EXPECT_EQ(third->Name(), "<Unnamed " + std::to_string(number + 1) + ">");

    // Constants are named after their text, of which 200 characters are kept.
    EXPECT_EQ(Table().ForConstant(&StringConstant("hi\n"))->Name(), "<Constant \"hi\\n\">");
    const std::string longText(300, 'x');
    const std::string name = Table().ForConstant(&StringConstant(longText))->Name();
    // The opening quote counts among the 200 characters, so 199 of the letters remain, and the
    // closing quote is cut off with the rest.
    EXPECT_EQ(name, "<Constant \"" + std::string(199, 'x') + ">");

    fe::Variable& anonymousUnion = Variable(nullptr);
    anonymousUnion.flagsB = 0x20;
    // An anonymous union has no name and must not be given a number either, so asking for one is
    // an internal error.
    EXPECT_EQ(InternalError([&] { Table().ForVariable(&anonymousUnion)->Name(); }),
              "[CoreUtil/General]: We shouldn't come here with an Anonymouos, since we do this in EDG\n");
}

TEST_F(PaSymbols, LinkNames) {
    fe::Variable& plain = Variable("count");
    EXPECT_EQ(Table().ForVariable(&plain)->LinkName(), "count");
    fe::Variable& renamed = Variable("count");
    // An external name takes precedence over the declared one, and only in LinkName; Name still
    // answers what the source says.
    renamed.externalName = "_count";
    EXPECT_EQ(Table().ForVariable(&renamed)->LinkName(), "_count");
    fe::Variable& hidden = Variable("local");
    hidden.noLinkName = true;
    EXPECT_EQ(Table().ForVariable(&hidden)->LinkName(), "local");  // falls back to Name
    PaSymbol* unnamed = Table().ForVariable(&Variable(nullptr));
    EXPECT_EQ(unnamed->LinkName(), unnamed->Name());

    // Special member functions without a link name get a fixed text by their kind instead of
    // falling back to the declared name.
    const struct {
        std::uint8_t special;
        const char* link;
    } specials[] = {{1, "<Constructor>"}, {2, "<Destructor>"}, {3, "<Conversion>"}};
    for (const auto& s : specials) {
        fe::Routine& routine = Routine("member");
        routine.noLinkName = true;
        routine.specialKind = s.special;
        EXPECT_EQ(Table().ForRoutine(&routine)->LinkName(), s.link);
    }
    fe::Routine& function = Routine("f");
    function.externalName = "f_impl";
    EXPECT_EQ(Table().ForRoutine(&function)->LinkName(), "f_impl");
    EXPECT_EQ(Table().ForRoutine(&function)->Name(), "f");
}

// An attribute number is the table index less 2, as indexes 0 and 1 belong to the fixed
// attributes. The bit in the record is the table index.
TEST_F(PaSymbols, NumberedAttributesFollowTheRegisteredTable) {
    // Variable column: "__dattr" is table index 5, numbered attribute 3; functions: "__fast" is
    // table index 20, numbered attribute 18.
    fe::Variable& variable = Variable("v");
    fe::Routine& routine = Routine("f");
    PaVariableSymbolEDG* v = Table().ForVariable(&variable);
    PaFunctionSymbolEDG* f = Table().ForRoutine(&routine);

    EXPECT_STREQ(v->VariableAttributeName(3), "__dattr");
    // The column is chosen by the method and not by the kind of symbol, so a variable can answer
    // the name of a function attribute.
    EXPECT_STREQ(v->FunctionAttributeName(18), "__fast");
    EXPECT_EQ(v->VariableAttributeName(18), nullptr);  // no data meaning
    EXPECT_EQ(v->FunctionAttributeName(3), nullptr);
    // By the offset of 2, number -2 would be index 0, the bit of a fixed attribute; the numbered
    // interface must not reach it.
    EXPECT_EQ(v->VariableAttributeName(-2), nullptr);  // the fixed attributes are not numbered
    EXPECT_EQ(v->VariableAttributeName(500), nullptr);

    EXPECT_FALSE(v->HasAttribute(3));
    v->SetAttribute(3);
    EXPECT_TRUE(v->HasAttribute(3));
    // Number 3 sets bit 5 in the record.
    EXPECT_TRUE(Bit(variable, 5));
    v->ClearAttribute(3);
    EXPECT_FALSE(v->HasAttribute(3));
    EXPECT_FALSE(Bit(variable, 5));

    f->SetAttribute(18);
    EXPECT_TRUE(f->HasAttribute(18));
    EXPECT_TRUE(Bit(routine, 20));

    // Numbers the table does not cover are never present and cannot be set.
    for (int n : {-1, -2, 0, 7, 18, 28, 200}) {
        // A number without a meaning for data is ignored without an error. Number 18 is in the
        // list because it names an attribute of functions only.
        v->SetAttribute(n);
        EXPECT_FALSE(v->HasAttribute(n)) << n;
    }
    // Looks at the raw words too, so that a bit written for a refused number cannot hide behind
    // HasAttribute.
    for (std::uint32_t word : variable.attributes)
        EXPECT_EQ(word, 0u);
    variable.attributes[0] = 0xFFFFFFFFu;  // bits set behind the table's back do not count either
    EXPECT_FALSE(v->HasAttribute(0));
}

// The fixed attributes share bits 0 and 1 between the two sides: no_init and root for variables,
// intrinsic and root for functions.
TEST_F(PaSymbols, FixedAttributes) {
    fe::Variable& variable = Variable("buffer");
    PaVariableSymbolEDG* v = Table().ForVariable(&variable);
    EXPECT_FALSE(v->HasAttributeNoInit());
    v->SetAttributeNoInit();
    v->SetAttributeRoot();
    EXPECT_TRUE(v->HasAttributeNoInit());
    EXPECT_TRUE(v->HasAttributeRoot());
    EXPECT_TRUE(Bit(variable, 0));
    EXPECT_TRUE(Bit(variable, 1));
    v->ClearAttributeNoInit();
    // Clearing one attribute must leave its neighbour in the same word alone.
    EXPECT_FALSE(v->HasAttributeNoInit());
    EXPECT_TRUE(v->HasAttributeRoot());
    v->ClearAttributeRoot();
    EXPECT_FALSE(v->HasAttributeRoot());

    fe::Routine& routine = Routine("f");
    PaFunctionSymbolEDG* f = Table().ForRoutine(&routine);
    f->SetAttributeIntrinsic();
    EXPECT_TRUE(f->HasAttributeIntrinsic());
    EXPECT_FALSE(f->HasAttributeRootFunction());
    f->SetAttributeRootFunction();
    EXPECT_TRUE(f->HasAttributeRootFunction());
    EXPECT_TRUE(Bit(routine, 0));
    EXPECT_TRUE(Bit(routine, 1));
    f->ClearAttributeIntrinsic();
    f->ClearAttributeRootFunction();
    // Both bits are gone, so the whole word is back to zero and nothing else was touched.
    EXPECT_EQ(routine.attributes[0], 0u);

    PaVariableSymbolEDG* literal = Table().ForConstant(&StringConstant("k"));
    // Pointers to the member functions let one loop try all four; each must name itself in the
    // error.
    const struct {
        void (PaVariableSymbolEDG::*operation)();
        const char* text;
    } refused[] = {
        {&PaVariableSymbolEDG::ClearAttributeNoInit, "ClearAttributeNoInit on a constant"},
        {&PaVariableSymbolEDG::SetAttributeNoInit, "SetAttributeNoInit on a constant"},
        {&PaVariableSymbolEDG::ClearAttributeRoot, "ClearAttributeRoot on a constant"},
        {&PaVariableSymbolEDG::SetAttributeRoot, "SetAttributeRoot on a constant"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(InternalError([&] { (literal->*r.operation)(); }), std::string("[CoreUtil/General]: ") + r.text + "\n");
}

TEST_F(PaSymbols, LocationsAndLocationStrings) {
    fe::Variable& variable = Variable("port");
    fe::Routine& routine = Routine("handler");
    PaVariableSymbol* v = Table().ForVariable(&variable);
    PaFunctionSymbol* f = Table().ForRoutine(&routine);

    // "given" is what is stored and "read" what Location answers; the two differ when the value is
    // too wide or the symbol is not located.
    struct Case {
        bool located;
        std::uintmax_t given, read;
    };
    // Only the low 32 bits survive, so 0x123456789 reads back as 0x23456789.
    const Case cases[] = {
        {true, 0x1ABCD, 0x1ABCD},
        {true, 0x123456789ull, 0x23456789},  // stored in 32 bits
        {false, 0x40, 0},                     // not located: 0 whatever was stored
        {true, 0, 0},
    };
    // The same two symbols go through all rows, so the third one also shows that a placement can
    // be taken back. Its stored 0x40 does not show.
    for (const Case& c : cases) {
        v->SetLocation(c.located, c.given);
        f->SetLocation(c.located, c.given);
        EXPECT_EQ(v->IsLocated(), c.located);
        EXPECT_EQ(f->IsLocated(), c.located);
        EXPECT_EQ(v->Location(), c.read);
        EXPECT_EQ(f->Location(), c.read);
    }

    EXPECT_EQ(v->LocationString(), nullptr);
    // A writable array, so that it can be overwritten after the call to prove that the text was
    // copied.
    char segment[] = "NEAR_Z";
    v->SetLocationString(segment);
    f->SetLocationString("CODE");
    std::strcpy(segment, "OTHER");  // the symbol keeps its own copy
    EXPECT_STREQ(v->LocationString(), "NEAR_Z");
    EXPECT_STREQ(variable.locationString, "NEAR_Z");
    EXPECT_STREQ(f->LocationString(), "CODE");
    // Null removes the string again and is not an error.
    v->SetLocationString(nullptr);
    EXPECT_EQ(v->LocationString(), nullptr);

    // Constants are never placed.
    PaVariableSymbolEDG* literal = Table().ForConstant(&StringConstant("p"));
    // Placing a constant is ignored without a word, unlike setting an attribute on one, which is
    // an internal error.
    literal->SetLocation(true, 5);
    EXPECT_FALSE(literal->IsLocated());
    EXPECT_EQ(literal->Location(), 0u);
    EXPECT_EQ(literal->LocationString(), nullptr);
}

TEST_F(PaSymbols, InterruptVectors) {
    fe::Routine& plain = Routine("f");
    PaFunctionSymbol* f = Table().ForRoutine(&plain);
    // The flag decides and not the list: without it the vectors in the record are not shown, and
    // SetVector is refused with an internal error.
    plain.vectors = {7};  // ignored without the vector flag
    EXPECT_FALSE(f->IsVectorized());
    EXPECT_TRUE(f->Vector().empty());
    EXPECT_EQ(InternalError([&] { f->SetVector({1}); }),
              "[PaFunctionSymbolEDG]: Changing vector on a non vectorized symbol\n");

    fe::Routine& handler = Routine("isr");
    handler.vectorized = true;
    handler.vectors = {0x20, 4, 0x10};
    PaFunctionSymbol* h = Table().ForRoutine(&handler);
    EXPECT_TRUE(h->IsVectorized());
    // The vectors come back in ascending order, whatever their order in the record or in the call
    // to SetVector.
    EXPECT_EQ(h->Vector(), (std::vector<std::uintmax_t>{4, 0x10, 0x20}));
    h->SetVector({9, 2});
    EXPECT_EQ(h->Vector(), (std::vector<std::uintmax_t>{2, 9}));
}

TEST_F(PaSymbols, FunctionAnswers) {
    fe::Routine& routine = Routine("f", fe::StorageClass::Extern);
    PaFunctionSymbol* f = Table().ForRoutine(&routine);
    EXPECT_FALSE(f->IsDefinition());
    EXPECT_FALSE(f->IsInline());
    EXPECT_FALSE(f->IsForcedInline());
    EXPECT_FALSE(f->AddressTaken());
    // The record is changed after the symbol was made; the answers below follow it.
    routine.isInline = true;
    routine.forcedInline = 1;
    routine.addressTaken = true;
    EXPECT_TRUE(f->IsInline());
    EXPECT_TRUE(f->IsForcedInline());
    EXPECT_TRUE(f->AddressTaken());
    EXPECT_FALSE(f->HasVagueLinkage());  // inline, but declared extern
    // An inline function without extern may be defined in several modules, hence the vague
    // linkage.
    routine.storage = fe::StorageClass::None;
    EXPECT_TRUE(f->HasVagueLinkage());

    // A definition through the routine's own link or through its symbol-table entry.
    fe::SymbolEntry& entry = Make<fe::SymbolEntry>();
    routine.entry = &entry;
    // Having an entry is not enough; the entry must be marked as a definition.
    EXPECT_FALSE(f->IsDefinition());
    entry.definition = true;
    EXPECT_TRUE(f->IsDefinition());

    fe::Routine& mainRoutine = Routine("main");
    EXPECT_FALSE(Table().ForRoutine(&mainRoutine)->IsMain());
    // The main function is known by being recorded, not by its name: the same routine called
    // "main" answers false one line above.
    fe::RecordMainRoutine(&mainRoutine);
    EXPECT_TRUE(Table().ForRoutine(&mainRoutine)->IsMain());
    EXPECT_FALSE(f->IsMain());

    struct Case {
        const char* link;
        bool generated;
        bool initializer;
    };
    // Both conditions are needed: the complete prefix "__sti__" and the compiler-generated mark.
    // "__sti_" is one underscore short, and the fourth row has the prefix without the mark.
    const Case cases[] = {
        {"__sti__module", true, true}, {"__sti__", true, true}, {"__sti_", true, false},
        {"__sti__module", false, false}, {"init", true, false},
    };
    for (const Case& c : cases) {
        fe::Routine& r = Routine(c.link);
        r.compilerGenerated = c.generated;
        EXPECT_EQ(Table().ForRoutine(&r)->IsStaticInitializer(), c.initializer) << c.link;
    }
    fe::Routine& unnamed = Routine(nullptr);
    unnamed.compilerGenerated = true;
    // The external name alone would match, but a routine without a declared name is not taken for
    // an initializer.
    unnamed.externalName = "__sti__x";
    EXPECT_FALSE(Table().ForRoutine(&unnamed)->IsStaticInitializer());
}

TEST_F(PaSymbols, WhatMayBeDeleted) {
    using SC = fe::StorageClass;
    struct VariableCase {
        SC storage;
        bool located, root, deletable;
    };
    // A variable may go when no other module can depend on it, which holds for static and located
    // ones; the root attribute overrides both.
    const VariableCase variables[] = {
        {SC::Static, false, false, true},  {SC::Static, false, true, false},
        {SC::None, false, false, false},   {SC::Extern, false, false, false},
        {SC::None, true, false, true},     {SC::None, true, true, false},
    };
    for (const VariableCase& c : variables) {
        fe::Variable& record = Variable("v", c.storage);
        record.located = c.located;
        PaVariableSymbolEDG* symbol = Table().ForVariable(&record);
        if (c.root)
            symbol->SetAttributeRoot();
        EXPECT_EQ(symbol->IsOkToDelete(), c.deletable)
            << static_cast<int>(c.storage) << c.located << c.root;
    }

    struct FunctionCase {
        SC storage;
        bool isInline, keep, root, generatedInitializer;
        bool deletable;
    };
    // Static functions and inline ones may go. Three things hold them back: the entry's keep mark,
    // the root attribute and being a static initializer, each shown by one row that would
    // otherwise be deletable.
    const FunctionCase functions[] = {
        {SC::Static, false, false, false, false, true},
        {SC::None, false, false, false, false, false},
        {SC::None, true, false, false, false, true},
        {SC::None, true, true, false, false, false},
        {SC::Static, false, false, true, false, false},
        {SC::Static, false, false, false, true, false},
    };
    for (const FunctionCase& c : functions) {
        // The initializer case needs the prefix in the name as well as the generated mark below,
        // since both are checked.
        fe::Routine& record = Routine(c.generatedInitializer ? "__sti__m" : "f", c.storage);
        record.isInline = c.isInline;
        record.compilerGenerated = c.generatedInitializer;
        fe::SymbolEntry& entry = Make<fe::SymbolEntry>();
        // Each row gets an entry, so that only the keep mark and not a missing entry makes the
        // difference.
        entry.keep = c.keep;
        record.entry = &entry;
        PaFunctionSymbolEDG* symbol = Table().ForRoutine(&record);
        if (c.root)
            symbol->SetAttributeRootFunction();
        EXPECT_EQ(symbol->IsOkToDelete(), c.deletable)
            << static_cast<int>(c.storage) << c.isInline << c.keep << c.root << c.generatedInitializer;
    }
}

// Interrupt and trap functions are kept; monitor functions are not inlined.
TEST_F(PaSymbols, FunctionKindsDecideDeletionAndInlining) {
    // Maps bits 0, 1 and 2 of the type attributes to function kinds; the -1 leaves them without a
    // data meaning. The cases below rely on this mapping.
    PaTypeAttributeRegistry::Set(0, -1, 0);  // interrupt
    PaTypeAttributeRegistry::Set(1, -1, 1);  // monitor
    PaTypeAttributeRegistry::Set(2, -1, 2);  // trap
    struct Case {
        int kindBit;
        bool deletable, inlinable;
    };
    const Case cases[] = {{-1, true, true}, {0, false, true}, {1, true, false}, {2, false, true}};
    for (const Case& c : cases) {
        // The kind sits in the type's qualifiers. Its own bit is not enough; the flag saying that
        // type attributes are present has to be set as well. Kind 1 is the bit at
        // kQualAttributeShift plus 1.
        const std::uint64_t qualifiers =
            c.kindBit < 0 ? 0 : fe::kQualTypeAttributes | (std::uint64_t{1} << (fe::kQualAttributeShift + c.kindBit));
        fe::Routine& routine = Routine("f", fe::StorageClass::Static, &Qualified(FunctionType(), qualifiers));
        PaFunctionSymbol* f = Table().ForRoutine(&routine);
        // The function is static and would be deletable by storage class, so a refusal can only
        // come from its kind.
        EXPECT_EQ(f->IsOkToDelete(), c.deletable) << c.kindBit;
        EXPECT_EQ(f->IsOkToInline(0), c.inlinable) << c.kindBit;
    }
    // The registry is shared by the process; leftover kinds would change the answers of later
    // tests.
    PaTypeAttributeRegistry::Clear();
}

// A target that refuses what it is told to and records what it was asked.
class RefusingTarget : public PaTargetControl {
public:
    bool ParstEquivalent(std::uint16_t, std::uint16_t) const override { return false; }
    std::uint16_t DefaultDataMemory() const override { return 255; }
    bool MayDeleteVariable(const PaVariableSymbol&) const override { return Answer(allowDelete); }
    bool MayDeleteFunction(const PaFunctionSymbol&) const override { return Answer(allowDelete); }
    bool MayInlineFunction(const PaFunctionSymbol&, int arg) const override {
        // Written before the answer is given, so the argument is recorded even when the target
        // refuses or fails.
        inlineArgument = arg;
        return Answer(allowInline);
    }
    bool IsIntrinsicFunction(const PaFunctionSymbol& f, PaIntrinsicFunctionNumber& number) const override {
        // The number is set before the function's name is checked, so it is written even for a
        // function that is not the target's. The test uses this to see whether a refused number
        // leaks through to the caller.
        number = 77;
        return Answer(f.Name() == "__intrinsic_one");
    }
    // The one place where failure is simulated: all decisions above pass through it, so setting
    // "fail" makes each of them throw.
    bool Answer(bool value) const {
        if (fail)
            throw Failure();
        return value;
    }
    bool allowDelete = true, allowInline = true, fail = false;
    // Mutable because MayInlineFunction is const in the interface and still has to note its
    // argument.
    mutable int inlineArgument = 0;
};

// The symbols' own rules come first; where they leave the answer open the target decides, and a
// failing target refuses.
TEST_F(PaSymbols, TheTargetDecidesWhatTheSymbolsLeaveOpen) {
    // All three are static, so the symbols' own rules allow deletion and the question gets as far
    // as the target.
    fe::Variable& variable = Variable("v", fe::StorageClass::Static);
    fe::Routine& routine = Routine("g", fe::StorageClass::Static);
    fe::Routine& intrinsic = Routine("__intrinsic_one", fe::StorageClass::Static);
    PaVariableSymbolEDG* v = Table().ForVariable(&variable);
    PaFunctionSymbolEDG* f = Table().ForRoutine(&routine);
    PaFunctionSymbolEDG* i = Table().ForRoutine(&intrinsic);
    PaIntrinsicFunctionNumber number = 0;

    // Without a target: the general answers, and no intrinsics.
    PaEDG::SetTargetControl(nullptr);
    // The attribute alone does not make an intrinsic of the target: without a control to name it,
    // the answer is no.
    i->SetAttributeIntrinsic();
    EXPECT_TRUE(v->IsOkToDelete());
    EXPECT_TRUE(f->IsOkToDelete());
    EXPECT_TRUE(f->IsOkToInline(3));
    EXPECT_FALSE(i->HasAttributeIntrinsicTarget(number));

    RefusingTarget target;
    PaEDG::SetTargetControl(&target);
    EXPECT_TRUE(i->HasAttributeIntrinsicTarget(number));
    EXPECT_EQ(number, 77u);
    number = 0;
    // The target is consulted only for functions that carry the intrinsic attribute.
    EXPECT_FALSE(f->HasAttributeIntrinsicTarget(number));  // not declared __intrinsic
    f->SetAttributeIntrinsic();
    EXPECT_FALSE(f->HasAttributeIntrinsicTarget(number));  // not the target's
    // The target wrote 77 before refusing; the caller's variable must still hold 0.
    EXPECT_EQ(number, 0u);
    f->ClearAttributeIntrinsic();

    EXPECT_TRUE(f->IsOkToInline(5));
    // The caller's argument reaches the target unchanged.
    EXPECT_EQ(target.inlineArgument, 5);
    target.allowDelete = false;
    target.allowInline = false;
    EXPECT_FALSE(v->IsOkToDelete());
    EXPECT_FALSE(f->IsOkToDelete());
    EXPECT_FALSE(f->IsOkToInline(0));

    target.allowDelete = true;
    target.allowInline = true;
    // Deletion and inlining are allowed again, so the refusals below come from the exception
    // alone. The symbols catch it and answer no.
    target.fail = true;
    EXPECT_FALSE(v->IsOkToDelete());
    EXPECT_FALSE(f->IsOkToDelete());
    EXPECT_FALSE(f->IsOkToInline(0));
    EXPECT_FALSE(i->HasAttributeIntrinsicTarget(number));
    // The control is a local object, so it is detached before it goes out of scope and the shared
    // pointer would dangle.
    PaEDG::SetTargetControl(nullptr);
}

// The SAM8 control names its intrinsics by the function's name and the core.
TEST_F(PaSymbols, SamIntrinsicsFollowTheCore) {
    // Declared before the control that is built on it, so it is destroyed after it.
    TaMemoryDescription memories;
    TBeTargetControl target(memories, 1);
    PaEDG::SetTargetControl(&target);
    TaGlobalState& state = TaGlobalState::Instance();
    // The same function may be an intrinsic on one core and not on another: __wait_for_interrupt
    // is number 6 on core 1 and unknown on core 2.
    const struct {
        const char* name;
        std::uint32_t core;
        bool intrinsic;
        PaIntrinsicFunctionNumber number;
    } cases[] = {
        {"__enable_interrupt", 0, true, 2}, {"__wait_for_interrupt", 1, true, 6},
        {"__wait_for_interrupt", 2, false, 0}, {"__dnormexp", 2, true, 12}, {"strlen", 0, false, 0},
    };
    for (const auto& c : cases) {
        // The core is read from the global state when the question is asked, so one control object
        // serves all rows.
        state.coreFamily = c.core;
        PaFunctionSymbolEDG* f = Table().ForRoutine(&Routine(c.name, fe::StorageClass::Extern));
        f->SetAttributeIntrinsic();
        PaIntrinsicFunctionNumber number = 0;
        EXPECT_EQ(f->HasAttributeIntrinsicTarget(number), c.intrinsic) << c.name << " " << c.core;
        // A refusal must leave the 0 set above, which is why the rows without an intrinsic expect
        // 0.
        EXPECT_EQ(number, c.number) << c.name;
    }
    state.Reset();
    PaEDG::SetTargetControl(nullptr);
}

TEST_F(PaSymbols, SymbolEntries) {
    fe::Variable& withEntry = Variable("v");
    fe::SymbolEntry& entry = Make<fe::SymbolEntry>();
    entry.name = "v";
    withEntry.entry = &entry;
    EXPECT_EQ(Table().ForVariable(&withEntry)->SymbolEntry(), &entry);

    fe::Variable& without = Variable("w");
    // A variable without an entry is an internal error here and not a null answer, so callers need
    // not test the result.
    EXPECT_EQ(InternalError([&] { Table().ForVariable(&without)->SymbolEntry(); }),
              "[PaSymbolEDG]: Failed to find corresponding a_symbol_ptr\n");

    // Other entries: names from their record, else their own; linkage from their bits.
    fe::SymbolEntry& tag = Make<fe::SymbolEntry>();
    tag.kind = fe::SymbolKind::Tag;
    tag.name = "node";
    tag.linkage = fe::kLinkageInternal;
    PaOtherSymbolEDG* other = Table().ForOther(&tag);
    EXPECT_EQ(other->SymbolEntry(), &tag);
    // The tag has no record behind it, so there is no entity and the name comes from the entry
    // itself.
    EXPECT_EQ(other->Entity(), nullptr);
    EXPECT_STREQ(other->EntityName(), "node");
    EXPECT_TRUE(other->IsStatic());
    EXPECT_FALSE(other->IsExternal());
    // An entry left at its defaults has neither a name nor the internal linkage bit, so it counts
    // as unnamed and external.
    fe::SymbolEntry& unnamedTag = Make<fe::SymbolEntry>();
    EXPECT_TRUE(Table().ForOther(&unnamedTag)->IsUnnamed());
    EXPECT_TRUE(Table().ForOther(&unnamedTag)->IsExternal());
}

}  // namespace
