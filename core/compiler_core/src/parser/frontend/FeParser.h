#pragma once
// The C parser and semantic analysis of the front end: reads the preprocessor's tokens,
// checks the unit against the C90 rules (with K&R definitions and the extended language under
// -e), reports what is wrong with a position and goes on at the next declaration or
// statement, and builds the unit's IL records.
//
// The parser is written by hand as recursive descent rather than generated: C's declarations
// need the typedef names fed back into the scanner and its errors need exact positions and a
// recovery per declaration and per statement, which a descent expresses directly; it also
// avoids the table walk per token. Every recursion (parentheses, declarators, initializers,
// blocks, statements) counts its depth and stops with a diagnostic at kNestingLimit, so no
// input can exhaust the stack.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsValue.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/parser/frontend/FeIlStore.h"
#include "core/compiler_core/src/parser/frontend/FePpToken.h"

namespace fe {

class Preprocessor;

inline constexpr int kNestingLimit = 256;

enum class Keyword : std::uint8_t {
    None, Auto, Break, Case, Char, Const, Continue, Default, Do, Double, Else, Enum, Extern, Float,
    For, Goto, If, Int, Long, Register, Return, Short, Signed, Sizeof, Static, Struct, Switch,
    Typedef, Union, Unsigned, Void, Volatile, While,
    // Only with the extended language or the configuration that enables them.
    Restrict, Asm, SegmentBegin, SegmentEnd, SegmentSize,
    // A keyword of the attribute registries (memory, type or object attribute).
    Attribute,
};

enum class Punct : std::uint8_t {
    None, LParen, RParen, LBracket, RBracket, LBrace, RBrace, Dot, Arrow, PlusPlus, MinusMinus,
    Amp, Star, Plus, Minus, Tilde, Bang, Slash, Percent, Shl, Shr, Lt, Gt, Le, Ge, EqEq, Ne,
    Caret, Pipe, AndAnd, OrOr, Question, Colon, Semicolon, Ellipsis, Assign, StarAssign,
    SlashAssign, PercentAssign, PlusAssign, MinusAssign, ShlAssign, ShrAssign, AndAssign,
    XorAssign, OrAssign, Comma, Hash, HashHash,
};

enum class TokClass : std::uint8_t { Eof, Identifier, Keyword, Number, Char, WideChar, String, WideString, Punct, Other };

struct Tok {
    TokClass cls = TokClass::Eof;
    Keyword keyword = Keyword::None;
    Punct punct = Punct::None;
    std::uint32_t ident = 0;
    std::string_view text;
    Position position;
    const AttributeKeyword* attribute = nullptr;
};

// What the parser knows of an expression besides its IL node.
struct Operand {
    Expression* expr = nullptr;
    bool lvalue = false;
    bool bitField = false;
    bool registerVariable = false;
    bool isString = false;                 // a string literal (array initializers)
    std::optional<SsValue> value;          // an integer constant expression's value
    bool floatConstant = false;
    bool addressConstant = false;          // an address constant (static initializers)
    bool nullPointer = false;
    const Entity* designates = nullptr;    // the variable or routine named
    // An address counted from the null pointer (the offsetof idiom &((T *)0)->m): its offset.
    std::optional<std::int64_t> nullOffset;
};

// One binding of an ordinary identifier or a tag in a scope.
struct Binding {
    enum class Kind : std::uint8_t { Variable, Routine, Typedef, EnumConstant, Tag };
    Kind kind = Kind::Variable;
    std::uint32_t ident = 0;
    int depth = 0;
    const TypeRecord* type = nullptr;
    Entity* entity = nullptr;
    Position position;
    StorageClass storage = StorageClass::Extern;
    bool defined = false;
    bool referenced = false;
    bool parameter = false;
    bool implicit = false;      // a routine declared by its call
    std::optional<SsValue> value;  // enumeration constants
    Binding* shadowed = nullptr;
};

struct DeclSpec {
    StorageClass storage = StorageClass::None;
    bool typedefSpec = false;
    bool storageGiven = false;
    const TypeRecord* type = nullptr;
    std::uint64_t qualifiers = 0;
    std::uint32_t objectAttributes[4] = {};
    // Type attributes, code memories and object attributes among the specifiers: they belong
    // to the declared entity, whose kind (data or function) the declarator decides.
    std::vector<const AttributeKeyword*> entityKeywords;
    bool any = false;            // some specifier was read
    bool typeGiven = false;      // a type specifier was read
    bool tagDeclared = false;    // a struct, union or enum with a tag or body was read
    Position position;
};

struct ParamInfo {
    std::uint32_t ident = 0;
    Position position;
    const TypeRecord* type = nullptr;
    StorageClass storage = StorageClass::None;
    bool arrayDeclared = false;
};

// The derived types of one declarator level; levels nest through parentheses.
struct DeclaratorLevel {
    struct Suffix {
        bool function = false;
        std::uint64_t count = 0;
        bool countGiven = false;
        bool prototyped = false;
        bool varArgs = false;
        bool identifierList = false;
        std::vector<ParamInfo> parameters;
        Position position;
    };
    std::vector<std::uint64_t> pointers;   // qualifiers of each "*", outermost first
    std::vector<Suffix> suffixes;
    std::unique_ptr<DeclaratorLevel> inner;
};

struct Declarator {
    std::uint32_t ident = 0;
    Position position;
    DeclaratorLevel top;
    const DeclaratorLevel::Suffix* functionSuffix = nullptr;  // the parameters of the name
    const TypeRecord* type = nullptr;
    // Placement written after the declarator: "@ address" or "@ \"segment\"".
    bool located = false;
    std::uint32_t address = 0;
    const char* locationString = nullptr;
};

class Parser {
public:
    Parser(Preprocessor& preprocessor, DiagnosticSink& diagnostics, IlStore& il);
    ~Parser();
    // Parses the whole unit; fills the store's file scope.
    void ParseUnit();
    bool OnlyFileScopeOpen() const { return scopes_.size() <= 1; }
    // Where the parse stands: the end of the last token read.
    Position CurrentPosition() const { return lastEnd_; }

private:
    struct ScopeFrame {
        Scope* scope = nullptr;
        std::vector<Binding*> bindings;   // ordinary identifiers declared here
        std::vector<Binding*> tags;
        Variable* lastVariable = nullptr;
        Constant* lastConstant = nullptr;
        Routine* lastRoutine = nullptr;
    };
    struct FunctionContext {
        Routine* routine = nullptr;
        const TypeRecord* returnType = nullptr;
        std::unordered_map<std::uint32_t, std::pair<Label*, bool>> labels;  // defined?
        std::vector<std::pair<std::uint32_t, Position>> gotos;
        Label* lastLabel = nullptr;
    };
    struct SwitchContext {
        Statement* statement = nullptr;
        const TypeRecord* type = nullptr;
        std::unordered_set<std::string> values;   // the case values by their decimal text
        bool hasDefault = false;
    };

