// The parser's tokens, diagnostics, scopes and the unit's top level.

#include "core/compiler_core/src/parser/frontend/FeParser.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "core/compiler_core/src/parser/frontend/FeFrontEndState.h"
#include "core/compiler_core/src/parser/frontend/FePreprocessor.h"

namespace fe {

namespace {

struct KeywordName {
    const char* name;
    Keyword keyword;
};
// Two spellings may share a keyword, as "asm" and "__asm" do, so code that must tell them apart
// has to look at the token's text.
constexpr KeywordName kKeywords[] = {
    {"auto", Keyword::Auto}, {"break", Keyword::Break}, {"case", Keyword::Case}, {"char", Keyword::Char},
    {"const", Keyword::Const}, {"continue", Keyword::Continue}, {"default", Keyword::Default},
    {"do", Keyword::Do}, {"double", Keyword::Double}, {"else", Keyword::Else}, {"enum", Keyword::Enum},
    {"extern", Keyword::Extern}, {"float", Keyword::Float}, {"for", Keyword::For}, {"goto", Keyword::Goto},
    {"if", Keyword::If}, {"int", Keyword::Int}, {"long", Keyword::Long}, {"register", Keyword::Register},
    {"return", Keyword::Return}, {"short", Keyword::Short}, {"signed", Keyword::Signed},
    {"sizeof", Keyword::Sizeof}, {"static", Keyword::Static}, {"struct", Keyword::Struct},
    {"switch", Keyword::Switch}, {"typedef", Keyword::Typedef}, {"union", Keyword::Union},
    {"unsigned", Keyword::Unsigned}, {"void", Keyword::Void}, {"volatile", Keyword::Volatile},
    {"while", Keyword::While}, {"restrict", Keyword::Restrict}, {"asm", Keyword::Asm}, {"__asm", Keyword::Asm},
    {"__segment_begin", Keyword::SegmentBegin}, {"__segment_end", Keyword::SegmentEnd},
    {"__segment_size", Keyword::SegmentSize},
};

struct PunctName {
    const char* text;
    Punct punct;
};
// PunctOf handles spellings of one to three characters, so a longer entry added here would never
// be found.
constexpr PunctName kPuncts[] = {
    {"(", Punct::LParen}, {")", Punct::RParen}, {"[", Punct::LBracket}, {"]", Punct::RBracket},
    {"{", Punct::LBrace}, {"}", Punct::RBrace}, {".", Punct::Dot}, {"->", Punct::Arrow},
    {"++", Punct::PlusPlus}, {"--", Punct::MinusMinus}, {"&", Punct::Amp}, {"*", Punct::Star},
    {"+", Punct::Plus}, {"-", Punct::Minus}, {"~", Punct::Tilde}, {"!", Punct::Bang}, {"/", Punct::Slash},
    {"%", Punct::Percent}, {"<<", Punct::Shl}, {">>", Punct::Shr}, {"<", Punct::Lt}, {">", Punct::Gt},
    {"<=", Punct::Le}, {">=", Punct::Ge}, {"==", Punct::EqEq}, {"!=", Punct::Ne}, {"^", Punct::Caret},
    {"|", Punct::Pipe}, {"&&", Punct::AndAnd}, {"||", Punct::OrOr}, {"?", Punct::Question},
    {":", Punct::Colon}, {";", Punct::Semicolon}, {"...", Punct::Ellipsis}, {"=", Punct::Assign},
    {"*=", Punct::StarAssign}, {"/=", Punct::SlashAssign}, {"%=", Punct::PercentAssign},
    {"+=", Punct::PlusAssign}, {"-=", Punct::MinusAssign}, {"<<=", Punct::ShlAssign},
    {">>=", Punct::ShrAssign}, {"&=", Punct::AndAssign}, {"^=", Punct::XorAssign}, {"|=", Punct::OrAssign},
    {",", Punct::Comma}, {"#", Punct::Hash}, {"##", Punct::HashHash},
};

// A spelling of at most three characters packed into one number, the first in the low byte.
constexpr std::uint32_t PackedSpelling(std::string_view text) {
    std::uint32_t key = 0;
    // Runs from the last character to the first so that the first ends in the low byte: "->" gives
    // 0x3E2D, from 0x3E for ">" and 0x2D for "-".
    for (std::size_t i = text.size(); i-- > 0;)
        key = key << 8 | static_cast<unsigned char>(text[i]);
    return key;
}

// The punctuator of a token's spelling. Every punctuator token of the unit comes here, so the
// spellings are found through tables made once from kPuncts: one by character for the single
// ones, and the longer ones sorted by their packed spelling.
Punct PunctOf(std::string_view text) {
    struct Tables {
        // The zero fill marks characters that are no punctuator, which requires Punct::None to be
        // the zero value.
        Punct single[256] = {};
        std::vector<std::pair<std::uint32_t, Punct>> longer;
    };
    static const Tables tables = [] {
        Tables t;
        for (const PunctName& p : kPuncts) {
            const std::string_view spelling(p.text);
            if (spelling.size() == 1)
                t.single[static_cast<unsigned char>(spelling[0])] = p.punct;
            else
                t.longer.emplace_back(PackedSpelling(spelling), p.punct);
        }
        // The binary search below needs this order. Pairs compare by packed key first and by
        // punctuator second.
        std::sort(t.longer.begin(), t.longer.end());
        return t;
    }();
    if (text.size() == 1)
        return tables.single[static_cast<unsigned char>(text[0])];
    if (text.size() < 2 || text.size() > 3)
        return Punct::None;
    const std::uint32_t key = PackedSpelling(text);
    // Pairing the key with None finds the entry only because None sorts before every real
    // punctuator; lower_bound would otherwise step past the match.
    const auto it = std::lower_bound(tables.longer.begin(), tables.longer.end(), std::make_pair(key, Punct::None));
    return it != tables.longer.end() && it->first == key ? it->second : Punct::None;
}

bool ExtendedOnly(Keyword keyword) {
    return keyword == Keyword::Asm || keyword == Keyword::SegmentBegin || keyword == Keyword::SegmentEnd ||
           keyword == Keyword::SegmentSize;
}

// A number outside the table counts as an Error, so Report adds it to the error count.
Severity SeverityOf(std::uint32_t number) {
    for (const MessageEntry* e = MessageTableBegin(); e != MessageTableEnd(); ++e) {
        if (e->number == number)
            return e->severity;
    }
    return Severity::Error;
}

}  // namespace

// Builds one arithmetic type per integer kind from the configured sizes, so the configuration must
// be in place before a parser is constructed.
Parser::Parser(Preprocessor& preprocessor, DiagnosticSink& diagnostics, IlStore& il)
    : preprocessor_(preprocessor), diagnostics_(diagnostics), il_(il) {
    const Configuration& config = Config();
    for (int k = 0; k < 11; ++k) {
        const auto kind = static_cast<IntegerKind>(k);
        unsigned bits = static_cast<unsigned>(config.integers[k].size) * 8;
        // An unset or oversized width falls back by kind: 8 bits for kinds 0 to 2, 16 for 3 to 6,
        // and 32 for 7 to 10. A configured size of 4 bytes gives 32 bits and skips this.
        if (bits == 0 || bits > 64)
            bits = k <= 2 ? 8 : k <= 6 ? 16 : 32;
        ssTypes_[k] = std::make_unique<SsIntegralType>(bits, IntegerKindIsSigned(kind));
    }
}

Parser::~Parser() = default;

// ---------------------------------------------------------------------------------------------
// Tokens
// ---------------------------------------------------------------------------------------------

void Parser::Convert(const PpToken& pp, Tok& tok) {
    // The lookahead slots are reused, so everything left from the previous token is cleared first.
    tok = Tok();
    tok.text = pp.Spelling();
    tok.position = pp.position;
    switch (pp.kind) {
    case kPpIdentifier: {
        tok.cls = TokClass::Identifier;
        tok.ident = pp.ident;
        // Growing must come before the reference below is taken, since a resize may move the
        // elements. The 64 spare places avoid a resize for each new identifier.
        if (pp.ident >= keywordOf_.size())
            keywordOf_.resize(pp.ident + 64, -1);
        // Caches the keyword search per identifier: -1 is not yet looked up, 0 is no keyword, and
        // other values are the Keyword itself. Keyword values must therefore fit a positive
        // std::int8_t.
        std::int8_t& known = keywordOf_[pp.ident];
        if (known < 0) {
            known = 0;
            for (const KeywordName& k : kKeywords) {
                if (tok.text == k.name)
                    known = static_cast<std::int8_t>(k.keyword);
            }
            // The attribute table is asked only when kKeywords had no match, so a spelling in both
            // is an ordinary keyword.
            if (known == 0 && FindKeyword(tok.text) != nullptr)
                known = static_cast<std::int8_t>(Keyword::Attribute);
        }
        // The cache holds the answer regardless of configuration; the tests below work on a copy,
        // so a disabled keyword does not alter the cached value.
        auto keyword = static_cast<Keyword>(known);
        const Configuration& config = Config();
        if (keyword == Keyword::Restrict && !config.restrictKeyword)
            keyword = Keyword::None;
        if (ExtendedOnly(keyword) && !config.extendedLanguage) {
            // "__asm" and the segment operators name the extension even when it is off.
            if (tok.text.substr(0, 2) != "__")
                keyword = Keyword::None;
        }
        if (keyword == Keyword::Attribute) {
            // The cache records only that the name is an attribute, so the entry itself is fetched
            // again for each token. It stays set even if the token falls back to an identifier, so
            // test the keyword first.
            tok.attribute = FindKeyword(tok.text);
            if (!config.extendedLanguage && tok.text.substr(0, 2) != "__")
                keyword = Keyword::None;
        }
        if (keyword != Keyword::None) {
            tok.cls = TokClass::Keyword;
            tok.keyword = keyword;
        }
        break;
    }
    case kPpNumber: tok.cls = TokClass::Number; break;
    case kPpChar: tok.cls = TokClass::Char; break;
    case kPpWideChar: tok.cls = TokClass::WideChar; break;
    case kPpString: tok.cls = TokClass::String; break;
    case kPpWideString: tok.cls = TokClass::WideString; break;
    case kPpPunctuator:
        tok.cls = TokClass::Punct;
        tok.punct = PunctOf(tok.text);
        // Keeps the rule that a token of class Punct has a real punctuator; unknown spellings
        // become Other.
        if (tok.punct == Punct::None)
            tok.cls = TokClass::Other;
        break;
    case kPpEof: tok.cls = TokClass::Eof; break;
    default: tok.cls = TokClass::Other; break;
    }
}

const Tok& Parser::Peek() {
    if (aheadCount_ == 0) {
        // Once the parse has stopped, no more input is read and a default token takes its place.
        // Loops that wait for Eof depend on that default having class Eof.
        if (preprocessor_.Stopped() || stopped_) {
            ahead_[0] = Tok();
            ahead_[0].position = lastEnd_;
        } else {
            Convert(preprocessor_.Next(), ahead_[0]);
        }
        if (ahead_[0].cls == TokClass::Eof)
            ahead_[0].position = lastEnd_;   // errors at the end of the unit point after its last token
        aheadCount_ = 1;
    }
    // The reference is to a lookahead slot that Take overwrites, so copy the token if it is needed
    // afterwards.
    return ahead_[0];
}

const Tok& Parser::PeekSecond() {
    Peek();
    if (aheadCount_ == 1) {
        // Never reads past the end of input: after an Eof, the second token is a default one at
        // the same position.
        if (preprocessor_.Stopped() || stopped_ || ahead_[0].cls == TokClass::Eof) {
            ahead_[1] = Tok();
            ahead_[1].position = ahead_[0].position;
        } else {
            Convert(preprocessor_.Next(), ahead_[1]);
        }
        aheadCount_ = 2;
    }
    return ahead_[1];
}

Tok Parser::Take() {
    Peek();
    Tok tok = ahead_[0];
    // Eof stays in its slot, so taking at the end of the unit can be repeated and gives Eof again.
    if (tok.cls == TokClass::Eof)
        return tok;
    // With one token waiting this copies a stale slot, which does no harm because the count drops
    // to zero.
    ahead_[0] = ahead_[1];
    --aheadCount_;
    lastEnd_ = tok.position;
    // Moves to just past the token: one of three characters at column 5 leaves the end at column
    // 8.
    lastEnd_.column = static_cast<std::uint16_t>(lastEnd_.column + tok.text.size());
    return tok;
}

bool Parser::Accept(Punct p) {
    if (!Is(p))
        return false;
    Take();
    return true;
}

// On failure the unexpected token is reported but not consumed, so the caller can carry on as if
// the punctuator were there or call SkipTo.
bool Parser::Expect(Punct p) {
    if (Accept(p))
        return true;
    // Punctuators without a message of their own in the switch are reported with this general one.
    FeMessage message = FeMessage::UnexpectedToken;
    switch (p) {
    case Punct::Semicolon: message = FeMessage::ExpectedSemicolon; break;
    case Punct::LParen: message = FeMessage::ExpectedLParen; break;
    case Punct::RParen: message = FeMessage::ExpectedParen; break;
    case Punct::LBrace: message = FeMessage::ExpectedLBrace; break;
    case Punct::RBrace: message = FeMessage::ExpectedRBrace; break;
    case Punct::RBracket: message = FeMessage::ExpectedBracket; break;
    case Punct::Colon: message = FeMessage::ExpectedColon; break;
    default: break;
    }
    Report(static_cast<std::uint32_t>(message), Peek().position);
    return false;
}

// Error recovery: skips to the end of the current declaration or statement (after a ";" at
// the current brace level), or to the "}" that closes the current block when asked to.
void Parser::SkipTo(bool stopAtBrace) {
    int braces = 0;
    int parens = 0;
    for (;;) {
        const Tok& tok = Peek();
        // The end of input ends the skip whatever is still open, and a stopped parse arrives here
        // too.
        if (tok.cls == TokClass::Eof)
            return;
        if (tok.cls == TokClass::Punct) {
            switch (tok.punct) {
            case Punct::LParen: ++parens; break;
            // A stray ")" is ignored so that the count never goes negative and hides a later "(".
            case Punct::RParen: if (parens > 0) --parens; break;
            case Punct::LBrace: ++braces; break;
            case Punct::RBrace:
                if (braces == 0) {
                    // Inside a function, or when asked, the "}" is left for whoever parses the
                    // enclosing block. Otherwise at file scope no block is open to claim it, so it
                    // is consumed.
                    if (stopAtBrace || !AtFileScope())
                        return;
                    Take();
                    return;
                }
                // At file scope, a closed outermost brace group ends the broken declaration, as a
                // function body has no ";" after it.
                if (--braces == 0 && parens == 0 && AtFileScope()) {
                    Take();
                    return;
                }
                break;
            case Punct::Semicolon:
                // Inside a function, a ";" within parentheses may belong to a for header and is
                // skipped. At file scope it ends the skip anyway, so a missing ")" in "int f(int
                // a;" does not swallow the following declarations.
                if (braces == 0 && (parens == 0 || AtFileScope())) {
                    Take();
                    return;
                }
                break;
            default: break;
            }
        }
        Take();
    }
}

std::string_view Parser::Name(std::uint32_t ident) const { return preprocessor_.IdentifierName(ident); }

// The identifier table keeps every name zero-terminated, with the preprocessor, which lives until
// the source files are released, after the IL: the records point at its copy.
const char* Parser::KeptName(std::uint32_t ident) {
    const std::string_view name = Name(ident);
    return name.data() != nullptr ? name.data() : "";
}

// ---------------------------------------------------------------------------------------------
// Diagnostics and bounds
// ---------------------------------------------------------------------------------------------

void Parser::Report(std::uint32_t number, Position position, std::string_view s1, const TypeRecord* type,
                    std::string_view s2) {
    // A string_view need not be zero-terminated, so copies supply the C strings. They last only
    // until this function returns.
    const std::string first(s1), second(s2);
    DiagnosticPart part;
    part.number = number;
    part.position = position;
    part.severity = SeverityOf(number);
    // A view without data becomes a null pointer, which keeps an absent argument distinct from an
    // empty string.
    part.string1 = s1.data() != nullptr ? first.c_str() : nullptr;
    part.string2 = s2.data() != nullptr ? second.c_str() : nullptr;
    part.type1 = type;
    // Relies on the order of Severity: Error and anything above it count, and warnings do not.
    if (part.severity >= Severity::Error)
        ++errors_;
    diagnostics_.Deliver(part);
    // Stops Peek from fetching more input, though tokens already looked ahead remain available.
    if (part.severity == Severity::Catastrophe)
        stopped_ = true;
}

bool Parser::Nest(Position position) {
    if (depth_ >= kNestingLimit) {
        // Reported once only, as callers that are still unwinding may reach the limit again.
        if (!nestingReported_)
            Report(static_cast<std::uint32_t>(FeMessage::NestingTooDeep), position);
        nestingReported_ = true;
        stopped_ = true;
        // Throws away the lookahead so that the next Peek sees the stop at once.
        aheadCount_ = 0;
        return false;
    }
    // The depth rises only when the result is true, so only then does a caller have a level to
    // give back.
    ++depth_;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Scopes
// ---------------------------------------------------------------------------------------------

void Parser::OpenScope(Scope* scope) {
    ScopeFrame frame;
    frame.scope = scope;
    scopes_.push_back(frame);
}

void Parser::CloseScope() {
    ScopeFrame& frame = scopes_.back();
    // Goes backwards because a name may be bound twice in one scope. The second binding hides the
    // first and the first hides the outer one, so undoing them in reverse ends at the outer one.
    for (auto it = frame.bindings.rbegin(); it != frame.bindings.rend(); ++it) {
        Binding* b = *it;
        // Parameters, extern declarations and file-scope names are exempt from the unreferenced
        // report.
        if (b->kind == Binding::Kind::Variable && !b->referenced && !b->parameter && b->storage != StorageClass::Extern &&
            !AtFileScope()) {
            Report(static_cast<std::uint32_t>(FeMessage::DeclaredNotReferenced), b->position, "variable", nullptr,
                   Name(b->ident));
        }
        names_[b->ident] = b->shadowed;
    }
    for (auto it = frame.tags.rbegin(); it != frame.tags.rend(); ++it)
        tagNames_[(*it)->ident] = (*it)->shadowed;
    // Must run before pop_back, which destroys the frame and its list of bindings.
    DropUnusedTypedefs(frame);
    // Nothing refers to the bindings of a closed scope: the next scopes reuse them.
    freeBindings_.insert(freeBindings_.end(), frame.bindings.begin(), frame.bindings.end());
    freeBindings_.insert(freeBindings_.end(), frame.tags.begin(), frame.tags.end());
    scopes_.pop_back();
}

static_assert(std::is_trivially_destructible_v<Binding>, "bindings are never destroyed, only forgotten");

Binding& Parser::NewBinding() {
    // Recycled bindings are used up before new memory is taken, so a Binding pointer must not be
    // kept once its scope has closed.
    if (freeBindings_.empty()) {
        if (bindingsLeft_ == 0) {
            constexpr std::size_t kBlock = 256;
            // Raw memory for 256 bindings at a time; each one is constructed in place below when
            // it is handed out.
            bindingBlock_ = static_cast<Binding*>(bindingArena_.Allocate(sizeof(Binding) * kBlock, alignof(Binding)));
            bindingsLeft_ = kBlock;
        }
        --bindingsLeft_;
        return *::new (static_cast<void*>(bindingBlock_++)) Binding();
    }
    Binding& b = *freeBindings_.back();
    freeBindings_.pop_back();
    // Clears what the closed scope left behind, such as the referenced mark and the shadowed link.
    b = Binding();
    return b;
}

void Parser::DropUnusedTypedefs(ScopeFrame& frame) {
    std::unordered_set<const TypeRecord*> unused;
    for (const Binding* b : frame.bindings) {
        // A typedef that was never used is dropped unless its record carries the kTypeKept flag.
        if (b->kind == Binding::Kind::Typedef && !b->referenced && (b->type->recordFlags & kTypeKept) == 0)
            unused.insert(b->type);
    }
    if (unused.empty())
        return;
    std::vector<const TypeRecord*>& types = frame.scope->types;
    // Collecting the unused types in a set first lets one pass over the list remove them all. Only
    // the scope's list changes here, not the type records.
    types.erase(std::remove_if(types.begin(), types.end(), [&](const TypeRecord* t) { return unused.count(t) != 0; }),
                types.end());
}

// Finds the innermost binding directly by identifier number. A number beyond the table has never
// been bound, so the answer is null.
Binding* Parser::Lookup(std::uint32_t ident) { return ident < names_.size() ? names_[ident] : nullptr; }

Binding* Parser::LookupTag(std::uint32_t ident, bool currentOnly) {
    Binding* b = ident < tagNames_.size() ? tagNames_[ident] : nullptr;
    // A binding's depth is the index of its frame, so with three scopes open only a tag of depth 2
    // belongs to the current one.
    if (b != nullptr && currentOnly && b->depth != static_cast<int>(scopes_.size()) - 1)
        return nullptr;
    return b;
}

// Needs an open scope. It does not look for an earlier binding in the same scope, so any
// redeclaration check has to come before the call.
Binding* Parser::Bind(Binding::Kind kind, std::uint32_t ident, Position position, const TypeRecord* type) {
    if (ident >= names_.size())
        names_.resize(ident + 64, nullptr);
    Binding& b = NewBinding();
    b.kind = kind;
    b.ident = ident;
    b.depth = static_cast<int>(scopes_.size()) - 1;
    b.position = position;
    b.type = type;
    // The hidden binding must be saved before the table entry is overwritten, because CloseScope
    // restores it from here.
    b.shadowed = names_[ident];
    names_[ident] = &b;
    scopes_.back().bindings.push_back(&b);
    return &b;
}

// Works as Bind does but with a table of its own, so a tag and a variable of the same name do not
// hide each other.
Binding* Parser::BindTag(std::uint32_t ident, Position position, const TypeRecord* type) {
    if (ident >= tagNames_.size())
        tagNames_.resize(ident + 64, nullptr);
    Binding& b = NewBinding();
    b.kind = Binding::Kind::Tag;
    b.ident = ident;
    b.depth = static_cast<int>(scopes_.size()) - 1;
    b.position = position;
    b.type = type;
    b.shadowed = tagNames_[ident];
    tagNames_[ident] = &b;
    scopes_.back().tags.push_back(&b);
    return &b;
}

bool Parser::IsTypedefName(const Tok& tok) {
    if (tok.cls != TokClass::Identifier)
        return false;
    // Only the innermost binding counts: after "typedef int T;", an inner "int T;" makes T an
    // ordinary name until that scope closes.
    const Binding* b = Lookup(tok.ident);
    return b != nullptr && b->kind == Binding::Kind::Typedef;
}

// ---------------------------------------------------------------------------------------------
// The unit
// ---------------------------------------------------------------------------------------------

void Parser::ParseUnit() {
    Scope* file = il_.Make<Scope>();
    file->kind = ScopeKind::File;
    TranslationUnit& unit = il_.Unit();
    unit.fileScope = file;
    unit.regionScopes.push_back(file);
    OpenScope(file);
    while (Peek().cls != TokClass::Eof) {
        DrainPragmas();
        ExternalDeclaration();
    }
    DrainPragmas();
    // The drain just above may have picked up an important_typedef with no declaration left to
    // take it.
    ReportUnusedImportantTypedef();
    // A tentative definition is a definition at the end of the unit: its type must be complete,
    // and what the unit did not initialize is initialized implicitly.
    for (Variable* v = const_cast<Variable*>(file->variables); v != nullptr; v = v->next) {
        // "int x;" and "static int x;" qualify, while "extern int x;" and "int x = 1;" do not.
        const bool tentative = (v->storage == StorageClass::None || v->storage == StorageClass::Static) &&
                               v->initializer == nullptr && v->dynamicInitializer == nullptr &&
                               v->initKind == InitKind::None;
        if (!tentative)
            continue;
        const TypeRecord* type = SkipTypeRefs(v->type);
        // The type references are skipped above so that an incomplete struct is also recognized
        // behind a typedef name.
        if (v->storage == StorageClass::None && (type->kind == TypeKind::Struct || type->kind == TypeKind::Union) &&
            incomplete_.count(type) != 0)
            Report(static_cast<std::uint32_t>(FeMessage::IncompleteObject), v->position, v->name);
        v->initKind = InitKind::Implicit;
        if (v->entry != nullptr)
            const_cast<SymbolEntry*>(v->entry)->definition = true;
    }
    file->position = lastEnd_;
    // The file scope is not closed through CloseScope, as no outer bindings need restoring; only
    // its unused typedefs are dropped.
    DropUnusedTypedefs(scopes_.back());
    scopes_.pop_back();
}

void Parser::DrainPragmas() {
    const Position before = Peek().cls == TokClass::Eof ? Position() : Peek().position;
    // The declaration after the last drain took a waiting important_typedef if it could.
    ReportUnusedImportantTypedef();
    Preprocessor::QueuedPragma pragma;
    while (preprocessor_.TakePragmaBefore(before, pragma)) {
        if (pragma.record.kind == static_cast<std::uint8_t>(PragmaKind::ImportantTypedef)) {
            importantTypedef_ = pragma.record.position;
            continue;
        }
        PpTokenReader reader(pragma.tokens, 0);
        switch (pragma.registration->category) {
        case PragmaCategory::Handled:
        case PragmaCategory::Message:
            if (pragma.registration->handler)
                pragma.registration->handler(reader, pragma.record.position);
            break;
        case PragmaCategory::NextDeclaration:
        case PragmaCategory::NextFunction:
            if (const auto& pending = InstalledHooks().pendingPragma)
                pending(pragma.record, reader);
            break;
        default:
            break;
        }
    }
}

void Parser::ReportUnusedImportantTypedef() {
    if (!importantTypedef_)
        return;
    // Filled in by hand because Report does not set position2; the error count must therefore be
    // raised here as well.
    DiagnosticPart part;
    part.number = static_cast<std::uint32_t>(FeMessage::PragmaNotHere);
    part.position = *importantTypedef_;
    part.position2 = *importantTypedef_;
    part.severity = Severity::Error;
    part.string1 = "important_typedef";
    ++errors_;
    diagnostics_.Deliver(part);
    importantTypedef_.reset();
}

}  // namespace fe
