#pragma once
// The contract between the compiler's C front end and the front-end adaptor
// (parser/edg_specific). The adaptor depends on this header only: it calls the entry points,
// sets the configuration, fills the keyword and pragma registries, installs the hook table,
// reads the IL records after lowering, converts source positions and receives every
// diagnostic through the diagnostic hook. Numbers fixed here (kinds, operators, flags,
// message numbers) are the numbering the adaptor's translation tables are written against;
// the message numbers and texts the front end chooses itself are kept in one table
// (FeMessages.cpp) and named in FeMessage below.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fe {

// Reads files for the preprocessor and writes its output; the disk behind an interface so that
// tests and fuzzers feed memory buffers and the adaptor records the files of the compilation.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Answers false when the file cannot be read.
    virtual bool Read(const std::string& path, std::string& contents) = 0;
    // Writes a whole output file (the preprocessing output); false, with the reason, when it
    // cannot be written.
    virtual bool Write(const std::string& path, const std::string& contents, std::string& reason);
};


// ---------------------------------------------------------------------------------------------
// Source positions
// ---------------------------------------------------------------------------------------------

// A place in the source: the sequence number of a physical line (counted from 1 across the
// built-in text, the primary file and every include file, in reading order) and a column
// (counted from 1 in that physical line; 0 when unknown). Sequence 0 is "no position".
struct Position {
    std::uint32_t sequence = 0;
    std::uint16_t column = 0;
};

struct Range {
    Position start;
    Position end;
};

// One node of the file-record tree. Real files have a full name; a #line directive opens a
// child record without one, whose lines are numbered from its line value. Records live until
// the region release at the end of the compilation.
struct FileRecord {
    std::string name;           // as written in #include (or #line), or the primary name
    std::string fullName;       // the path opened; empty for #line records
    std::uint32_t identity = 0; // distinct per opened file (same file included twice: same value)
    std::uint32_t firstSequence = 0;
    std::uint32_t lastSequence = 0;  // below firstSequence for a file without lines
    std::uint32_t lineValue = 0;     // #line records: the line number of their first line
    bool isSystem = false;           // marked by #pragma system_include
    bool notListed = false;          // built-in text and command-line definitions
    bool directiveOnly = false;      // a #line record that covers no line of its own
    FileRecord* parent = nullptr;
    std::vector<FileRecord*> children;  // in order of inclusion
};

// What `SourceFileForSeq` answers for one sequence number.
struct SequenceInfo {
    const FileRecord* file = nullptr;  // null: the sequence number belongs to no file
    std::uint32_t line = 0;            // line number within the record
    std::uint32_t includeDepth = 0;    // 1 for the primary source file
    bool atEndOfSource = false;        // the position after the last line of the unit
};

SequenceInfo SourceFileForSeq(std::uint32_t sequence);
const FileRecord* PrimaryFileRecord();
// The number of physical lines read so far (the highest sequence number given out).
std::uint32_t CurrentSequenceCount();

// The line the front end has just read, as the raw-listing hook sees it: its text with
// trigraphs replaced and splices removed, and the modifications in order of their place.
enum class LineModificationKind : std::uint8_t { Trigraph = 0, Splice = 1 };
struct LineModification {
    LineModificationKind kind;
    std::uint32_t place;          // offset in the modified text
    char trigraphThird = 0;       // Trigraph: the third character of the trigraph
    std::uint32_t nextSequence = 0;  // Splice: the sequence number of the next physical line
};
struct CurrentLine {
    std::string_view modifiedText;
    std::uint32_t sequence = 0;
    const std::vector<LineModification>* modifications = nullptr;
};
CurrentLine CurrentLineForListing();
// The text of a physical line read earlier, as written (without its line end), for
// diagnostics and list files; empty for a sequence number that was not given out.
std::string_view LineText(std::uint32_t sequence);

// ---------------------------------------------------------------------------------------------
// Diagnostics
// ---------------------------------------------------------------------------------------------

// Severities as the front end passes them to the diagnostic hook.
enum class Severity : std::uint8_t {
    Remark = 2,
    Warning = 3,
    Error = 4,          // the user may change its level
    FixedError = 5,
    Catastrophe = 6,    // ends the translation
    Failure = 7,        // no source position; the text is followed by string 1
    InternalCheck = 8,  // failed check inside the front end; string 1 holds its text
};