    // Tokens.
    const Tok& Peek();
    const Tok& PeekSecond();
    Tok Take();
    void Convert(const PpToken& pp, Tok& tok);
    bool Is(Punct p) { return Peek().cls == TokClass::Punct && Peek().punct == p; }
    bool IsKeyword(Keyword k) { return Peek().cls == TokClass::Keyword && Peek().keyword == k; }
    bool Accept(Punct p);
    bool Expect(Punct p);
    void SkipTo(bool stopAtBrace);
    std::string_view Name(std::uint32_t ident) const;
    const char* KeptName(std::uint32_t ident);

    // Diagnostics.
    void Report(std::uint32_t number, Position position, std::string_view s1 = {}, const TypeRecord* type = nullptr,
                std::string_view s2 = {});
    bool Nest(Position position);
    void Unnest() { --depth_; }

    // Scopes and names.
    void OpenScope(Scope* scope);
    void CloseScope();
    Binding* Lookup(std::uint32_t ident);
    Binding* LookupTag(std::uint32_t ident, bool currentOnly);
    Binding* Bind(Binding::Kind kind, std::uint32_t ident, Position position, const TypeRecord* type);
    Binding* BindTag(std::uint32_t ident, Position position, const TypeRecord* type);
    Binding& NewBinding();
    bool IsTypedefName(const Tok& tok);
    Scope& CurrentScope() { return *scopes_.back().scope; }
    bool AtFileScope() const { return scopes_.size() == 1; }

