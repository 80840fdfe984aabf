/*
 * Reads an expression from the engine's scanner and stores it as postfix elements that the solver
 * then folds. ReadExpression makes the record and ParseExpr fills it, through the single-operand
 * shortcut or the generated parser, which pulls its tokens from Lex. Lex picks a reader by place_,
 * and the readers move place_ as operands and operators complete. frames_ holds the open
 * parentheses and the unary operators still waiting for an operand. One lexer serves one
 * expression, since its string table and report flag are never cleared.
 */
#include "assembler/AsmExprLexer.h"

#include <cctype>
#include <cstdio>

#include "assembler/AsmEngine.h"
#include "assembler/AsmExprGrammar.h"

namespace quilla {

// Both attempts must share one lexer: when the shortcut fails, the tokens it took from the scanner
// are kept there and reach the parser from there.
bool AsmEngine::ParseExpr(Expr* e, int mode) {
    AsmExprLexer lexer(*this, e, mode);
    return lexer.ReadSingleOperand() || AsmExprparse(lexer) == 0;
}

// Gives 0 for a token that is no operator and then leaves *cls untouched, so callers start cls at
// 0. A one-character token other than a name is found by its byte in charOperators_, names and
// longer tokens by lookup.
int AsmEngine::OperatorOf(const Token& t, int* cls) const {
    if (t.code == T_NUMBER || t.code == T_STRING || t.code == T_CHAR || t.code == T_EOL || t.code == T_BLANK ||
        t.code == T_EOF || t.text.empty())
        return 0;
    if (t.code != T_NAME && t.text.size() == 1) {
        const OperatorInfo& o = charOperators_[static_cast<unsigned char>(t.text[0])];
        if (o.code && cls) *cls = o.cls;
        return o.code;
    }
    const Entry* e = const_cast<AsmEngine*>(this)->Lookup(t.text, 4);
    if (!e || e->kind != K_OPERATOR) return 0;
    if (cls) *cls = e->cls;
    return static_cast<int>(e->value);
}

// Each call makes a new label from the counter, so two "$" in one statement get separate labels.
// The label counts as defined at once, and the current statement, if there is one, lists it.
Label* AsmEngine::LocationLabel() {
    char buf[40];
    snprintf(buf, sizeof buf, "__lab%d", locationLabels++);
    Label* l = UserSymbol(buf, true, false);
    l->attrs |= A_LOCATION;
    l->attrs &= ~A_UNDEFINED;
    l->def = curStmt;
    if (curStmt) curStmt->AddExtras().locLabels.push_back(l);
    return l;
}

// On failure out still points to a record, which may hold elements pushed before the error and has
// not been solved here.
bool AsmEngine::ReadExpression(Expr*& out, int mode) {
    out = NewExpr();
    SkipBlanks();
    if (!ParseExpr(out, mode)) {
        if (curStmt) curStmt->error = true;
        return false;
    }
    exprs_.Solve(out);
    return true;
}

int32_t AsmEngine::AbsoluteOperand(bool& ok) {
    Expr* e = nullptr;
    long before = diags_.ModuleErrors();
    ok = ReadExpression(e);
    if (!ok) return 0;
    if (e->type != X_ABSOLUTE) {
        // Reading or solving may already have reported an error, so 54 is added only when the
        // count has not moved.
        if (diags_.ModuleErrors() == before) UserError(54);
        ok = false;
        return 0;
    }
    return e->value;
}

bool AsmExprLexer::ReadSingleOperand() {
    Lexed& first = pending_[0];
    first.token = Lex(first.value);
    // Anything but a constant or a symbol is left to the parser before the next token is read, so
    // that reports come in the order the parser gives them.
    if (first.token != TOK_CONST && first.token != TOK_LABEL) {
        pendingCount_ = 1;
        return false;
    }
    Lexed& second = pending_[1];
    second.token = Lex(second.value);
    pendingCount_ = 2;
    // "5" gives TOK_CONST and then TOK_END, and is pushed below. "5+1" gives TOK_ADDOP second, so
    // nothing is pushed and Lex hands both tokens out again.
    if (second.token != TOK_END) return false;
    if (first.token == TOK_CONST) Push(E_CONST, first.value.value);
    else Push(E_LABEL, 0, first.value.label);
    return true;
}

void AsmExprLexer::Push(int tag, int32_t value, Label* l, int op, bool unary, int seg) {
    Elem el;
    el.tag = tag;
    el.value = value;
    el.label = l;
    el.op = op;
    el.unary = unary;
    el.seg = seg;
    e_->elems.push_back(el);
}

// SIZEOF segment is SFE segment - SFB segment.
void AsmExprLexer::PushSizeof(int seg) {
    // The SFE pair goes in first because the left operand of a binary operator lies deeper in
    // postfix order; swapped pairs would negate the size.
    Push(E_CONST, 0);
    Push(E_SFE, 0, nullptr, 96, false, seg);
    Push(E_CONST, 0);
    Push(E_SFB, 0, nullptr, 95, false, seg);
    Push(E_OP, 0, nullptr, 8, false);
}

// left and right are indexes into strings_, as StringToken gave them. For "abc" and "abd" the
// equality form gives 0 and the ordering form -1.
int32_t AsmExprLexer::CompareStrings(int32_t left, int32_t right, bool equality) const {
    const std::string& l = strings_[static_cast<size_t>(left)];
    const std::string& r = strings_[static_cast<size_t>(right)];
    if (equality) return l == r;
    return l == r ? 0 : (l < r ? -1 : 1);
}

void AsmExprLexer::SyntaxError() {
    // The grammar still fails on TOK_REPORTED; the flag keeps that failure from adding a second
    // message.
    if (!reported_) a_.UserError(0);
}

int AsmExprLexer::Reported() {
    reported_ = true;
    return TOK_REPORTED;
}

int AsmExprLexer::Lex(AsmExprValue& value) {
    if (pendingNext_ < pendingCount_) {
        // Replayed tokens leave place_ and advance_ alone, because these already describe the
        // scanner after the last token read ahead.
        const Lexed& read = pending_[pendingNext_++];
        value = read.value;
        return read.token;
    }
    value = AsmExprValue{0, 0, -1, nullptr};
    if (advance_) {
        a_.Next();
        advance_ = false;
    }
    a_.SkipBlanks();
    const bool afterSegmentParen = segmentParen_;
    // Cleared on every fresh read, so that an empty operand before ")" is accepted directly after
    // the segment function and nowhere later.
    segmentParen_ = false;
    switch (place_) {
    case Place::Operand:
        // A segment function may have nothing between its segment name and the parenthesis.
        if (afterSegmentParen && a_.Tok().code == T_RPAR) return CloseParen();
        return OperandToken(value);
    case Place::Operator: return OperatorToken(value);
    case Place::AfterString:
        if (a_.Tok().code != T_EQ && a_.Tok().code != T_LTGT) return TOK_OTHER;
        advance_ = true;
        place_ = Place::SecondString;
        return a_.Tok().code == T_EQ ? TOK_EQ : TOK_LTGT;
    case Place::SecondString:
        if (a_.Tok().code != T_STRING) return TOK_OTHER;
        return StringToken(value);
    }
    return TOK_OTHER;
}

int AsmExprLexer::StringToken(AsmExprValue& value) {
    strings_.push_back(a_.Tok().text);
    // The first string gets index 0 and the second 1. After the second the whole comparison counts
    // as one finished operand, so an operator may follow.
    value.value = static_cast<int32_t>(strings_.size() - 1);
    advance_ = true;
    if (place_ == Place::SecondString) OperandDone();
    else place_ = Place::AfterString;
    return TOK_STRING;
}

// An operand is complete: the unary operators waiting for it are done with, and an operator
// or the end follows.
void AsmExprLexer::OperandDone() {
    while (!frames_.empty() && frames_.back() == Frame::Unary) frames_.pop_back();
    place_ = Place::Operator;
}

int AsmExprLexer::CloseParen() {
    // The top frame must be a Paren. In "-(-5)" the 5 drops the inner minus, ")" drops the
    // parenthesis here, and OperandDone then drops the outer minus.
    frames_.pop_back();
    OperandDone();
    advance_ = true;
    return TOK_RPAR;
}

// With kMaxNesting at 200, an operand inside 199 frames is still read, and one inside 200 ends the
// run.
int AsmExprLexer::OperandToken(AsmExprValue& value) {
    // Every operand is one level deeper than the parentheses and operators around it.
    if (frames_.size() + 1 > kMaxNesting) a_.InternalError("yyerror (B03)", "pcyacc internal stack overflow");
    const Token& t = a_.Tok();
    int cls = 0;
    const int op = a_.OperatorOf(t, &cls);
    // A sign in operand position is unary whatever class the table gives it; OperatorToken makes
    // the same tokens binary.
    if (t.code == T_MINUS || t.code == T_PLUS) {
        frames_.push_back(Frame::Unary);
        advance_ = true;
        return t.code == T_MINUS ? TOK_UMINUS : TOK_UPLUS;
    }
    if (op == OP_SFB || op == OP_SFE || op == OP_SIZEOF) return SegmentFunction(op, value);
    // Class 1 marks unary operators. Codes 26 and 27 are kept out of this branch and go on to the
    // switch below.
    if (op && cls == 1 && op != 26 && op != 27) {
        frames_.push_back(Frame::Unary);
        advance_ = true;
        value.op = op;
        return TOK_UNOP;
    }
    switch (t.code) {
    case T_NUMBER:
    case T_CHAR:
        value.value = t.value;
        advance_ = true;
        OperandDone();
        return TOK_CONST;
    case T_DOLLAR:
        value.label = a_.LocationLabel();
        advance_ = true;
        OperandDone();
        return TOK_LABEL;
    case T_LPAR:
        frames_.push_back(Frame::Paren);
        advance_ = true;
        return TOK_LPAR;
    case T_STRING: return StringToken(value);
    case T_NAME: return a_.PpExpression() ? PreprocessorName(value) : NameOperand(value);
    default: return TOK_OTHER;
    }
}

int AsmExprLexer::OperatorToken(AsmExprValue& value) {
    const Token& t = a_.Tok();
    if (t.code == T_RPAR && !frames_.empty()) return CloseParen();
    int cls = 0;
    int op = a_.OperatorOf(t, &cls);
    if (t.code == T_PLUS) op = OP_PLUS, cls = 8;
    if (t.code == T_MINUS) op = OP_MINUS, cls = 8;
    int token = 0;
    // Class 1 has no case, so a unary operator standing after an operand leaves token at 0 and
    // ends the expression.
    switch (cls) {
    case 64: token = TOK_CMPOP; break;
    case 32: token = TOK_OROP; break;
    case 16: token = TOK_ANDOP; break;
    case 8: token = TOK_ADDOP; break;
    case 4: token = TOK_MULOP; break;
    default: break;
    }
    // Anything else ends the expression and stays the current token.
    if (!op || !token) return TOK_END;
    value.op = op;
    advance_ = true;
    place_ = Place::Operand;
    return token;
}

int AsmExprLexer::NameOperand(AsmExprValue& value) {
    const Token& t = a_.Tok();
    bool exists = false;
    Entry* en = a_.Lookup(t.text, lookupMode_, &exists);
    const int kind = en ? en->kind : 0;
    if (kind == K_SEGMENT || kind == K_MACRO) {
        a_.UserError(84, t.text);
        return Reported();
    }
    if (kind == K_REGISTER || kind == K_OPERATOR || kind == K_MNEMONIC || kind == K_DIRECTIVE || kind >= K_TARGET)
        return TOK_OTHER;
    Label* l = kind == K_SYMBOL ? en->label : a_.UserSymbol(t.text, true, true);
    if (kind == K_SYMBOL) ++l->refs;
    value.label = l;
    advance_ = true;
    OperandDone();
    return TOK_LABEL;
}

// In a #if expression: "defined NAME", "defined(NAME)", and names without any meaning, which
// count as 0. The words after "defined" are read without #define expansion.
int AsmExprLexer::PreprocessorName(AsmExprValue& value) {
    const std::string text = a_.Tok().text;
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "DEFINED") {
        auto rawSkip = [&] {
            a_.ScanRaw();
            while (a_.Tok().code == T_BLANK) a_.ScanRaw();
        };
        rawSkip();
        const bool paren = a_.Tok().code == T_LPAR;
        if (paren) rawSkip();
        if (a_.Tok().code != T_NAME) return TOK_OTHER;
        Name* n = a_.FindName(a_.Tok().text);
        // Only a text macro counts as defined; a label of that name gives 0.
        value.value = n && n->textMacro ? 1 : 0;
        // ScanRaw already moves past the name, so advance_ stays false on this path; setting it
        // would make Lex skip a token.
        a_.ScanRaw();
        if (paren) {
            while (a_.Tok().code == T_BLANK) a_.ScanRaw();
            if (a_.Tok().code != T_RPAR) return TOK_OTHER;
            a_.ScanRaw();
        }
        OperandDone();
        return TOK_CONST;
    }
    bool exists = false;
    Entry* en = a_.Lookup(text, 4, &exists);
    advance_ = true;
    OperandDone();
    if (en && en->kind == K_SYMBOL && !(en->label->attrs & A_UNDEFINED)) {
        value.label = en->label;
        return TOK_LABEL;
    }
    // The value is still 0 from the reset in Lex. The name is set for this one warning and cleared
    // again after it.
    a_.SetNameArgument(text);
    a_.UserWarning(4);
    a_.SetNameArgument(std::string());
    return TOK_CONST;
}