// Message texts use the placeholders "%s" (a string argument), "%sq" (a string argument in
// quotes), "%t" (type 1), "%n" (symbol 1 by name), "%nd" (symbol 1 declared), "%nfd" (symbol 1
// with its full declaration), "%p" (the second position); a trailing 1 or 2 ("%sq1", "%s2")
// selects string 1 or string 2.
//
// The numbers the front end reports itself. Numbers below 1055 are printed "Pe<n>"; the
// adaptor's own messages start at 1055 (Pa001) and are issued through the same hook.
enum class FeMessage : std::uint16_t {
    CannotOpenSource = 5,        // could not open source file %sq
    ExpectedBracket = 17,        // expected a "]"
    ExpectedParen = 18,          // expected a ")"
    UnclosedComment = 30,
    UnknownDirective = 31,
    ErrorDirective = 32,
    TooFewMacroArguments = 33,
    TooManyMacroArguments = 34,
    MissingEndif = 35,
    EndifWithoutIf = 36,
    ElseWithoutIf = 37,
    ElifWithoutIf = 38,
    DirectiveAfterElse = 39,
    UnterminatedMacroCall = 40,
    IncompatibleRedefinition = 41,
    MissingClosingQuote = 42,
    ExpectedIdentifier = 43,
    DuplicateParameter = 45,
    HashWithoutParameter = 46,
    PasteAtEdge = 47,
    InvalidPaste = 48,
    DivisionByZero = 49,
    ExpectedExpression = 50,
    ExtraTokens = 51,
    IncludeTooDeep = 52,
    BadLineDirective = 53,
    ExpectedFileName = 55,
    IntegerTooLarge = 56,
    PredefinedMacroChange = 58,
    EmptyCharConstant = 60,
    ExpansionTooDeep = 62,
    BadParameterList = 64,
    ExpectedColon = 65,
    // A memory attribute put on a struct, union or class object that the memory cannot hold:
    // 103 in C, 104 in the C++ modes.
    ObjectTooLargeForMemory = 103,
    ClassObjectTooLargeForMemory = 104,
    ErrorWriting = 189,          // error while writing %s file
    ErrorDeleting = 219,         // error while deleting file %sq
    NotIntegerConstant = 661,    // expected an integer constant
    ExpectedEquals = 702,        // expected an "="
    // The parser's own messages.
    UndefinedIdentifier = 20,
    DeclaredNotReferenced = 177,
    ImplicitFunction = 223,
    ExpectedSemicolon = 300,
    ExpectedLParen = 301,
    ExpectedLBrace = 302,
    ExpectedRBrace = 303,
    ExpectedDeclaration = 304,
    ExpectedStatement = 305,
    ExpectedTypeSpecifier = 306,
    BadTypeSpecifiers = 307,
    TwoStorageClasses = 308,
    DeclaresNothing = 309,
    Redefinition = 310,
    IncompatibleRedeclaration = 311,
    Redeclaration = 312,
    NestingTooDeep = 313,
    ConstantTooLarge = 314,
    BadConstantSuffix = 315,
    BadFloatConstant = 316,
    CharConstantTooLong = 317,
    NotLvalue = 318,
    NotArithmetic = 319,
    NotIntegral = 320,
    NotScalar = 321,
    NotPointer = 322,
    IncompatibleOperands = 323,
    BadAssignment = 324,
    TooFewArguments = 325,
    TooManyArguments = 326,
    NotFunction = 327,
    NoSuchField = 328,
    NotStructOrUnion = 329,
    IncompleteType = 330,
    BreakOutside = 331,
    ContinueOutside = 332,
    CaseOutside = 333,
    DefaultOutside = 334,
    DuplicateCase = 335,
    DuplicateDefault = 336,
    UndefinedLabel = 337,
    LabelRedefined = 338,
    ReturnMismatch = 339,
    ReturnValueMissing = 340,
    ReturnInVoid = 341,
    ArraySizeNotPositive = 342,
    NotConstant = 343,
    DivisionByZeroInExpression = 344,
    ArrayOfFunctions = 345,
    FunctionReturnsArrayOrFunction = 346,
    BadParameterStorage = 347,
    NotAParameter = 348,
    TooManyInitializers = 349,
    ParameterNotDeclared = 350,
    VoidParameter = 351,
    FunctionNotAllowedHere = 352,
    BadCast = 353,
    BadInitializer = 354,
    StructRedefinition = 355,
    TagKindMismatch = 356,
    EnumValueRange = 357,
    BadBitFieldWidth = 358,
    BitFieldType = 359,
    TypedefInitialized = 360,
    BadFileScopeStorage = 361,
    DeclarationAfterStatement = 362,
    VoidObject = 363,
    BadSizeofOperand = 364,
    AddressOfBitField = 365,
    AddressOfRegister = 366,
    PointerToIncomplete = 367,
    NotModifiable = 368,
    BadArgument = 369,
    IncompatiblePointers = 370,
    IntegerPointerMix = 371,
    DuplicateField = 372,
    UnknownEnumTag = 373,
    ParameterRedeclared = 374,
    FunctionDeclaredAsObject = 375,
    ExternInitializedInBlock = 376,
    NonConstantInitializer = 377,
    ExpectedInitializer = 378,
    CallOfNonPrototypeMismatch = 379,
    ShiftCountRange = 380,
    IntegerOverflow = 381,
    EmptyDeclaration = 382,
    TypedefRedefinition = 383,
    StorageOnFunctionInBlock = 384,
    KeywordNeedsExtended = 385,
    AsmNotString = 386,
    ConstantConditionalUse = 387,
    VoidPointerArithmetic = 388,
    NoInitForNoInit = 389,
    ExpectedIdentifierOrParen = 390,
    MissingParameterName = 391,
    LabelAtEndOfBlock = 392,
    IncompleteObject = 393,
    NegativeArraySize = 394,
    ObjectTooLarge = 395,
    UnexpectedToken = 396,
    SegmentNameTooLong = 397,
    NoMainReturnTypeInt = 398,
    CallWithoutPrototype = 399,
    DefinitionWithoutPrototype = 400,
    // The adaptor's message (and text) for `#pragma important_typedef` before anything but a
    // typedef, which the parser reports itself: it alone sees the declaration that follows.
    PragmaNotHere = 1119,   // pragma %sq (%p) may not be used here
};

// One row of the front end's message table: number, the severity it is reported with, text.
struct MessageEntry {
    std::uint32_t number;
    Severity severity;
    const char* text;
};
// The whole table in ascending numbers; the adaptor registers the texts with the console.
const MessageEntry* MessageTableBegin();
const MessageEntry* MessageTableEnd();
// The text of a front-end message number; null for a number without text.
const char* MessageText(std::uint32_t number);
// The severity the front end gives its own message when it reports it.
Severity DefaultSeverity(FeMessage message);

// One part of a diagnostic, in the order the hook receives its fields. Types and symbols
// are front-end entities (IL records below) or null.
struct DiagnosticPart {
    std::uint32_t number = 0;
    Position position;
    Severity severity = Severity::Error;
    bool newMessage = true;   // first part of a diagnostic
    bool moreParts = false;   // further parts follow
    std::uint16_t indent = 0;
    const struct TypeRecord* type1 = nullptr;
    const struct TypeRecord* type2 = nullptr;
    const void* symbol1 = nullptr;
    const void* symbol2 = nullptr;
    const char* string1 = nullptr;
    const char* string2 = nullptr;
    Position position2;
    const void* further = nullptr;
};

// The narrow interface through which every diagnostic leaves the front end. The adaptor's
// diagnostics bridge implements it over the message console; FeDiagnosticRecorder is the
// plain implementation used by the front end's own tests and tools.
class DiagnosticSink {
public:
    virtual ~DiagnosticSink() = default;
    virtual void Deliver(const DiagnosticPart& part) = 0;
};

// Errors counted by the sink's owner: the bridge calls CountError for every error-like message
// the console sends (after its levels were applied); the front end reads ErrorCount to leave
// out work that only a correct unit needs.
void CountError();
std::uint32_t ErrorCount();

// ---------------------------------------------------------------------------------------------
// Registries
// ---------------------------------------------------------------------------------------------

// Token classes of attribute keywords.
enum class AttributeClass : std::uint16_t { TypeAttribute = 105, MemoryAttribute = 106, ObjectAttribute = 107 };