    // Declarations.
    void ExternalDeclaration();
    bool StartsDeclaration();
    bool DeclarationSpecifiers(DeclSpec& spec, bool allowStorage);
    void FinishSpecifiers(DeclSpec& spec, int counts[], Position where);
    const TypeRecord* StructOrUnion(bool isUnion);
    void StructBody(TypeRecord* record, bool isUnion);
    const TypeRecord* EnumSpecifier();
    bool ParseDeclarator(Declarator& d, bool allowAbstract, bool allowName);
    bool DeclaratorLevelParse(DeclaratorLevel& level, Declarator& d, bool allowAbstract, bool allowName);
    bool ParameterList(DeclaratorLevel::Suffix& suffix);
    const TypeRecord* BuildType(const DeclaratorLevel& level, const TypeRecord* base, Position position);
    const TypeRecord* TypeName(Position& where);
    void InitDeclarators(DeclSpec& spec);
    void Placement(Declarator& d);
    DeclarationRecord MakeDeclarationRecord(const DeclSpec& spec, const Declarator& d, bool hasInitializer);
    void ApplyDeclarationRecord(const DeclarationRecord& record, Variable& variable);
    void ApplyDeclarationRecord(const DeclarationRecord& record, Routine& routine);
    template <class Record>
    void ApplyCommon(const DeclarationRecord& record, Record& entity);
    // Runs the pragmas read before the next token: handled ones act, those for the next
    // declaration go to the declaration hooks.
    void DrainPragmas();
    // An important_typedef pragma that no typedef declaration followed: Pe1119 at the pragma.
    void ReportUnusedImportantTypedef();
    // Leaves out of the scope's type list the typedefs nobody named and no pragma kept.
    void DropUnusedTypedefs(ScopeFrame& frame);
    void DeclareOne(DeclSpec& spec, Declarator& d, bool hasInitializer);
    Binding* DeclareRoutine(const DeclSpec& spec, Declarator& d, bool definition);
    Binding* DeclareVariable(const DeclSpec& spec, Declarator& d, bool hasInitializer);
    void FunctionDefinition(DeclSpec& spec, Declarator& d);
    const TypeRecord* AdjustParameterType(const TypeRecord* type, bool& arrayDeclared);
    bool Compatible(const TypeRecord* a, const TypeRecord* b);
    const TypeRecord* Composite(const TypeRecord* a, const TypeRecord* b);

    // Initializers.
    void Initializer(Variable& variable, Binding& binding);
    const Constant* ConstantInitializer(const TypeRecord* type, Position where, int depth);
    const Constant* ScalarConstant(const TypeRecord* type, Operand& op, Position where);
    const Constant* BracedConstant(const TypeRecord* type, Position where, int depth, bool braced);
    void DynamicInitializer(Variable& variable, Position where);
    std::uint64_t InitializerCount(const TypeRecord* type);

    // Statements.
    Statement* CompoundStatement(Scope* scope);
    Statement* StatementParse();
    Statement* OneLabel();
    Statement* UnlabeledStatement();
    Statement* NewStatement(StatementKind kind, Position start);
    Label* LabelNamed(std::uint32_t ident, Position position, bool define);
    Expression* Condition();