// The segment whose name is the current token, or -1.
int AsmExprLexer::SegmentOfToken() const {
    if (a_.Tok().code != T_NAME) return -1;
    // In line mode the caller's hook decides. Asking it also sets lineAskedCaller_, which keeps
    // the line out of the remembered results.
    if (a_.InLineMode()) return a_.LineSegment(a_.Tok().text);
    const std::vector<Segment>& parts = a_.Segments().Parts();
    for (size_t i = AsmSegments::kAbsolute + 1; i < parts.size(); ++i)
        if (parts[i].name == a_.Tok().text || parts[i].name == a_.SymbolKey(a_.Tok().text))
            return static_cast<int>(i);
    return -1;
}

// SFB, SFE and SIZEOF with their segment name, written with or without parentheses. SFB and
// SFE may add an offset expression inside the parentheses; the grammar reads that one.
int AsmExprLexer::SegmentFunction(int op, AsmExprValue& value) {
    a_.Next();
    a_.SkipBlanks();
    bool paren = false;
    if (a_.Tok().code == T_LPAR) {
        paren = true;
        a_.Next();
        a_.SkipBlanks();
    }
    const int seg = SegmentOfToken();
    if (seg < 0) {
        a_.UserError(47);
        return Reported();
    }
    a_.Next();
    a_.SkipBlanks();
    value.op = op;
    value.seg = seg;
    if (op == OP_SIZEOF) {
        // SIZEOF takes its own ")" here, so it needs no frame and the grammar sees a single token.
        if (paren) {
            if (a_.Tok().code != T_RPAR) return TOK_OTHER;
            a_.Next();
        }
        // Indexes 0 and 1 are refused for SIZEOF alone. Part 0 of a line-mode caller has index 2
        // and passes.
        if (seg <= 1) {
            a_.UserError(69);
            return Reported();
        }
        OperandDone();
        return TOK_SIZEOF;
    }
    if (paren) {
        // place_ stays at Operand, so "SFE(S+2)" gives TOK_SEGFN_OPEN, a unary plus, the constant
        // 2 and TOK_RPAR, while "SFE(S)" goes straight to TOK_RPAR.
        frames_.push_back(Frame::Paren);
        segmentParen_ = true;
        return TOK_SEGFN_OPEN;
    }
    OperandDone();
    return TOK_SEGFN;
}

}  // namespace quilla