// One attribute keyword with its meaning on data and on functions: the registry index
// (the memory number for memory keywords), -1 where the keyword does not apply. A keyword
// registered for data and again for functions (such as "__root") is one keyword with both
// meanings. `disabledMessage` is issued when the keyword is used with the extended language
// off, with string 2 = ". " + hint when a hint was given.
struct AttributeKeyword {
    std::string name;
    AttributeClass tokenClass = AttributeClass::TypeAttribute;
    std::int16_t dataNumber = -1;
    std::int16_t functionNumber = -1;
    bool notInBaseLanguage = false;
    std::uint32_t disabledMessage = 0;
    std::string hint;
};
// Enters a keyword into the front end's keyword table, or adds the other meaning to a keyword
// of the same class; answers false when the name already has another class or the meaning.
bool RegisterKeyword(const AttributeKeyword& keyword);
const AttributeKeyword* FindKeyword(std::string_view name);
// The name of the memory keyword of memory number `memory` (the first name registered for it),
// as type texts and messages show the memory; empty when no keyword names it.
std::string MemoryKeywordName(std::uint8_t memory);

// Pragma kinds: numbers and names as the system registers them.
enum class PragmaKind : std::uint8_t {
    None = 0, PrintfArgs = 1, ScanfArgs = 2, Argsused = 3, Varargs = 4, Notreached = 5,
    Instantiate = 6, DoNotInstantiate = 7, CanInstantiate = 8, Pack = 9, Once = 10, Hdrstop = 11,
    NoPch = 12, DefineTypeInfo = 13, Stdc = 14, Function = 15, TypeAttribute = 16,
    ObjectAttribute = 17, Memory = 18, Language = 19, Warnings = 20, DiagSuppress = 21,
    DiagRemark = 22, DiagWarning = 23, DiagError = 24, DiagDefault = 25, Bitfields = 26,
    Codeseg = 27, Baseaddr = 28, Alignment = 29, Optimize = 30, Location = 31, Dataseg = 32,
    Constseg = 33, Segment = 34, Vector = 35, Required = 36, Message = 37, Inline = 38,
    DataAlignment = 39, SystemInclude = 40, ImportantTypedef = 41, Rtmodel = 42,
    ProbixSupport = 43, ModuleName = 44, PublicEqu = 45, IncludeAlias = 46, Target0 = 47,
    Target9 = 56,
};

// How a pragma kind is handled.
enum class PragmaCategory : std::uint8_t {
    Reserved,            // in the table, never registered
    FrontEnd,            // the front end's own handling in declarations
    FrontEndPreprocessor,// the preprocessor acts on it at once (once, system_include, ...)
    Preprocessing,       // the adaptor's handler runs when the directive is read
    Handled,             // the adaptor's handler runs where the pragma stands in the parse
    NextDeclaration,     // recorded and applied to the next declaration by the hooks
    NextFunction,        // recorded and attached to the next function
    Message,             // like Handled, not kept in the unit's pragma list
};

// A token as pragma handlers see it.
enum class TokenKind : std::uint8_t {
    EndOfLine, Identifier, Number, CharConstant, WideCharConstant, String, WideString,
    Punctuator, Other,
};
struct Token {
    TokenKind kind = TokenKind::EndOfLine;
    std::string_view spelling;
    Position position;
};

// Reads the tokens of one #pragma after its name; past the end it answers EndOfLine.
class PragmaTokenReader {
public:
    virtual ~PragmaTokenReader() = default;
    virtual Token Next() = 0;
    virtual Token Peek() = 0;
};

struct PragmaRegistration {
    std::uint8_t number = 0;
    std::string name;
    PragmaCategory category = PragmaCategory::Reserved;
    std::function<void(PragmaTokenReader&, Position)> handler;  // Preprocessing, Handled, Message
};
// Answers false when the table is full (the object pragmas of a target are refused then).
// The pragmas the preprocessor handles itself (once, hdrstop, no_pch, system_include,
// include_alias; entered by InitializeOnce) keep their category when registered again.
bool RegisterPragma(PragmaRegistration registration);
const PragmaRegistration* FindPragma(std::string_view name);

// A pragma kept for the parser (categories FrontEnd, Handled, NextDeclaration, NextFunction,
// Message and pragmas of no registered kind), with its tokens unexpanded.
struct PragmaRecord {
    std::uint8_t kind = 0;   // 0 for an unregistered name
    std::string text;        // the pragma's tokens, its name first, blanks where written
    Position position;
};

// ---------------------------------------------------------------------------------------------
// Configuration
// ---------------------------------------------------------------------------------------------

// Preprocessor output requested by --preprocess.
struct PreprocessOutput {
    std::string fileName;       // "-" for standard output
    bool keepComments = false;  // flag c
    bool preprocessOnly = false;// flag n
    bool lineDirectives = false;// flag l
    // Two further output forms that no option selects; the plain form is written.
    bool outputForm1 = false;
    bool outputForm2 = false;
};

// Integer kinds and float kinds as the type records number them.
enum class IntegerKind : std::uint8_t {
    Char = 0, SignedChar, UnsignedChar, Short, UnsignedShort, Int, UnsignedInt, Long,
    UnsignedLong, LongLong, UnsignedLongLong,
};
enum class FloatKind : std::uint8_t { Float = 0, Double = 1, LongDouble = 2 };

struct TypeLayout {
    std::uint64_t size = 0;
    std::uint8_t alignment = 0;
};

