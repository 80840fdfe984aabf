// Preprocessing directives: conditional inclusion, source inclusion, macro definition,
// #line, #error and #pragma.

#include <algorithm>

#include "core/compiler_core/src/parser/frontend/FePreprocessor.h"

namespace fe {

namespace {

// The ">" that ends a header name begun by the "<" token, or null when the line has none.
const char* HeaderNameEnd(const PpToken& open) {
    // Scans the raw source text behind the token, not the token list, so the text must run on to a
    // ">" or a newline for the loop to stop.
    const char* close = open.text + 1;
    while (*close != '>' && *close != '\n') ++close;
    return *close == '>' ? close : nullptr;
}

// Keeps the trailing slash, so that a file name can be appended directly: "a/b.h" gives "a/", and
// "b.h" gives an empty string.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Any run of white space between two tokens comes out as one space, and none is put before the
// first token.
std::string JoinSpelling(const std::vector<PpToken>& tokens, std::size_t first) {
    std::string text;
    for (std::size_t i = first; i < tokens.size(); ++i) {
        if (i != first && (tokens[i].flags & (kFlagSpace | kFlagLineStart)) != 0) text += ' ';
        text += tokens[i].Spelling();
    }
    return text;
}

bool IsAllDigits(std::string_view text) {
    // The test for empty text matters because all_of accepts an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Token PpTokenReader::Next() {
    Token token = Peek();
    // At the end the index stays put, so further calls keep returning the default token that Peek
    // builds.
    if (next_ < tokens_.size()) ++next_;
    return token;
}

Token PpTokenReader::Peek() {
    Token token;
    if (next_ < tokens_.size()) {
        const PpToken& t = tokens_[next_];
        token.kind = static_cast<TokenKind>(t.kind);
        token.spelling = t.Spelling();
        token.position = t.position;
    }
    return token;
}

bool Preprocessor::TakePragmaBefore(Position before, QueuedPragma& pragma) {
    if (queuedPragmas_.empty()) return false;
    if (before.sequence != 0 && queuedPragmas_.front().record.position.sequence >= before.sequence) return false;
    pragma = std::move(queuedPragmas_.front());
    queuedPragmas_.pop_front();
    return true;
}

void Preprocessor::Directive() {
    inDirective_ = true;
    // Reading starts at token 1; token 0 stays in lineTokens_, where the handlers take the
    // directive's position from it.
    lineCursor_ = 1;
    const PpToken name = LexFromFile();
    // The conditional directives are dispatched even while skipping, because nested #if and #endif
    // lines must still be paired to find the end of the skipped group.
    const bool skipping = Skipping();
    if (name.kind == kPpIdentifier) {
        const std::string_view word = name.Spelling();
        if (word == "if") {
            DoIf(0);
        } else if (word == "ifdef") {
            DoIf(1);
        } else if (word == "ifndef") {
            DoIf(2);
        } else if (word == "elif") {
            DoElif();
        } else if (word == "else") {
            DoElse();
        } else if (word == "endif") {
            DoEndif();
        } else if (skipping) {
            // Other directives of a skipped group are not looked at.
        } else if (word == "define") {
            DoDefine();
        } else if (word == "undef") {
            DoUndef();
        } else if (word == "include") {
            DoInclude();
        } else if (word == "line") {
            DoLine();
        } else if (word == "error") {
            DoError();
        } else if (word == "pragma") {
            DoPragma();
        } else {
            Report(FeMessage::UnknownDirective, name.position, word);
        }
    } else if (name.kind != kPpEof && !skipping) {
        // Reached by a line whose first token is not an identifier. A lone "#" gives kPpEof
        // instead and passes without a message.
        Report(FeMessage::UnknownDirective, name.position, name.Spelling());
    }
    while (!contexts_.empty()) PopContext();
    // From here the reader is back in its normal state. Clearing the line drops the tokens a
    // handler left unread, so handlers may return early on an error without consuming the rest.
    inDirective_ = false;
    lineTokens_.clear();
    lineCursor_ = 0;
}

void Preprocessor::ExpectEndOfDirective(const char* directive) {
    // Looks at the first surplus token alone, so a line gets at most one such message, and the
    // directive itself still takes effect.
    const PpToken extra = LexFromFile();
    if (extra.kind != kPpEof) Report(FeMessage::ExtraTokens, extra.position, directive);
}

// `kind` is 0 for #if, 1 for #ifdef and 2 for #ifndef. A Conditional is pushed in every case, even
// when the group is skipped or the name is missing, so that the matching #endif finds an entry to
// remove.
void Preprocessor::DoIf(int kind) {
    Conditional conditional;
    conditional.position = lineTokens_[0].position;
    // Must be read before the push, while Skipping() still describes the enclosing groups. Inside
    // a skipped group the condition is not evaluated, so it can raise no messages.
    conditional.outerSkipping = Skipping();
    bool value = false;
    if (!conditional.outerSkipping) {
        if (kind == 0) {
            value = EvaluateCondition();
        } else {
            const PpToken name = LexFromFile();
            if (name.kind != kPpIdentifier) {
                Report(FeMessage::ExpectedIdentifier, name.kind == kPpEof ? lineTokens_[0].position : name.position);
            } else {
                // Equality covers both forms: for #ifndef X with X undefined, false == false gives
                // true.
                value = (identifiers_[name.ident].macro != nullptr) == (kind == 1);
                ExpectEndOfDirective(kind == 1 ? "#ifdef" : "#ifndef");
            }
        }
    }
    // `taken` records that some branch of the group has been chosen, `active` whether the current
    // one is being read. #elif and #else need the first to know if they may still be chosen.
    conditional.taken = value;
    conditional.active = !conditional.outerSkipping && value;
    includes_.back().conditionals.push_back(conditional);
}

void Preprocessor::DoElif() {
    std::vector<Conditional>& conditionals = includes_.back().conditionals;
    if (conditionals.empty()) {
        Report(FeMessage::ElifWithoutIf, lineTokens_[0].position);
        return;
    }
    // Reported, but not fatal: DoElse has set `taken`, so a late #elif in a live group goes on to
    // switch the group off.
    if (conditionals.back().sawElse) Report(FeMessage::DirectiveAfterElse, lineTokens_[0].position, "#elif");
    if (conditionals.back().outerSkipping) return;
    // Once a branch has been chosen, later conditions are not evaluated; after "#if 1" the
    // expression of an #elif is never looked at.
    if (conditionals.back().taken) {
        conditionals.back().active = false;
        return;
    }
    // Evaluated with the group's own skipping state switched off, so that its macros expand.
    conditionals.back().active = true;
    const bool value = EvaluateCondition();
    // A false value leaves both flags clear, which gives the next #elif or #else its chance.
    includes_.back().conditionals.back().active = value;
    includes_.back().conditionals.back().taken = value;
}

void Preprocessor::DoElse() {
    std::vector<Conditional>& conditionals = includes_.back().conditionals;
    if (conditionals.empty()) {
        Report(FeMessage::ElseWithoutIf, lineTokens_[0].position);
        return;
    }
    Conditional& conditional = conditionals.back();
    if (conditional.sawElse) Report(FeMessage::DirectiveAfterElse, lineTokens_[0].position, "#else");
    conditional.sawElse = true;
    // Has to read `taken` before the next line sets it. After "#if 0" the first #else becomes
    // active; a second one finds `taken` set and stays inactive.
    conditional.active = !conditional.outerSkipping && !conditional.taken;
    conditional.taken = true;
    if (!conditional.outerSkipping) ExpectEndOfDirective("#else");
}

void Preprocessor::DoEndif() {
    std::vector<Conditional>& conditionals = includes_.back().conditionals;
    if (conditionals.empty()) {
        Report(FeMessage::EndifWithoutIf, lineTokens_[0].position);
        return;
    }
    // Copied out because pop_back destroys the entry. The list belongs to the current include
    // level, so an #endif cannot close an #if opened in the including source.
    const bool outer = conditionals.back().outerSkipping;
    conditionals.pop_back();
    if (!outer) ExpectEndOfDirective("#endif");
}

// Parameters are compared by identifier, so "F(a) a" and "F(b) b" count as different. Macro names
// are not compared; the caller passes two definitions of the same name.
bool Preprocessor::SameDefinition(const Macro& a, const Macro& b) const {
    if (a.functionLike != b.functionLike || a.parameters != b.parameters || a.body.size() != b.body.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.body.size(); ++i) {
        const PpToken& x = a.body[i];
        const PpToken& y = b.body[i];
        // Only the presence of space between tokens counts, not its amount: "1 + 2" equals "1  +
        // 2" but not "1+2". Space before the first token is ignored.
        if (x.kind != y.kind || x.Spelling() != y.Spelling() ||
            (i != 0 && ((x.flags & kFlagSpace) != 0) != ((y.flags & kFlagSpace) != 0))) {
            return false;
        }
    }
    return true;
}

// Rebuilds the line from the stored tokens, which normalizes its spacing: "#define F( a , b )  a
// +  b" becomes "#define F(a,b) a + b". Parameters in the body still print by name, since DoDefine
// changes their kind and index but not their text. An empty body leaves the space after the name.
std::string Preprocessor::DefinitionText(const Macro& macro) const {
    std::string text = "#define ";
    text += identifiers_[macro.name].name;
    if (macro.functionLike) {
        text += '(';
        for (std::size_t i = 0; i < macro.parameters.size(); ++i) {
            if (i != 0) text += ',';
            text += identifiers_[macro.parameters[i]].name;
        }
        text += ')';
    }
    text += ' ';
    for (std::size_t i = 0; i < macro.body.size(); ++i) {
        if (i != 0 && (macro.body[i].flags & kFlagSpace) != 0) text += ' ';
        text += macro.body[i].Spelling();
    }
    return text;
}

// Builds the macro in a local object and installs it after all checks, so a rejected definition
// leaves any earlier one in force.
void Preprocessor::DoDefine() {
    const PpToken name = LexFromFile();
    if (name.kind != kPpIdentifier) {
        Report(FeMessage::ExpectedIdentifier, name.kind == kPpEof ? lineTokens_[0].position : name.position);
        return;
    }
    const Macro* existing = identifiers_[name.ident].macro;
    // The name `defined` and the built-in macros can be neither redefined here nor removed in
    // DoUndef.
    if (name.ident == definedId_ || (existing != nullptr && existing->builtin != 0)) {
        Report(FeMessage::PredefinedMacroChange, name.position, name.Spelling());
        return;
    }
    Macro macro;
    macro.name = name.ident;
    PpToken token = LexFromFile();
    // A parameter list must touch the name: "F(x)" is function-like, while "F (x)" defines an
    // object-like macro whose body starts with "(".
    if (token.Is('(') && (token.flags & kFlagSpace) == 0) {
        macro.functionLike = true;
        token = LexFromFile();
        if (!token.Is(')')) {
            for (;;) {
                if (token.kind != kPpIdentifier || token.ident == definedId_) {
                    Report(FeMessage::BadParameterList, token.kind == kPpEof ? name.position : token.position);
                    return;
                }
                if (std::find(macro.parameters.begin(), macro.parameters.end(), token.ident) != macro.parameters.end()) {
                    Report(FeMessage::DuplicateParameter, token.position, token.Spelling());
                    return;
                }
                macro.parameters.push_back(token.ident);
                token = LexFromFile();
                if (token.Is(')')) break;
                if (!token.Is(',')) {
                    Report(FeMessage::BadParameterList, token.kind == kPpEof ? name.position : token.position);
                    return;
                }
                token = LexFromFile();
            }
        }
        token = LexFromFile();
    }
    for (; token.kind != kPpEof; token = LexFromFile()) {
        // Drops the other flags, such as the line start, which describe the place of definition
        // and not the body.
        token.flags &= kFlagSpace;
        if (macro.functionLike && token.kind == kPpIdentifier) {
            const auto found = std::find(macro.parameters.begin(), macro.parameters.end(), token.ident);
            if (found != macro.parameters.end()) {
                // From here `ident` holds the parameter's index instead of an identifier number:
                // in F(a,b), each b in the body becomes a kPpParameter with index 1.
                token.kind = kPpParameter;
                token.ident = static_cast<std::uint32_t>(found - macro.parameters.begin());
            }
        }
        if (token.Is("##")) {
            // Consecutive "##" operators act as one.
            if (!macro.body.empty() && (macro.body.back().flags & kFlagPasteOp) != 0) continue;
            token.flags |= kFlagPasteOp;
        }
        // In an object-like macro "#" has no special meaning and stays an ordinary token.
        if (macro.functionLike && token.Is('#')) token.flags |= kFlagStringify;
        macro.body.push_back(token);
    }
    if (!macro.body.empty()) macro.body.front().flags &= static_cast<std::uint8_t>(~kFlagSpace);
    // Runs once the body is complete, because each "#" is judged by the token after it; a "#" at
    // the very end fails as well.
    for (std::size_t i = 0; i < macro.body.size(); ++i) {
        if ((macro.body[i].flags & kFlagStringify) != 0 &&
            (i + 1 == macro.body.size() || macro.body[i + 1].kind != kPpParameter)) {
            Report(FeMessage::HashWithoutParameter, macro.body[i].position);
            return;
        }
    }
    // "##" joins its two neighbours, so it can stand neither first nor last.
    if (!macro.body.empty() &&
        ((macro.body.front().flags & kFlagPasteOp) != 0 || (macro.body.back().flags & kFlagPasteOp) != 0)) {
        Report(FeMessage::PasteAtEdge, name.position);
        return;
    }
    if (existing != nullptr) {
        // An identical redefinition keeps the existing macro and adds no record. A different one
        // is reported and then replaces the old definition.
        if (SameDefinition(*existing, macro)) return;
        Report(FeMessage::IncompatibleRedefinition, name.position, name.Spelling());
    }
    Macro* stored = NewMacro();
    *stored = std::move(macro);
    // The text comes from *stored because `macro` has been moved from. The macro keeps a pointer
    // to its record, so records must not move in memory when more are added.
    macroRecords_.push_back(MacroRecord{DefinitionText(*stored), name.position, false, false});
    stored->record = &macroRecords_.back();
    identifiers_[name.ident].macro = stored;
}

void Preprocessor::DoUndef() {
    const PpToken name = LexFromFile();
    if (name.kind != kPpIdentifier) {
        Report(FeMessage::ExpectedIdentifier, name.kind == kPpEof ? lineTokens_[0].position : name.position);
        return;
    }
    Macro* macro = identifiers_[name.ident].macro;
    if (name.ident == definedId_ || (macro != nullptr && macro->builtin != 0)) {
        Report(FeMessage::PredefinedMacroChange, name.position, name.Spelling());
        return;
    }
    if (macro != nullptr) {
        // The #undef record takes over whether the definition had been used up to this point.
        // Undefining a name that has no macro adds no record and gives no message.
        const bool used = macro->record != nullptr && macro->record->used;
        macroRecords_.push_back(MacroRecord{"#undef " + std::string(name.Spelling()), name.position, used, true});
        identifiers_[name.ident].macro = nullptr;
    }
    ExpectEndOfDirective("#undef");
}

// Returns the first candidate that loads, or an empty string, and sets `folder` on success alone.
// A name starting with "/" is tried as it stands; a quoted one is looked for beside the current
// source before the configured directories.
std::string Preprocessor::FindInclude(const std::string& name, bool quoted, std::string& folder) {
    std::vector<std::string> candidates;
    if (!name.empty() && name[0] == '/') {
        candidates.push_back(name);
    } else {
        if (quoted) candidates.push_back(includes_.back().folder + name);
        for (const std::string& directory : config_.includeDirectories) {
            if (directory.empty()) continue;
            candidates.push_back(directory.back() == '/' ? directory + name : directory + "/" + name);
        }
    }
    for (const std::string& candidate : candidates) {
        if (sources_.Load(files_, candidate) != nullptr) {
            folder = FolderOf(candidate);
            return candidate;
        }
    }
    return std::string();
}

void Preprocessor::DoInclude() {
    const Position where = lineTokens_[0].position;
    PpToken first = LexFromFile();
    std::string name;
    bool quoted = false;
    bool valid = false;
    if (first.kind == kPpString) {
        // Strips the quotes: "a.h" has length 5 and gives the three characters a.h.
        name.assign(first.text + 1, first.length - 2);
        quoted = valid = true;
        ExpectEndOfDirective("#include");
    } else if (first.Is('<') && HeaderNameEnd(first) != nullptr) {
        // The header name is the text up to ">", whatever tokens it would make.
        const char* close = HeaderNameEnd(first);
        name.assign(first.text + 1, close);
        valid = true;
        // Skips the tokens whose text lies between "<" and ">", including the ">" itself, so that
        // the check below sees just what follows the header name.
        while (lineCursor_ < lineTokens_.size() && lineTokens_[lineCursor_].text >= first.text &&
               lineTokens_[lineCursor_].text <= close) {
            ++lineCursor_;
        }
        ExpectEndOfDirective("#include");
    } else if (first.kind != kPpEof) {
        // Any other form is macro-replaced first (also "<" without ">" on the line).
        --lineCursor_;
        std::vector<PpToken> tokens;
        // Next expands macros where LexFromFile does not. The step back above puts the first token
        // through it too, which lets a macro supply the whole name.
        for (PpToken token = Next(); token.kind != kPpEof; token = Next()) tokens.push_back(token);
        if (!tokens.empty() && tokens[0].kind == kPpString) {
            name.assign(tokens[0].text + 1, tokens[0].length - 2);
            quoted = valid = tokens.size() == 1;
        } else if (!tokens.empty() && tokens[0].Is('<')) {
            std::size_t i = 1;
            for (; i < tokens.size() && !tokens[i].Is('>'); ++i) {
                if (i != 1 && (tokens[i].flags & kFlagSpace) != 0) name += ' ';
                name += tokens[i].Spelling();
            }
            // The ">" must be the last token. For "< a . h >" the loop stops at index 4 of 5
            // tokens; without a ">" it runs to the end, and the sum is one too large.
            valid = i + 1 == tokens.size();
        }
    }
    if (!valid || name.empty()) {
        Report(FeMessage::ExpectedFileName, first.kind == kPpEof ? where : first.position);
        return;
    }
    // Done before the lookups because the folder and path code splits and joins at "/" only.
    std::replace(name.begin(), name.end(), '\\', '/');
    // The delimiters are part of the key, so "x.h" and <x.h> can have separate aliases. The
    // replacement's own delimiter decides how it is searched, and the result is not looked up
    // again.
    const auto alias = includeAliases_.find((quoted ? "\"" : "<") + name + (quoted ? "\"" : ">"));
    if (alias != includeAliases_.end()) {
        quoted = alias->second[0] == '"';
        name = alias->second.substr(1, alias->second.size() - 2);
    }
    std::string folder;
    const std::string path = FindInclude(name, quoted, folder);
    if (path.empty()) {
        Report(FeMessage::CannotOpenSource, first.kind == kPpEof ? where : first.position, name);
        return;
    }
    const SourceFiles::Buffer* buffer = sources_.Load(files_, path);
    if (onceFiles_.count(buffer->identity) != 0) return;
    if (includes_.size() >= config_.includeDepthLimit) {
        Report(FeMessage::IncludeTooDeep, where, name);
        return;
    }
    if (Enter(buffer, name, path, folder)) {
        // After a successful Enter, the back of includes_ is the new level, not the one holding
        // the directive.
        includes_.back().included = true;
        if (includeListener_) includeListener_('1');
    }
}

void Preprocessor::DoLine() {
    std::vector<PpToken> tokens;
    for (PpToken token = Next(); token.kind != kPpEof; token = Next()) tokens.push_back(token);
    const bool named = tokens.size() == 2 && tokens[1].kind == kPpString;
    // Accepts a number, optionally followed by one string, after macro expansion. With nine digits
    // at most, the value cannot exceed 999999999, so stoul does not throw and the result fits 32
    // bits.
    if (tokens.empty() || tokens[0].kind != kPpNumber || !IsAllDigits(tokens[0].Spelling()) ||
        tokens[0].length > 9 || (tokens.size() != 1 && !named)) {
        Report(FeMessage::BadLineDirective, tokens.empty() ? lineTokens_[0].position : tokens[0].position);
        return;
    }
    IncludeLevel& level = includes_.back();
    const auto line = static_cast<std::uint32_t>(std::stoul(std::string(tokens[0].Spelling())));
    // A #line record followed at once by another covers no line of its own.
    if (level.lineRecord != level.record && level.lineRecord->lastSequence < level.lineRecord->firstSequence) {
        level.lineRecord->directiveOnly = true;
    }
    // Without a name the current one is kept, including one set by an earlier #line, so it must be
    // read before lineRecord is replaced.
    std::string name = named ? std::string(tokens[1].text + 1, tokens[1].length - 2) : level.lineRecord->name;
    level.lineRecord = sources_.OpenLineRecord(level.record, std::move(name), line);
    level.nextLine = line;
}

void Preprocessor::DoError() {
    std::vector<PpToken> tokens;
    // Reads the tokens unexpanded, so a macro name in the message appears as written.
    for (PpToken token = LexFromFile(); token.kind != kPpEof; token = LexFromFile()) tokens.push_back(token);
    Report(FeMessage::ErrorDirective, lineTokens_[0].position, JoinSpelling(tokens, 0));
}

void Preprocessor::DoPragma() {
    std::vector<PpToken> tokens;
    for (PpToken token = LexFromFile(); token.kind != kPpEof; token = LexFromFile()) tokens.push_back(token);
    PragmaRecord record;
    record.position = lineTokens_[0].position;
    record.text = JoinSpelling(tokens, 0);
    const PragmaRegistration* registration =
        !tokens.empty() && tokens[0].kind == kPpIdentifier ? FindPragma(tokens[0].Spelling()) : nullptr;
    if (registration != nullptr) record.kind = registration->number;
    if (registration != nullptr && registration->category == PragmaCategory::FrontEndPreprocessor) {
        switch (static_cast<PragmaKind>(registration->number)) {
            case PragmaKind::Once:
                // DoInclude tests this same identity before it enters a source.
                onceFiles_.insert(includes_.back().buffer->identity);
                break;
            case PragmaKind::SystemInclude:
                // Both records are marked because a #line may have given the level a separate line
                // record.
                includes_.back().record->isSystem = true;
                includes_.back().lineRecord->isSystem = true;
                break;
            case PragmaKind::IncludeAlias: {
                // include_alias ( "a.h" , "b.h" ) or with <...> names.
                std::vector<std::string> names;
                for (std::size_t i = 1; i < tokens.size(); ++i) {
                    if (tokens[i].kind == kPpString) {
                        // The quotes stay on, and the branch below rebuilds "<...>", so that the
                        // names have the form of the keys DoInclude looks up.
                        names.emplace_back(tokens[i].Spelling());
                    } else if (tokens[i].Is('<')) {
                        std::string header = "<";
                        for (++i; i < tokens.size() && !tokens[i].Is('>'); ++i) header += tokens[i].Spelling();
                        names.push_back(header + ">");
                    }
                }
                if (names.size() == 2 && tokens.size() > 2 && tokens[1].Is('(') && tokens.back().Is(')')) {
                    // A later alias for the same name replaces the earlier one.
                    includeAliases_[names[0]] = names[1];
                } else {
                    Report(FeMessage::ExpectedFileName, record.position);
                }
                break;
            }
            default:
                break;
        }
        return;
    }
    if (registration != nullptr && registration->category == PragmaCategory::Preprocessing && registration->handler) {
        PpTokenReader reader(tokens, 1);
        registration->handler(reader, record.position);
    } else {
        pragmas_.push_back(record);
        if (registration != nullptr && registration->category != PragmaCategory::FrontEnd) {
            tokens.erase(tokens.begin());
            queuedPragmas_.push_back({record, registration, std::move(tokens)});
        }
    }
    if (pragmaListener_) pragmaListener_(record);
}

}  // namespace fe