    // Expressions.
    Operand Expr();
    Operand AssignmentExpr();
    Operand ConditionalExpr();
    Operand BinaryExpr(int precedence);
    Operand CastExpr();
    Operand UnaryExpr();
    Operand PostfixExpr();
    Operand PrimaryExpr();
    Operand ConstantExpr(Position& where);
    bool IntegerConstantExpr(SsValue& value, Position& where);
    Operand NumberLiteral(const Tok& tok);
    Operand CharLiteral(const Tok& tok);
    Operand StringLiteral();
    // The type in the memory of the unnamed objects, when the target names one.
    const TypeRecord* InLiteralMemory(const TypeRecord* type);
    Operand Call(Operand callee, Position where);
    Operand Member(Operand base, bool arrow, Position where);
    Operand Subscript(Operand base, Operand index, Position where);
    Operand Unary(Punct op, Operand operand, Position where);
    Operand Binary(Punct op, Operand left, Operand right, Position where);
    Operand Assign(Punct op, Operand left, Operand right, Position where);
    Operand Conditional(Operand c, Operand a, Operand b, Position where);
    Operand SizeofExpr(Position where);
    Operand SegmentOperator(Keyword which, Position where);
    Operand Convert(Operand op, const TypeRecord* type, Position where);   // implicit
    Operand Cast(Operand op, const TypeRecord* type, Position where);      // explicit
    Operand Decay(Operand op);
    Operand Promote(Operand op);
    Operand Rvalue(Operand op);
    const TypeRecord* UsualArithmetic(Operand& a, Operand& b, Position where);
    bool CheckAssignable(const TypeRecord* target, Operand& value, Position where, std::uint32_t message);
    void RequireModifiable(const Operand& op, Position where);
    Operand IntegerConstant(const SsValue& value, const TypeRecord* type, Position where);
    // Floating constants folded through the target's floating-point operations (the hooks);
    // false when an operand has no known value or no operations are installed.
    bool FloatValueOf(const Operand& op, InternalFloat& value);
    Operand FloatConstant(const InternalFloat& value, const TypeRecord* type, Position where);
    bool FoldFloat(Punct op, const Operand& left, const Operand& right, const TypeRecord* type, Position where,
                   Operand& result);
    Operand ErrorOperand(Position where);
    void Recycle(const Operand& op);
    // The constant `value` that folding `a` (and `b`) gave; their nodes are made again.
    Operand Folded(const SsValue& value, const TypeRecord* type, Position where, const Operand& a,
                   const Operand* b = nullptr);
    Expression* NewExpr(ExpressionKind kind, const TypeRecord* type, Position where);
    Expression* Operation(Operator op, const TypeRecord* type, Position where, Expression* a, Expression* b = nullptr,
                          Expression* c = nullptr);
    const SsIntegralType* SsTypeOf(const TypeRecord* type);
    SsValue ValueIn(const SsValue& value, const TypeRecord* type);
    const char* ValueText(const SsValue& value);
    bool ValueFits(const SsValue& value, const TypeRecord* type);
    std::int64_t ValueAsInt64(const SsValue& value);
    std::uint64_t SizeOf(const TypeRecord* type, Position where, bool report);

    // Extended language.
    void AttributeKeywordSpec(const Tok& tok, DeclSpec& spec, bool inDeclarator, std::uint64_t& qualifiers);

    Preprocessor& preprocessor_;
    DiagnosticSink& diagnostics_;
    IlStore& il_;
    Tok ahead_[2];
    int aheadCount_ = 0;
    Position lastEnd_;
    int depth_ = 0;
    bool nestingReported_ = false;
    bool stopped_ = false;             // after a catastrophe: the rest of the unit is not read
    std::unordered_map<const TypeRecord*, bool> incomplete_;  // struct, union and enum records without body
    std::vector<ScopeFrame> scopes_;
    std::vector<Binding*> names_;       // by identifier number: the innermost binding
    std::vector<Binding*> tagNames_;
    std::vector<std::int8_t> keywordOf_;  // by identifier number; -1 unknown yet
    // Bindings live in an arena of their own until the parser ends (they hold nothing to destroy).
    RecordArena bindingArena_;
    Binding* bindingBlock_ = nullptr;
    std::size_t bindingsLeft_ = 0;
    std::vector<Binding*> freeBindings_;   // of closed scopes
    std::vector<Expression*> freeExpressions_;  // nodes of folded constants
    std::unique_ptr<FunctionContext> function_;
    std::vector<SwitchContext*> switches_;
    int loops_ = 0;
    bool statementsSeen_ = false;       // in the current block (declarations must come first)
    // The position of an important_typedef pragma waiting for the next declaration.
    std::optional<Position> importantTypedef_;
    bool keepTypedefs_ = false;         // the declaration being read follows important_typedef
    std::unique_ptr<SsIntegralType> ssTypes_[11];
    std::uint32_t generatedTags_ = 0;
    std::uint32_t errors_ = 0;          // errors this parser reported
    std::vector<Statement*> pendingInits_;  // initializations of the block-scope declarations just read
    // The integer constant records by type and value, one record per value and type.
    struct ConstantKey {
        const TypeRecord* type;
        std::uint64_t value;   // the value's two low words, as the type holds it
        bool operator==(const ConstantKey& other) const { return type == other.type && value == other.value; }
    };
    struct ConstantKeyHash {
        std::size_t operator()(const ConstantKey& key) const {
            return std::hash<std::uint64_t>()(key.value) ^ (std::hash<const void*>()(key.type) << 1);
        }
    };
    std::unordered_map<ConstantKey, Constant*, ConstantKeyHash> integerConstants_;
};

}  // namespace fe