// The configuration variables the adaptor sets before the primary file is opened. Reset to
// these defaults by ResetConfiguration.
struct Configuration {
    std::string sourceFile;
    std::vector<std::string> defines;     // "NAME", "NAME=value" (the adaptor turned '#' into '=')
    std::vector<std::string> undefines;
    std::vector<std::string> includeDirectories;
    std::string preIncludeFile;           // --preinclude
    bool cplusplus = false;               // the target refuses C++; kept for the mode switch
    bool extendedLanguage = false;        // -e (also accepts "//" comments)
    bool strictAnsi = false;
    bool migrationExtensions = false;     // also accepts "//" comments
    bool requirePrototypes = false;
    bool restrictKeyword = false;
    bool minimalEnums = true;
    bool plainCharSigned = false;
    std::uint8_t charBits = 8;
    bool multibytes = false;
    std::string locale;
    bool headerContext = false;
    bool littleEndian = false;
    std::uint16_t minStructAlignment = 1;
    bool packPragma = false;
    std::uint8_t packMinimum = 1, packMaximum = 16;
    std::uint8_t vtableMemory = 255;
    bool rawListing = false;               // call the raw-listing hook for every line
    bool hasPreprocessOutput = false;
    PreprocessOutput preprocessOutput;
    TypeLayout integers[11];               // by IntegerKind
    bool longLongAvailable = false;
    TypeLayout floats[3];                  // by FloatKind
    IntegerKind wcharKind = IntegerKind::UnsignedShort;
    IntegerKind boolKind = IntegerKind::UnsignedChar;
    IntegerKind ptrdiffKind = IntegerKind::Int;
    IntegerKind sizeKind = IntegerKind::UnsignedInt;
    std::int64_t ptrdiffMin = 0, ptrdiffMax = 0;
    std::uint64_t sizeMax = 0;
    std::uint8_t jmpBufElementKind = 0;    // an IntegerKind, or 0x80 | FloatKind
    std::uint32_t jmpBufElementCount = 0;
    TypeLayout dataPointer, memberDataPointer, memberFunctionPointer;
    IntegerKind pointerIndexKind = IntegerKind::Int;
    std::uint32_t includeDepthLimit = 200;
    std::uint32_t macroNestingLimit = 256;
};
Configuration& Config();
void ResetConfiguration();
// Language switch of the unit: 0 C, 1 Embedded C++, 2 extended Embedded C++, 3 C++.
void SetLanguageMode(int mode);
// The dialect switches are plain configuration variables (extendedLanguage, strictAnsi,
// migrationExtensions): the preprocessor reads them line by line, so a pragma handler that
// changes them acts from the next line on. Whether only the file scope is open (the switch to
// C requires it); provided by the parser.
bool OnlyFileScopeOpen();

// Predefined macros entered by the set-up before the first line is read.
void DefinePredefinedMacro(std::string_view name, std::string_view value);
// A function-like macro: parameter names and the body as pieces: text, or a reference to
// a parameter (its index counted from 0).
struct MacroBodyPiece {
    std::string text;
    int parameter = -1;
};
void DefinePredefinedFunctionMacro(std::string_view name, const std::vector<std::string>& parameters,
                                   const std::vector<MacroBodyPiece>& body);

// ---------------------------------------------------------------------------------------------
// Hook table: what the front end calls back while it reads and parses a unit
// ---------------------------------------------------------------------------------------------

struct TypeRecord;
struct Entity;
struct Routine;
struct Variable;
struct Constant;
struct Expression;

// What one declaration brings to the declaration hooks besides its type. The parser fills it
// from the declaration's own words; the hooks merge in what the pragmas before it said and the
// parser copies the result into the variable or routine record.
struct DeclarationRecord {
    Position position;
    std::uint64_t qualifiers = 0;             // the qualifier keywords written in the declaration
    std::uint32_t objectAttributes[4] = {};   // the object attribute keywords written in it
    // The attribute keywords among the specifiers that qualify the declared entity: type
    // attributes, code memories and object attributes (the hooks give them their data or
    // function meaning).
    std::vector<const AttributeKeyword*> keywords;
    bool blockScope = false;
    bool automatic = false;                   // a block-scope object without static storage
    bool hasInitializer = false;
    bool externOnly = false;                  // declared extern without an initializer
    // Placement: "@ address" or "@ \"segment\"" written in the declaration, then a location pragma.
    bool located = false;
    std::uint32_t address = 0;
    const char* locationString = nullptr;
    std::uint32_t alignment = 0;              // data_alignment; 0 when none
    std::vector<std::uint64_t> vectors;       // interrupt vector numbers of a function
    bool vectorsGiven = false;
    std::vector<std::string> required;        // names the declaration keeps in the output
    std::uint8_t inlineRequest = 0;           // 1 inline, 2 forced inline
    std::vector<const PragmaRecord*> pragmas; // optimize pragmas attached to a function
};

// A floating constant as the front end keeps it: word 0 the target value type (an
// SsAbstractType handle), word 1 the status flags, words 2 to 8 the target value's payload.
// Only the floating-point operations of the hook table read or write it.
struct InternalFloat {
    std::uintptr_t type = 0;
    std::uint32_t status = 0;
    std::uint32_t payload[7] = {};
};

// The target floating-point arithmetic the adaptor supplies; `error` is 1 when the result's
// status holds more than Inexact, `inexact` 1 when Inexact is set.
struct FloatOperations {
    void (*fromText)(FloatKind, const char* text, InternalFloat& out, int& error, int& inexact) = nullptr;
    void (*fromSigned)(FloatKind, std::uint32_t low, std::uint32_t high, InternalFloat& out, int& error) = nullptr;
    void (*fromUnsigned)(FloatKind, std::uint32_t low, std::uint32_t high, InternalFloat& out, int& error) = nullptr;
    void (*toSigned)(FloatKind, const InternalFloat&, std::uint32_t& low, std::uint32_t& high, int& error,
                     int& inexact) = nullptr;
    void (*toUnsigned)(FloatKind, const InternalFloat&, std::uint32_t& low, std::uint32_t& high, int& error,
                       int& inexact) = nullptr;
    void (*convert)(const InternalFloat& in, FloatKind from, InternalFloat& out, FloatKind to, int& error,
                    int& inexact) = nullptr;
    void (*add)(FloatKind, const InternalFloat& a, const InternalFloat& b, InternalFloat& out, int& error,
                int& inexact) = nullptr;
    void (*subtract)(FloatKind, const InternalFloat& a, const InternalFloat& b, InternalFloat& out, int& error,
                     int& inexact) = nullptr;
    void (*multiply)(FloatKind, const InternalFloat& a, const InternalFloat& b, InternalFloat& out, int& error,
                     int& inexact) = nullptr;
    void (*divide)(FloatKind, const InternalFloat& a, const InternalFloat& b, InternalFloat& out, int& error,
                   int& inexact) = nullptr;
    void (*negate)(FloatKind, const InternalFloat& a, InternalFloat& out, int& error) = nullptr;
    bool (*isZero)(FloatKind, const InternalFloat& a) = nullptr;
    int (*compare)(FloatKind, const InternalFloat& a, const InternalFloat& b, int& unordered) = nullptr;
    std::uint32_t (*hash)(const InternalFloat& a) = nullptr;
    const char* (*toText)(FloatKind, const InternalFloat& a) = nullptr;
};

struct HookTable {
    // Diagnostics bridge; required.
    DiagnosticSink* diagnostics = nullptr;
    // Where source files are read and the preprocessing output is written; null: the disk.
    FileSystem* files = nullptr;
    // Start of the front end (after its target initialisation): the set-up's second phase.
    std::function<void()> initialize;
    // Built-in pre-include text: next character, -1 at its end (then endOfPreInclude runs).
    std::function<int()> readPreIncludeChar;
    std::function<void()> endOfPreInclude;
    // Raw listing and include depth (characters '1' entering and '2' leaving an include).
    std::function<void(bool)> rawListingLine;
    std::function<void(char)> includeDepthTracker;
    // Text of the message pragma, for the console.
    std::function<void(const char*)> messagePragmaText;
    // Type and declaration hooks of the adaptor.
    std::function<bool(const TypeRecord*, const TypeRecord*)> pointerMemoryCompatible;
    std::function<const TypeRecord*(const TypeRecord*, std::uint64_t qualifiers)> applyQualifiers;
    std::function<const TypeRecord*(const TypeRecord*, bool report)> pointerTo;
    std::function<std::int64_t(const TypeRecord*)> largestObjectOfMemory;
    std::function<int(const TypeRecord*)> pointerParst;
    std::function<const TypeRecord*(const TypeRecord*, DeclarationRecord*, int kind)> dataObjectTypeProcessing;
    std::function<const TypeRecord*(const TypeRecord*, DeclarationRecord*)> functionObjectTypeProcessing;
    std::function<void(const Entity*)> declarationCheck;
    std::function<bool(const Constant*, bool)> dynamicInitializationCheck;
    std::function<std::uint8_t(const Routine*)> memoryForTemporaries;
    // The memory of the unnamed objects: string literals and the initial values of local
    // arrays and structures (kNoMemory: none).
    std::function<std::uint8_t()> memoryForLiterals;
    // The memory of a segment a segment operator names: the one its segment pragma gave, else
    // the default memory of static data; kNoMemory (after the adaptor's error) for a segment no
    // pragma declared. Without the hook a segment has no memory.
    std::function<std::uint8_t(const char* name, Position where)> segmentMemory;
    std::function<const TypeRecord*(const TypeRecord*)> typeOfTemporary;
    std::function<bool(std::uint8_t memory)> memoryPlacementCheck;
    std::function<bool(const TypeRecord*, const TypeRecord*)> pointerConversionCheck;
    std::function<bool(const Expression*, const TypeRecord*)> castCheck;
    std::function<const TypeRecord*(const TypeRecord*)> promotedPointerType;
    std::function<void(const TypeRecord*, std::string&)> typeToText;
    std::function<bool(const Routine*, const Routine*)> samePairList;
    std::function<std::string(const TypeRecord*)> className;
    // A pragma that applies to the next declaration or function (categories NextDeclaration and
    // NextFunction), handed over where it stands in the parse, before the declaration that
    // follows it; the reader gives its tokens after the name.
    std::function<void(const PragmaRecord&, PragmaTokenReader&)> pendingPragma;
    // Whether a class is a fixed-point class (asked only while fixed-point classes are on).
    std::function<bool(const TypeRecord*)> isFixedPointClass;
    // Back end: runs the IL translation after the unit was parsed and lowered.
    std::function<void()> backEnd;
    FloatOperations floats;
};
void InstallHooks(const HookTable& hooks);

// ---------------------------------------------------------------------------------------------
// IL records (after lowering); read by the IL translation
// ---------------------------------------------------------------------------------------------

// Qualifier set bits of type references.
inline constexpr std::uint64_t kQualConst = 0x01, kQualVolatile = 0x02, kQualRestrict = 0x04,
                               kQualMemory = 0x08, kQualTypeAttributes = 0x10;
inline constexpr unsigned kQualMemoryShift = 8;        // bits 8-15, 255 = none
inline constexpr unsigned kQualAttributeShift = 32;    // bits 32-63

enum class TypeKind : std::uint8_t {
    Error = 0, Void = 1, Integer = 2, Float = 3, Pointer = 6, Routine = 7, Array = 8,
    Class = 9, Struct = 10, Union = 11, TypeRef = 12, PtrToMember = 13, Other14 = 14, Other15 = 15,
};

struct Parameter {
    const TypeRecord* type = nullptr;
    std::uint8_t flags = 0;   // bit 1: declared as an array
    Parameter* next = nullptr;
};
// Supplement of a routine type.
struct RoutineSupplement {
    Parameter* parameters = nullptr;
    std::uint8_t flags = 0;   // bit 0 variable arguments, bit 1 prototyped
    std::uint8_t flags2 = 0;
    const TypeRecord* memberOf = nullptr;
};
struct FieldRecord {
    const char* name = nullptr;
    const TypeRecord* type = nullptr;
    std::uint64_t offset = 0;
    std::uint32_t byteOffset = 0;      // storage unit of a bit-field
    std::uint8_t bitOffset = 0;
    std::uint8_t bitWidth = 0;
    std::uint8_t flags = 0;            // bit 0 bit-field, bit 4 compiler-made, bit 5 base subobject
    std::uint8_t access = 0;
    FieldRecord* next = nullptr;
};
struct TypeRecord {
    std::uint64_t size = 0;
    void* wrapper = nullptr;           // the adaptor's handle for this record
    // TypeRef, Pointer, Routine (return), Array (element)
    const TypeRecord* referenced = nullptr;
    std::uint64_t qualifiers = 0;      // TypeRef
    const Entity* typedefName = nullptr; // TypeRef naming a typedef
    RoutineSupplement* routine = nullptr;
    std::uint64_t elementCount = 0;
    // Class, Struct, Union, enum
    const Constant* enumerators = nullptr;
    FieldRecord* fields = nullptr;
    const char* tag = nullptr;
    const char* generatedTag = nullptr;
    TypeKind kind = TypeKind::Error;
    std::uint8_t alignment = 0;
    std::uint8_t recordFlags = 0;
    // Integer
    IntegerKind integerKind = IntegerKind::Int;
    std::uint8_t integerFlags = 0;     // 0x02 enumeration, 0x04 wchar_t, 0x08 one-bit bool
    // Float
    FloatKind floatKind = FloatKind::Double;
    std::uint8_t pointerFlags = 0;
    bool variableLength = false;
    std::uint8_t classFlags = 0;       // bit 1: use the generated tag
    std::uint8_t packing = 0;
};

// Storage classes of variables and routines.
enum class StorageClass : std::uint8_t { Extern = 0, Static = 1, Automatic = 2, None = 3, Register = 5 };
// Initialisation kinds of variables. A file-scope definition that no declaration of the unit
// initializes (a tentative definition, with or without `static`) has kind Implicit, set when
// the unit ends; declarations that are not definitions and block-scope objects without an
// initializer keep None.
enum class InitKind : std::uint8_t {
    None = 0, ConstantInit = 1, Dynamic = 2, Implicit = 3, LocalStaticDeferred = 4,
};

// The records below are made by the hundred thousand: their members are ordered by size so
// that no padding lies between them.
struct Entity {
    const char* name = nullptr;
    const char* externalName = nullptr;
    const Range* range = nullptr;
    std::vector<const PragmaRecord*> pragmas;
    std::vector<const Entity*> entityList;   // front-end symbols kept with the declaration
    const struct SymbolEntry* entry = nullptr;  // the entity's symbol-table entry; null when none
    Position position;
    std::uint32_t attributeWord = 0;
    std::uint32_t attributes[4] = {};        // 128-bit object attribute set
    bool noLinkName = false;
    bool blockLocal = false;
    bool generatedName = false;
    bool hasPragmas = false;
    std::uint8_t linkage = 0;                    // kLinkage* bits (mask kLinkageMask)
};
struct Variable : Entity {
    StorageClass storage = StorageClass::Extern;
    bool located = false;
    std::uint8_t flagsA = 0;   // bit 0 compiler-made, bit 1 address taken, bit 2 lowering temporary
    std::uint8_t flagsB = 0;   // bit 3 implicit this, bit 5 anonymous union object
    std::uint8_t correspondenceFlags = 0;
    std::uint8_t parameterFlags = 0;  // bit value 8: listed as a plain variable of the block
    bool readOnlyOverride = false;
    InitKind initKind = InitKind::None;
    std::uint32_t alignment = 0;
    std::uint32_t address = 0;
    const TypeRecord* type = nullptr;
    const char* locationString = nullptr;
    const Constant* initializer = nullptr;
    const struct Expression* dynamicInitializer = nullptr;
    Variable* next = nullptr;
    // The names a `required` pragma made the variable keep in the output.
    std::vector<const char*> required;
};
struct Routine : Entity {
    const TypeRecord* type = nullptr;
    StorageClass storage = StorageClass::Extern;
    std::uint8_t storageKindByte = 0;
    std::uint8_t flags = 0;          // bit value 2: no code; 0x10 tested with storage kind 3
    bool located = false;
    std::uint32_t address = 0;
    const char* locationString = nullptr;
    std::vector<std::uint64_t> vectors;
    std::uint8_t forcedInline = 0;
    std::uint8_t specialKind = 0;    // 1 constructor, 2 destructor, 3 conversion, 4 operator
    std::uint16_t virtualIndex = 0;
    std::uint32_t bodyRegion = 0;    // 0: no body
    bool defined = false;
    bool vectorized = false;         // carries interrupt vector numbers (vectors)
    bool addressTaken = false;
    bool compilerGenerated = false;
    bool isInline = false;
    bool oldStyleDefinition = false; // defined with a K&R parameter list
    Routine* next = nullptr;
    // The memory attribute of the temporaries of the routine's body (kNoMemory: none).
    std::uint8_t temporaryMemory = 255;
    // The names a `required` pragma made the routine keep in the output.
    std::vector<const char*> required;
};
struct Label : Entity {
    Label* next = nullptr;
};

// Constant kinds.
enum class ConstantKind : std::uint8_t {
    Integer = 1, String = 2, Float = 3, Address = 6, Kind7 = 7, Kind8 = 8, Aggregate = 9,
    Repetition = 10, Kind11 = 11, Kind12 = 12,
};
enum class AddressBase : std::uint8_t { Routine = 0, Variable = 1, Constant = 2, Self = 4 };
struct Constant : Entity {
    ConstantKind kind = ConstantKind::Integer;
    std::uint8_t subKind = 0;
    std::uint8_t flags = 0;           // bit value 1: pointer-typed integer or fixed-point float
    AddressBase addressBase = AddressBase::Variable;
    const TypeRecord* type = nullptr;
    std::string integerText;          // Integer: decimal text
    // Float: the target value type (an SsAbstractType handle, as InternalFloat::type; word 0 of
    // floatValue holds only its low half on a 64-bit host). 0 when the value is not known.
    std::uintptr_t floatType = 0;
    std::uint64_t stringLength = 0;
    const char* stringChars = nullptr;
    const Entity* addressEntity = nullptr;
    std::int64_t addressOffset = 0;
    std::vector<const Constant*> elements;   // Aggregate
    std::uint64_t repeatCount = 0;           // Repetition
    const Constant* operand = nullptr;       // Kind11 cast chains
    const struct SegmentOperand* segment = nullptr;  // Address constants of sub-kind 4
    Constant* next = nullptr;
    std::uint32_t floatValue[9] = {}; // Float: the target value storage
    std::uint32_t alignment = 0;             // explicit object alignment; 0 when none
};

// Lowered statements.
enum class StatementKind : std::uint8_t {
    Expression = 0, If = 1, While = 2, Goto = 3, Label = 4, Return = 5, Block = 6, DoWhile = 7,
    For = 8, Switch = 9, DynamicInit = 10, InlineAsm = 11,
};
struct Scope;
struct SwitchCase {
    std::vector<const Constant*> values;   // empty: the default entry
    const struct Statement* statements = nullptr;
};
struct Statement {
    StatementKind kind = StatementKind::Expression;
    std::uint8_t flags = 0;    // 0x10: no source position
    std::uint8_t initKind = 0; // DynamicInit
    Position start, end;
    const Statement* next = nullptr;
    const Expression* expression = nullptr;
    const Statement* first = nullptr;     // then, body, block statements, for-init
    const Statement* second = nullptr;    // else
    const Label* label = nullptr;
    const Scope* scope = nullptr;         // Block
    const Expression* step = nullptr;     // For
    // For: the ranges of the condition and of the step, two consecutive records; null for the
    // other kinds (most statements, so the pair is not kept in each).
    Range* forRanges = nullptr;
    std::vector<SwitchCase> cases;        // Switch
    const Variable* initVariable = nullptr;  // DynamicInit
    const Constant* initConstant = nullptr;
    const Constant* asmText = nullptr;    // InlineAsm
};

// Expression node kinds and operator kinds (0 to 119; the adaptor's tables map them).
enum class ExpressionKind : std::uint8_t {
    None = 0, Operation = 1, Constant = 2, Variable = 3, VariableAddress = 4, RoutineAddress = 15,
};
enum class Operator : std::uint8_t {
    Indirect = 0, Negate = 1, NegateFloat = 2, Not = 4, Cast = 5, Complement = 13,
    // Three groups of four (14-17, 18-21, 22-25), each: postfix increment, postfix decrement,
    // prefix increment, prefix decrement, as the adaptor's table maps them to the builder.
    PostIncrement = 14, PostDecrement = 15, PreIncrement = 16, PreDecrement = 17,
    Add = 28, Subtract = 29, Multiply = 30, Divide = 31, Equal = 32, NotEqual = 33,
    Greater = 34, Less = 35, GreaterEqual = 36, LessEqual = 37, Assign = 38,
    Remainder = 66, FieldAddress = 97, Field = 98, BitFieldPointer = 99, BitField = 100,
    BitFieldPointerConverted = 101, ShiftLeft = 106, ShiftRight = 107, And = 108, Or = 109,
    Xor = 110, Comma = 111, LogicalAnd = 115, LogicalOr = 116, Conditional = 117, Call = 118,
    VirtualCall = 119,
};
struct Expression {
    const TypeRecord* type = nullptr;
    const Range* range = nullptr;
    const Expression* next = nullptr;        // operand chains
    const Expression* operands = nullptr;
    const Routine* calledRoutine = nullptr;
    const Constant* constant = nullptr;
    const Variable* variable = nullptr;
    const Routine* routine = nullptr;
    const FieldRecord* field = nullptr;
    Position position;
    ExpressionKind kind = ExpressionKind::None;
    std::uint8_t flags = 0;
    std::uint8_t op = 0;                      // Operation: an Operator number
    std::uint8_t opFlags = 0;                 // 0x20 on calls
};

enum class ScopeKind : std::uint8_t { File = 0, Block = 1, Function = 13 };
struct Scope {
    ScopeKind kind = ScopeKind::File;
    const Routine* routine = nullptr;
    const Variable* parameters = nullptr;
    const Variable* variables = nullptr;       // with storage of their own
    const Variable* localVariables = nullptr;  // declared by position inside a block
    const Constant* constants = nullptr;
    std::vector<const TypeRecord*> types;
    const Label* labels = nullptr;
    const Routine* routines = nullptr;
    const Statement* body = nullptr;
    Position position;
};

// Macro records of the unit, in definition order. The text is "#define NAME BODY" or
// "#define NAME(a,b) BODY" or "#undef NAME".
struct MacroRecord {
    std::string text;
    Position position;
    bool used = false;        // the macro was invoked (undefinitions: the macro they removed was)
    bool undefinition = false;
};

struct TranslationUnit {
    const Scope* fileScope = nullptr;
    std::vector<const Scope*> regionScopes;   // by body-region number
    std::vector<const MacroRecord*> macros;
    std::vector<PragmaRecord> pragmas;
    int languageMode = 0;
};

// The basic types the set-up's second phase asks for, and the two type constructors it uses;
// provided by the parser with its type table.
const TypeRecord* VoidType();
const TypeRecord* IntegerType(IntegerKind kind);
const TypeRecord* FloatType(FloatKind kind);
const TypeRecord* BoolType();
const TypeRecord* WcharType();
const TypeRecord* PlainCharType();
const TypeRecord* RoutineTypeReturning(const TypeRecord* result);
const TypeRecord* PointerType(const TypeRecord* pointee);
// A pointer of a size of its own (a pointer into a memory whose pointers are not the default's).
const TypeRecord* PointerType(const TypeRecord* pointee, std::uint64_t size, std::uint8_t alignment);

// ---------------------------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------------------------

// Once per process, before anything else.
void InitializeOnce();
// Per compilation, after the configuration was set: opens the primary source file (reported
// through the hooks when it cannot be opened) and enters the predefined macros.
void StartCompilation();
// Preprocessing only: writes the preprocessed unit to the configured output (or the given
// stream) and answers whether it finished without a catastrophe.
bool PreprocessToOutput();
// Parses and lowers the unit, then runs the back-end hook. Provided by the parser.
void TranslateUnit();
const TranslationUnit& Unit();
// Wrap-up after the translation: closes side outputs.
void WrapUp();
// Releases the memory of IL region `region` (the adaptor calls it from the highest down to 0
// after the IL translation): the unit's records, macro records and pragma list. Source
// positions stay valid until ReleaseSourceFiles, at the very end of the compilation.
std::uint32_t HighestRegion();
void ReleaseRegion(std::uint32_t region);
// Hands the memory of the expression and statement records of the body regions below `regions`
// on to `take`, which owns it from then on: the adaptor calls it as it goes through the bodies,
// once it reads the expressions and statements of those regions no more (region 0, the file
// scope's, included; a scope's body statement is gone with them). What holds records of a
// higher region is kept, so memory may be handed on later than asked.
void ReleaseBodyRecords(std::uint32_t regions, void (*take)(void* memory, std::size_t size));
void ReleaseSourceFiles();


// ---------------------------------------------------------------------------------------------
// Symbol-table entries and entity operations (read by the adaptor's symbols)
// ---------------------------------------------------------------------------------------------

// Linkage bits of an entity (mask 0x30).
inline constexpr std::uint8_t kLinkageMask = 0x30, kLinkageInternal = 0x10, kLinkageCppExternal = 0x20,
                              kLinkageCExternal = 0x30;
// Linkage bits of a routine type's supplement (flags2, mask 6); 4 is C++ linkage.
inline constexpr std::uint8_t kRoutineLinkageMask = 0x06, kRoutineLinkageCpp = 0x04;

// Kinds of symbol-table entries.
enum class SymbolKind : std::uint8_t {
    Other = 0, Constant, Type, Variable, StaticMember, Routine, MemberFunction, Label,
    VariableThrough,   // a variable declared through another entry (`refersTo`)
    RoutineThrough,    // a routine declared through another entry
    Redirection,       // stands for the entry `refersTo`
    Tag, Keyword, Macro,
};

// One entry of the front end's symbol table: a declared name and the IL record behind it.
struct SymbolEntry {
    SymbolKind kind = SymbolKind::Other;
    const char* name = nullptr;
    const Entity* record = nullptr;       // the IL record of the entry; null when none
    const TypeRecord* type = nullptr;     // Type and Tag entries
    const SymbolEntry* refersTo = nullptr;
    std::uint8_t linkage = 0;             // kLinkage* bits
    bool definition = false;              // the declaration of this entry defines it
    bool keep = false;                    // must be kept although unreferenced
    const Entity* enclosingScope = nullptr;  // the namespace record; null at file scope
};

// The operand of a segment-operator constant (`__segment_begin`, `__segment_end`,
// `__segment_size`): the segment's name and the operator (0, 1, 2 in that order), and the
// segment's type: void in the segment's memory (the type the start and end addresses point to).
struct SegmentOperand {
    const char* name = nullptr;
    std::uint8_t op = 0;
    const TypeRecord* type = nullptr;
};
inline constexpr std::uint8_t kSegmentOperatorSubKind = 4;

// The name of an entity for messages and listings: its name, "<unnamed>" when the name was
// generated or is missing.
std::string EntityDisplayName(const Entity& entity);
// A constant as the front end prints it in texts (integers in decimal, strings quoted with C
// escapes, addresses as "&name" with an offset).
std::string ConstantText(const Constant& constant);
// The text of a segment operator: 0 "__segment_begin", 1 "__segment_end", 2 "__segment_size";
// another kind is an internal check and gives "".
const char* SegmentOperatorString(int kind);
// How an operator of the expression records is written, with its precedence (a larger number
// binds less tightly); false (after an internal check) for an operator without a text.
enum class OperatorForm : std::uint8_t { Prefix, Cast, Binary, Conditional };
bool ExprOperatorName(std::uint8_t op, const char*& text, OperatorForm& form, int& precedence);
// Appends the text of a constant expression built from those operators, parenthesized where
// the context `precedence` binds more tightly than the operator.
void FormExpression(const Expression& expression, int precedence, std::string& text);
// Skips the type references without a name (those made for qualifiers): the first typedef
// name or the type itself; a broken chain is an internal check and gives the error type.
const TypeRecord* MaybeStripTypeRefs(const TypeRecord* type);
// Copies a text into memory that lives until the end of the process.
const char* KeepText(std::string_view text);
// The routine the parser recorded as the program's `main`; null until recorded.
void RecordMainRoutine(const Routine* routine);
const Routine* MainRoutine();
// The pragma attached to `entity` that follows `current` (the first one when `current` is
// null); null at the end. `parentClass` selects the pragmas of a class template instance and
// is null in C.
const PragmaRecord* FindAssociatedPragma(const Entity& entity, const PragmaRecord* current,
                                         const TypeRecord* parentClass = nullptr);

// ---------------------------------------------------------------------------------------------
// Type operations (FeTypes.cpp): what the adaptor's type model asks of the front end's types
// ---------------------------------------------------------------------------------------------

// Flag bits of the type and member records.
inline constexpr std::uint8_t kIntegerEnum = 0x02, kIntegerWchar = 0x04, kIntegerBool = 0x08;
inline constexpr std::uint8_t kRoutineVarArgs = 0x01, kRoutinePrototyped = 0x02;
inline constexpr std::uint8_t kClassGeneratedTag = 0x02;
// Set by the parser on the classes the fixed-point header declares (with fixed-point classes on).
inline constexpr std::uint8_t kClassFixedPoint = 0x04;
// Record flag of a typedef's type reference that `#pragma important_typedef` marked: the scope's
// type list keeps it although nothing refers to it. The other typedefs leave the lists at the
// end of their scope unless a declaration used their name, so only the typedefs a program uses
// reach the debug information.
inline constexpr std::uint8_t kTypeKept = 0x01;
inline constexpr std::uint8_t kFieldBitField = 0x01, kFieldMember = 0x08, kFieldGenerated = 0x10,
                              kFieldBaseClass = 0x20;
inline constexpr std::uint64_t kQualLowBits = 0x1f;
inline constexpr std::uint8_t kNoMemory = 255;

// The front end's error type.
const TypeRecord* ErrorType();
// The type behind every type reference. A broken chain is the internal check
// "f_skip_typerefs: NULL referenced type" and gives the error type.
const TypeRecord* SkipTypeRefs(const TypeRecord* type);
// Skips the references that carry no qualifiers (typedef names).
const TypeRecord* SkipTypedefRefs(const TypeRecord* type);
// The qualifier set gathered over the chain of type references and, unless told otherwise,
// over the element types of arrays. Normalised: memory byte 255 without kQualMemory, no
// attribute word without kQualTypeAttributes; 0 low bits and memory 255 when unqualified.
std::uint64_t QualifiersOf(const TypeRecord* type, bool throughArrays = true);
// Brings a qualifier set to the normal form above.
std::uint64_t NormalizeQualifiers(std::uint64_t qualifiers);
// `type` with `qualifiers` added (an array gets them on its elements); the memory of the set,
// when it has one, replaces the type's. The same request gives the same record. A struct,
// union or class object larger than the largest object of its new memory (the hook
// largestObjectOfMemory) is reported (ObjectTooLargeForMemory) and still qualified.
const TypeRecord* MakeQualifiedType(const TypeRecord* type, std::uint64_t qualifiers);
// The type without qualifiers: qualified references are skipped, typedef names without
// qualifiers kept; an array is rebuilt on its unqualified element type.
const TypeRecord* UnqualifiedType(const TypeRecord* type);
const TypeRecord* ArrayType(const TypeRecord* element, std::uint64_t count);
// Whether the front end considers two types the same type.
bool IdenticalTypes(const TypeRecord* a, const TypeRecord* b);
// Whether a type is an integer (including enumerations, bool and wchar_t).
bool IsIntegralType(const TypeRecord* type);
// Whether integer kind `kind` is signed (plain char by the configuration).
bool IntegerKindIsSigned(IntegerKind kind);
// The integral promotion of a type; other types are returned as they are.
const TypeRecord* PromotedType(const TypeRecord* type);
// The text of a type around a declarator: "int (*" and ")[3]" for a pointer to an array.
struct TypeText {
    std::string before;
    std::string after;
};
TypeText TypeToText(const TypeRecord* type);
// The tag of a class, union or enumeration (its generated tag when kClassGeneratedTag is set);
// empty when it has none.
std::string ClassName(const TypeRecord* type);

}  // namespace fe
