/*
 * Turns type references and scoped names into C and C++ declaration text. Printer::Type unwraps a
 * type from the outside in: pointers, arrays, functions and attributes add words to a DeclWords,
 * and the basic or named type at the end writes its name and flushes those words after it. Other
 * text goes straight to the output string, so what is written before the recursive call ends up to
 * the left. Dump mode adds structure bodies and comments. Typedefs shown by name are collected in
 * the Printer for TypedefList, so both steps need the same object.
 */
#include "debugger/kernel/tavro/TvTypePrinter.h"

#include <cstdio>
#include <deque>
#include <set>
#include <vector>

#include "debugger/kernel/tavro/GeInternText.h"
#include "debugger/kernel/tavro/TvInternalError.h"
#include "debugger/kernel/typemodel/strbuf.h"

namespace {

// The format must hold one conversion for an unsigned long, such as %lu or %04lx, to which the
// 32-bit fields are widened. Text beyond 63 characters is cut.
std::string Format(const char* format, unsigned long value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The declarator being built around a type: words prepended and appended as the type is
// unwrapped from the outside in, with parentheses where a pointer meets an array or function.
class DeclWords {
public:
    bool Empty() const { return words_.empty(); }

    // A word added here is normally followed by a blank. The blank is dropped when the declarator
    // so far began with a suffix: "[3]" and then "*" give "*[3]".
    void Prepend(std::string text) {
        parenPending_ = true;
        words_.push_front(Word{std::move(text), true});
        if (tightPending_) {
            words_.front().blankAfter = false;
            tightPending_ = false;
        }
    }
    void PrependTight(std::string text) {
        // A first word, such as the declared name, leaves the flag off, so "x" followed by "[3]"
        // stays "x[3]" without parentheses.
        if (!words_.empty()) parenPending_ = true;
        words_.push_front(Word{std::move(text), false});
        tightPending_ = false;
    }
    // A suffix sits directly against the word before it. When there is none yet, tightPending_
    // passes this on to the next word put in front.
    void AppendTight(std::string text) {
        if (!words_.empty()) {
            words_.back().blankAfter = false;
            parenPending_ = true;
        } else {
            tightPending_ = true;
        }
        words_.push_back(Word{std::move(text), false});
    }
    // Suffixes bind tighter than prefixes in C, so a waiting "*" must become "(*)" before "[3]" or
    // a parameter list follows. AppendTight sets the flag again, which is why it is reset last.
    void Parenthesize() {
        if (!parenPending_) return;
        PrependTight("(");
        AppendTight(")");
        parenPending_ = false;
    }
    void ClearParenPending() { parenPending_ = false; }
    // Uses the words up, so the declarator is written once. A blank that belongs to the last word
    // is not written.
    void Flush(std::string& out, bool leadingBlank) {
        if (leadingBlank && !words_.empty()) out += ' ';
        for (std::size_t i = 0; i < words_.size(); ++i) {
            out += words_[i].text;
            if (words_[i].blankAfter && i + 1 < words_.size()) out += ' ';
        }
        words_.clear();
    }

private:
    struct Word {
        std::string text;
        bool blankAfter;
    };
    std::deque<Word> words_;
    bool parenPending_ = false;
    bool tightPending_ = false;
};

const char* AccessName(std::uint32_t access) {
    static const char* const names[] = {"public", "protected", "private", "access3"};
    return names[access & 3];
}

bool IsUnnamedAggregate(scoped_ref name) {
    if (name == kGlobalScope) return true;
    const scoped_name_rec* s = scoped_ref_record(name);
    return s->kind == Scoped_NAME && (!s->identifier || !*s->identifier) && s->parent == kGlobalScope;
}

class Printer {
public:
    Printer(type_universe* universe, std::string& out) : u_(universe), out_(out) {}

    void Type(type_TAN t, DeclWords& words, unsigned options);
    void ScopedName(const scoped_name_rec* r, const scoped_name_rec* stop, unsigned options);
    void TypedefList();

    int indent = 0;

private:
    void Record(type_record* r, DeclWords& words, unsigned options);
    void Pointer(type_record* r, DeclWords& words, unsigned options);
    void Function(type_record* r, DeclWords& words, unsigned options);
    void Parameters(const type_record* f, unsigned options);
    void Attribute(type_record* r, DeclWords& words, unsigned options);
    void Typedef(type_record* r, DeclWords& words, unsigned options);
    void Aggregate(type_record* r, DeclWords& words, unsigned options);
    void AggregateBody(type_record* r, const std::string& head, unsigned options);
    void Template(const scoped_name_rec* r, unsigned options, bool paramNames);
    void TemplateWithArgs(const scoped_name_rec* r, unsigned options, bool paramNames);
    void TemplateArg(const scoped_name_rec* t, std::size_t i, unsigned options, bool paramNames);
    void NewLine(int at) { out_ += '\n' + std::string(static_cast<std::size_t>(at), ' '); }
    std::string Measure(type_TAN t);

    type_universe* u_;
    std::string& out_;
    // Typedefs shown by name, in the order of their first use; listed_ keeps one from being added
    // twice.
    std::vector<type_record*> typedefs_;
    std::set<type_record*> listed_;
    int aggregateDepth_ = 0;
};

void Printer::Type(type_TAN t, DeclWords& words, unsigned options) {
    TvDepthGuard guard;
    // Code 0 writes no type name, so the declarator gets no leading blank either.
    if (t.code == 0) {
        words.Flush(out_, false);
        return;
    }
    if (t.code < kTanRecord) {
        // The basic name is followed by the declarator as any other type name is, so that
        // arrays read "int [3]" like "U8 [3]" and "struct S [3]".
        const char* name = basic_type_name(t.code);
        out_ += name ? name : Format("<basic %lu>", t.code);
        words.Flush(out_, true);
        return;
    }
    Record(t.record, words, options);
}

void Printer::Record(type_record* r, DeclWords& words, unsigned options) {
    switch (r->kind) {
    case TV_POINTER:
    TV_MEMORY_POINTER_CASES:
        Pointer(r, words, options);
        return;
    case TV_ARRAY:
        // For a pointer to an array of 3 int, "*" is wrapped to "(*)", "[3]" is appended and the
        // base gives "int (*)[3]". For an array of pointers nothing is waiting yet, so "*" goes in
        // front of "[3]" later and the text is "int *[3]".
        words.Parenthesize();
        words.AppendTight(r->element_count ? Format("[%lu]", r->element_count) : "[]");
        // A further dimension must follow directly. Without the reset, "x[2][3]" would come out as
        // "(x[2])[3]".
        words.ClearParenPending();
        Type(r->base, words, options);
        return;
    case TV_BITS:
        Type(r->base, words, options);
        // Comes after the base has flushed the declarator, so the width follows the member's name,
        // as in "int x : 3".
        out_ += Format(" : %lu", r->bit_width) + Format(" /* disp: %lu */", r->bit_offset);
        return;
    case TV_FUNCTION:
    case TV_FUNCTION1: Function(r, words, options); return;
    case TV_ATTRIBUTE:
    case TV_ATTRIBUTE1:
    case TV_DATA_ATTRIBUTE:
    case TV_FUNC_ATTRIBUTE: Attribute(r, words, options); return;
    case TV_TYPEDEF: Typedef(r, words, options); return;
    case TV_PTR_TO_MEMBER: {
        // "::*" goes in first and the class name directly before it, which gives "S::*". It counts
        // as a prefix, so a member function gets "(S::*)" before its parameters.
        words.Prepend("::*");
        const type_TAN c = strip_aliases(r->class_type);
        words.PrependTight(c.code == kTanRecord ? scoped_name_text(u_, scoped_ref_record(c.record->name)) : "");
        Type(r->base, words, options);
        return;
    }
    case TV_ENUM1:
        out_ += "enum ";
        ScopedName(scoped_ref_record(r->name), nullptr, options);
        words.Flush(out_, true);
        return;
    case TV_STRUCT_UNION: Aggregate(r, words, options); return;
    default: TvFatal("Unknown Sub_tag (9)");
    }
}

void Printer::Pointer(type_record* r, DeclWords& words, unsigned options) {
    if (r->kind != TV_POINTER) {
        // These pointer kinds carry their memory in the kind itself. Its word is prepended after
        // the star and so stands to the left of it. Index 255 and value 0 mean that no memory
        // belongs to the kind.
        const std::uint8_t index = memory_index_of_subtag(r->kind);
        if (index == 255) TvFatal("Unknown Sub_tag (8)");
        const std::uint32_t value = memory_value_of_index(index);
        if (!value) TvFatal("Unknown Sub_tag pointer (1)");
        words.Prepend(r->is_reference ? "&" : "*");
        words.Prepend(memory_value_name(u_, value));
    } else {
        words.Prepend(r->is_reference ? "&" : "*");
    }
    Type(r->base, words, options);
}

void Printer::Function(type_record* r, DeclWords& words, unsigned options) {
    const bool dump = options & TV_PRINT_DUMP;
    const bool prototyped = r->func_flags & 1;
    if (dump) {
        std::size_t count = r->params.size();
        // An unprototyped function whose single entry is the variable-arguments code is shown with
        // 0 arguments.
        if (!prototyped && count == 1 && r->params[0].code == kBasicVarArgs) count = 0;
        out_ += "/* ";
        if (!prototyped) out_ += "K&R ";
        out_ += Format("Function, args %lu", count);
        // Both function forms are kept as FUNCTION1; the attribute word shows when it says
        // something.
        if (r->attr_word) out_ += Format(", attr %lx", r->attr_word);
        out_ += " */";
        NewLine(indent);
    }
    // Bit 0 only says that the function is prototyped. Bit n from 1 to 7 takes names[n - 1], so
    // 0x05 is a prototyped function marked INTERRUPT.
    if (r->func_flags & ~1u) {
        static const char* const names[] = {"BANKED", "INTERRUPT", "MONITOR", "TRAP", "SMALL_REENTRANT", "PLM",
                                            "REENTRANT"};
        for (int bit = 1; bit < 8; ++bit) {
            if (r->func_flags & (1u << bit)) out_ += std::string(names[bit - 1]) + " ";
        }
        NewLine(indent);
    }
    // An empty word makes Flush write its leading blank, so a function without a name reads "int
    // (int)" and not "int(int)".
    if (words.Empty()) words.PrependTight("");
    words.Parenthesize();
    // The return type flushes the declarator, and the parameters follow it. A pointer to a
    // function taking int gives "int (*)" and then "(int)".
    Type(r->base, words, options);
    Parameters(r, options);
}

void Printer::Parameters(const type_record* f, unsigned options) {
    const bool dump = options & TV_PRINT_DUMP;
    // Without a prototype the list is just "()". The recorded parameters appear only in a dump,
    // one to a line after a semicolon.
    if (!(f->func_flags & 1)) {
        out_ += "()";
        if (!dump) return;
        for (const type_TAN& p : f->params) {
            if (p.code == kBasicVarArgs) continue;
            out_ += ";";
            NewLine(indent + 2);
            const int saved = indent;
            indent += 2;
            DeclWords fresh;
            Type(p, fresh, options);
            indent = saved;
        }
        return;
    }
    out_ += "(";
    for (std::size_t i = 0; i < f->params.size(); ++i) {
        if (i) {
            out_ += ",";
            if (dump) NewLine(indent + 1);
            else out_ += " ";
        }
        // A parameter is a declaration of its own, so it must not use the words of the enclosing
        // declarator.
        DeclWords fresh;
        Type(f->params[i], fresh, options);
    }
    if (f->params.empty() && (options & TV_PRINT_VOID_PARAMS)) out_ += "void";
    out_ += ")";
}

void Printer::Attribute(type_record* r, DeclWords& words, unsigned options) {
    bool memberConst = false;
    bool memberVolatile = false;
    if (r->from_attribute_word) {
        const std::uint32_t w = r->attr_word;
        // Words go in front of earlier ones, so later tests end up further left: 0x6 gives
        // "volatile const".
        if (w & 0x1) words.Prepend("register");
        if (w & 0x2) words.Prepend("const");
        if (w & 0x4) words.Prepend("volatile");
        if (const char* memory = memory_value_name(u_, w & 0x3F0)) words.Prepend(memory);
        if (w & 0x400) words.Prepend("SHORTAD");
        if (w & 0x800) words.Prepend("NO_INIT");
        if (w & 0x1000) words.Prepend("DATASEG");
        if (w & 0x2000) words.Prepend("CONSTSEG");
        if (w & 0x4000) words.Prepend("BIT");
        if (w & 0x8000) words.Prepend("SFR");
    } else {
        // ATTRIBUTE and ATTRIBUTE1 records left unconverted print like a function attribute
        // without flags in memory 0.
        const bool data = r->kind == TV_DATA_ATTRIBUTE;
        const bool converted = data || r->kind == TV_FUNC_ATTRIBUTE;
        std::uint32_t flags = converted ? r->flag_word : 0;
        if (data) {
            if (flags & 0x01) words.Prepend("const");
            if (flags & 0x02) words.Prepend("volatile");
            if (flags & 0x04) words.Prepend("restrict");
            if (flags & 0x08) words.Prepend("writeonly");
            flags &= ~0x0Fu;
        } else {
            if (flags & 0x01) words.Prepend("__trap");
            if (flags & 0x02) words.Prepend("__monitor");
            if (flags & 0x04) words.Prepend("__interrupt");
            if (flags & 0x80) words.Prepend("__task");
            // These two qualify a member function and belong after its parameter list, so they are
            // held back until Type has written it.
            memberConst = flags & 0x20;
            memberVolatile = flags & 0x40;
            // Bits 0x08 and 0x10 have no word and are dropped here with the named ones; bits from
            // 0x100 up go to the general comment.
            flags &= ~0xFFu;
        }
        if (flags) words.Prepend(Format("/* general: %lx */", flags));
        const memory_info& info = u_->memory;
        const std::uint8_t row = data ? 0 : 1;
        bool unnamed = false;
        std::vector<std::string> names;
        for (std::uint32_t j = 0; j < r->target_bits.size() * 8; ++j) {
            if (!target_bit(r->target_bits, j)) continue;
            // Row 0 names the bits of data and row 1 those of functions. The index is a single
            // byte, so a set bit beyond 255 counts as unnamed.
            const char* name = attribute_name(info, row, static_cast<std::uint8_t>(j < 256 ? j : 255));
            if (!name || j > 255) unnamed = true;
            else names.push_back(name);
        }
        if (unnamed) {
            std::string word = "/* target: ";
            if (r->target_bits.empty()) word += "XX";
            for (std::uint8_t b : r->target_bits) word += Format("%02lx", b);
            words.Prepend(word + " */");
        } else {
            for (const std::string& name : names) words.Prepend(name);
        }
        const std::uint8_t memory = converted ? r->memory : 0;
        // The two default pointer memories are left unsaid unless TV_PRINT_ALL_MEMORIES is given,
        // and 255 stands for no memory.
        const bool isDefault = memory == default_pointer_memory_4(u_) || memory == default_pointer_memory_5(u_);
        if (memory != 255 && ((options & TV_PRINT_ALL_MEMORIES) || !isDefault)) words.Prepend(memory_name(u_, memory));
    }
    Type(r->base, words, options);
    if (memberConst) out_ += " const";
    if (memberVolatile) out_ += " volatile";
}

// Works with a Printer of its own, so that typedefs met while measuring do not enter this object's
// typedef list.
std::string Printer::Measure(type_TAN t) {
    std::string text;
    Printer measure(u_, text);
    DeclWords words;
    measure.Type(t, words, kTvNameOptions);
    return text;
}

void Printer::Typedef(type_record* r, DeclWords& words, unsigned options) {
    // Bit 2 of display_choice says that the choice is made, bit 1 that the name is shown. The
    // choice is stored in the record and measured with kTvNameOptions, so later calls keep it
    // whatever their options are.
    if (!(r->display_choice & 2)) {
        const std::size_t baseLength = Measure(r->base).size();
        std::string name;
        Printer measure(u_, name);
        measure.ScopedName(scoped_ref_record(r->name), nullptr, kTvNameOptions);
        // The name is shown while it is at most 1.3 times as long as the expanded text. Against
        // "unsigned int", 12 * 13 = 156, so a name of 15 characters is used and one of 16 is
        // expanded.
        r->display_choice = 2 | (name.size() * 10 <= baseLength * 13 ? 1 : 0);
    }
    if (!(options & TV_PRINT_NO_TYPEDEF_NAMES) && (r->display_choice & 1)) {
        if (listed_.insert(r).second) typedefs_.push_back(r);
        ScopedName(scoped_ref_record(r->name), nullptr, options);
        words.Flush(out_, true);
        return;
    }
    Type(r->base, words, options);
}

void Printer::Aggregate(type_record* r, DeclWords& words, unsigned options) {
    // Must come before the keyword lookup, which accepts only kinds 1 to 3.
    if (is_struct_kind_4(r)) {
        ScopedName(scoped_ref_record(r->name), nullptr, options);
        words.Flush(out_, true);
        return;
    }
    const bool named = !IsUnnamedAggregate(r->name);
    // Marks where the head begins, so that AggregateBody can measure its width.
    const std::size_t headStart = out_.size();
    if (named && !(options & TV_PRINT_KEYWORD)) {
        ScopedName(scoped_ref_record(r->name), nullptr, options);
    } else {
        static const char* const keywords[] = {"struct", "union", "class"};
        const std::uint32_t kind = r->struct_flags & 7;
        if (kind < 1 || kind > 3) TvFatal("Unknown Struct kind (1)");
        out_ += keywords[kind - 1];
        // Outside a dump an unnamed tag gets a name built from its module serial and index, such
        // as "struct __Unnamed_2_15", which keeps such tags apart in the text. A dump shows the
        // bare keyword.
        if (named || !(options & TV_PRINT_DUMP)) out_ += ' ';
        if (named) ScopedName(scoped_ref_record(r->name), nullptr, options);
        else if (!(options & TV_PRINT_DUMP)) out_ += Format("__Unnamed_%lu", r->module_serial) + Format("_%lu", r->index);
    }
    // Only the outermost structure with a size gets a body. Those inside show just their head,
    // which also ends the recursion of a structure that points to itself.
    if ((options & TV_PRINT_DUMP) && r->byte_size && aggregateDepth_ == 0) {
        AggregateBody(r, out_.substr(headStart), options);
    }
    words.Flush(out_, true);
}

void Printer::AggregateBody(type_record* r, const std::string& head, unsigned options) {
    const std::uint32_t kind = r->struct_flags & 7;
    std::string bases;
    std::size_t dataMembers = 0;
    for (const tv_member& m : r->members) {
        const std::uint32_t role = m.member_props & 0x7C;
        if (role == 0) ++dataMembers;
        // Roles 12, 16 and 20 are written as bases on the head line, with 16 as the virtual one.
        // Only role 0 counts as an element.
        if (role != 12 && role != 16 && role != 20) continue;
        bases += " : ";
        if (role == 16) bases += "virtual ";
        bases += std::string(AccessName(m.member_props)) + " ";
        Printer name(u_, bases);
        name.ScopedName(scoped_ref_record(m.name), nullptr, options);
    }
    out_ += bases;
    out_ += ' ';
    const std::string comment = Format("/* Elements: %lu", dataMembers) + Format(", Bytes: %lu */", r->byte_size);
    if (!bases.empty()) {
        // The comment stays on the head line when everything fits in 80 columns. Otherwise it
        // moves to a new line, indented by the width of the head.
        if (head.size() + 1 + bases.size() + comment.size() + static_cast<std::size_t>(indent) <= 80) out_ += ' ';
        else NewLine(indent + static_cast<int>(head.size()) + 1);
    }
    out_ += comment;
    NewLine(indent);
    out_ += "{ ";
    // Aggregate does not test the kind when it prints a named tag without its keyword, so it is
    // tested here before it is used.
    if (kind < 1 || kind > 3) TvFatal("Unknown struct kind (2)");
    // Starts with the default access of C++, private (2) for a class and public (0) for a struct
    // or union, so a label is written only where the access changes.
    std::uint32_t access = kind == 3 ? 2 : 0;
    ++aggregateDepth_;
    for (const tv_member& m : r->members) {
        if (m.member_props & 0x7C) continue;
        if ((m.member_props & 3) != access) {
            access = m.member_props & 3;
            NewLine(indent);
            out_ += std::string(AccessName(access)) + ":";
        }
        NewLine(indent + 2);
        const int saved = indent;
        indent += 2;
        DeclWords words;
        std::string member;
        Printer name(u_, member);
        // The structure's own name is the scope to stop at, so a member prints as "x" and not as
        // "S::x".
        name.ScopedName(scoped_ref_record(m.name), scoped_ref_record(r->name), options);
        words.PrependTight(member);
        Type(m.type, words, options);
        indent = saved;
        out_ += ";";
    }
    --aggregateDepth_;
    NewLine(indent);
    out_ += "}";
}

// Writes the outer scopes first by recursion. stop is a scope to be left out along with what
// encloses it; null asks for the full path.
void Printer::ScopedName(const scoped_name_rec* r, const scoped_name_rec* stop, unsigned options) {
    TvDepthGuard guard;
    if (!r) return;
    switch (r->kind) {
    case Scoped_NAME: {
        const scoped_name_rec* parent = scoped_ref_record(r->parent);
        if (!(options & TV_PRINT_INTERNAL_SCOPES)) {
            // Scopes with flag 2 are passed over unless internal scopes are asked for. The step
            // count stops a chain of parents that loops.
            for (int steps = 0; parent && parent != stop && parent->kind == Scoped_NAME && (parent->ns_flags & 2);
                 ++steps) {
                if (steps > TvDepthGuard::kLimit) TvFatal("Type references nest too deeply");
                parent = scoped_ref_record(parent->parent);
            }
        }
        if (parent && parent != stop) {
            ScopedName(parent, stop, options);
            out_ += "::";
        }
        out_ += r->identifier ? r->identifier : "";
        return;
    }
    case Scoped_OVERLOAD: {
        ScopedName(scoped_ref_record(r->target), stop, options);
        if (options & TV_PRINT_OVERLOAD_PARAMS) {
            std::uint32_t flags = 0;
            type_TAN t = r->type;
            for (int steps = 0; t.code == kTanRecord && t.record &&
                                (t.record->kind == TV_FUNC_ATTRIBUTE || t.record->kind == TV_TYPEDEF);
                 ++steps) {
                if (steps > TvDepthGuard::kLimit) TvFatal("Type references nest too deeply");
                if (t.record->kind == TV_FUNC_ATTRIBUTE) flags |= t.record->flag_word;
                t = t.record->base;
            }
            if (t.code != kTanRecord || !t.record || (t.record->kind != TV_FUNCTION1 && t.record->kind != TV_FUNCTION)) {
                TvInconsistency("strange overload type");
            }
            // The prototype flag makes Parameters list the types of an unprototyped function too.
            // It is set on a copy, so the shared record stays unchanged. Dump mode is taken out to
            // keep the list on one line.
            type_record prototyped = *t.record;
            prototyped.func_flags |= 1;
            Parameters(&prototyped, options & ~TV_PRINT_DUMP);
            if (flags & 0x20) out_ += " const";
            if (flags & 0x40) out_ += " volatile";
        } else {
            // Marks the overload by the index of its type record, or by the code when there is no
            // record, in at least four hexadecimal digits: 26 gives "(001a)".
            out_ += Format("(%04lx)", r->type.code == kTanRecord && r->type.record ? r->type.record->index : r->type.code);
        }
        return;
    }
    case Scoped_BLOCK:
        ScopedName(scoped_ref_record(r->target), stop, options);
        out_ += Format("{%lu}", r->block_number);
        return;
    case Scoped_TEMPLATE: Template(r, options, false); return;
    case Scoped_EXPLICIT_SPECIALIZATION:
        out_ += "template<> ";
        // The added option keeps Template from writing the "[with ...]" part for a specialization.
        ScopedName(scoped_ref_record(r->target), stop, options | TV_PRINT_SPECIALIZATION);
        return;
    case Scoped_TEMPLATE_SIGNATURE: out_ += "$template signature$"; return;
    case Scoped_TEMPLATE_PARAMETER_LIST: out_ += "$template parameter list$"; return;
    default: TvRecordError("print_scoped_name", "unexpected kind", 0, 0);
    }
}

// Writes the name of parameter i when paramNames is set and the argument bound to it otherwise. An
// index past the end writes nothing, which matters because Template passes numbers taken from a
// format text.
void Printer::TemplateArg(const scoped_name_rec* t, std::size_t i, unsigned options, bool paramNames) {
    if (paramNames) {
        const scoped_name_rec* list = scoped_ref_record(t->param_list);
        if (list && list->kind == Scoped_TEMPLATE_PARAMETER_LIST && i < list->params.size()) {
            ScopedName(scoped_ref_record(list->params[i].name), nullptr, options);
        }
        return;
    }
    if (i >= t->args.size()) return;
    const tv_template_arg& a = t->args[i];
    if (a.kind == 1) {
        DeclWords fresh;
        Type(a.type, fresh, options);
    } else if (a.kind >= 2 && a.kind <= 7) {
        // A function given as an argument shows its parameters, so that overloads can be told
        // apart.
        ScopedName(scoped_ref_record(a.ref), nullptr, options | TV_PRINT_OVERLOAD_PARAMS);
    } else {
        TvFatal("Unknown Template_arg (3)");
    }
}

void Printer::TemplateWithArgs(const scoped_name_rec* r, unsigned options, bool paramNames) {
    ScopedName(scoped_ref_record(r->target), nullptr, options);
    bool any = false;
    for (const tv_template_arg& a : r->args) any = any || (a.arg_flags & 1);
    if (!any) return;
    out_ += "<";
    // Arguments are written up to the first one without flag 1.
    for (std::size_t i = 0; i < r->args.size() && (r->args[i].arg_flags & 1); ++i) {
        if (i) out_ += ", ";
        TemplateArg(r, i, options, paramNames);
    }
    out_ += ">";
}

void Printer::Template(const scoped_name_rec* r, unsigned options, bool paramNames) {
    const scoped_name_rec* signature = scoped_ref_record(r->signature);
    // Without a signature the text is the target and its arguments. With one, the name of the
    // signature's target is a format: "%0t" inserts signature type 0, "%1p" parameter 1 and "%0n"
    // the name with its arguments, while other characters are copied.
    if (!signature || signature->kind != Scoped_TEMPLATE_SIGNATURE) {
        TemplateWithArgs(r, options, paramNames);
        return;
    }
    const bool withBindings = !(options & TV_PRINT_SPECIALIZATION) && !paramNames && !r->args.empty();
    // The text then speaks of the parameters by name, and the arguments follow at the end, as in
    // "[with T=int]".
    if (withBindings) paramNames = true;
    const char* format = scoped_identifier(scoped_ref_record(signature->target));
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p != '%' || !(p[1] >= '0' && p[1] <= '9')) {
            out_ += *p;
            continue;
        }
        std::size_t n = 0;
        // Reads the number and stops on the letter, which the step of the for loop then passes:
        // "%12t" gives n = 12.
        ++p;
        while (*p >= '0' && *p <= '9') n = n * 10 + static_cast<std::size_t>(*p++ - '0');
        if (*p == 'n') {
            TemplateWithArgs(r, options, paramNames);
        } else if (*p == 'p') {
            TemplateArg(r, n, options, paramNames);
        } else if (*p == 't') {
            if (n < signature->sig_types.size()) {
                DeclWords fresh;
                Type(signature->sig_types[n], fresh, options & ~(TV_PRINT_KEYWORD | TV_PRINT_VOID_PARAMS));
            }
        } else {
            TvFatal("Unknown template signature (1)");
        }
    }
    if (!withBindings) return;
    std::vector<const scoped_name_rec*> levels;
    // Walks outwards through parents and targets. Inserting at the front puts the outermost
    // template first in the bindings.
    for (const scoped_name_rec* s = r; s && levels.size() <= static_cast<std::size_t>(TvDepthGuard::kLimit);) {
        if (s->kind == Scoped_TEMPLATE) levels.insert(levels.begin(), s);
        if (s->kind == Scoped_NAME) s = scoped_ref_record(s->parent);
        else if (s->kind >= Scoped_OVERLOAD && s->kind <= Scoped_EXPLICIT_SPECIALIZATION) s = scoped_ref_record(s->target);
        else break;
    }
    out_ += "[with ";
    bool first = true;
    for (const scoped_name_rec* level : levels) {
        for (std::size_t i = 0; i < level->args.size(); ++i) {
            if (!first) out_ += ", ";
            first = false;
            TemplateArg(level, i, options, true);
            out_ += "=";
            TemplateArg(level, i, options, false);
        }
    }
    out_ += "]";
}

void Printer::TypedefList() {
    // Printing a base can add further typedefs to typedefs_, so the loop goes by index and reads
    // the size again at each turn; iterators would not survive the growth. The added ones are
    // listed in the same run.
    for (std::size_t i = 0; i < typedefs_.size(); ++i) {
        type_record* t = typedefs_[i];
        if (t->kind != TV_TYPEDEF) TvFatal("Unknown sub_tag typedefish (1)");
        out_ += "    typedef ";
        std::string name;
        Printer namePrinter(u_, name);
        namePrinter.ScopedName(scoped_ref_record(t->name), nullptr, kTvNameOptions);
        DeclWords words;
        words.PrependTight(name);
        // Prints the base rather than the typedef, which could otherwise answer with its own name.
        Type(t->base, words, kTvNameOptions);
        out_ += ";\n";
    }
}

void ToSink(const std::string& text, strbuf* sink) {
    // A null sink is accepted and drops the text.
    if (sink) strbuf_append(sink, text.c_str());
}

}  // namespace

std::string print_type_text(type_universe* universe, type_TAN type, unsigned options) {
    std::string text;
    Printer printer(universe, text);
    DeclWords words;
    printer.Type(type, words, options);
    return text;
}

void print_type(type_universe* universe, type_TAN type, unsigned options, strbuf* sink) {
    std::string text;
    Printer printer(universe, text);
    DeclWords words;
    // Text written before an exception still reaches the sink, and the exception then goes on to
    // the caller.
    try {
        printer.Type(type, words, options);
    } catch (...) {
        ToSink(text, sink);
        throw;
    }
    ToSink(text, sink);
}

const char* scoped_name_text(type_universe* universe, const scoped_name_rec* record) {
    if (!record) return GeInternText("");
    // A plain global name is returned straight from its record. Other text is interned below,
    // because the local string ends with the call while the caller keeps the pointer.
    if (record->kind == Scoped_NAME && record->parent == kGlobalScope && record->identifier && *record->identifier) {
        return record->identifier;
    }
    std::string text;
    Printer printer(universe, text);
    printer.ScopedName(record, nullptr, kTvNameOptions);
    return GeInternText(text.c_str());
}

std::string print_scoped_name_text(type_universe* universe, const scoped_name_rec* record, unsigned options) {
    std::string text;
    Printer printer(universe, text);
    printer.ScopedName(record, nullptr, options);
    return text;
}

namespace {

// Appends to a string owned by the caller, so that the part written before an exception is not
// lost.
void Describe(type_universe* universe, type_TAN type, scoped_name_rec* name, int indent, bool dump, bool typedefList,
              std::string& text) {
    Printer printer(universe, text);
    printer.indent = indent;
    text += std::string(static_cast<std::size_t>(indent), ' ');
    DeclWords words;
    // The name goes in before the type is unwrapped, so that pointers and suffixes gather around
    // it.
    if (name) words.PrependTight(scoped_name_text(universe, scoped_primary(name)));
    printer.Type(type, words, kTvNameOptions | (dump ? TV_PRINT_DUMP : 0u));
    if (!typedefList) return;
    text += ";\n";
    printer.TypedefList();
}

}  // namespace

std::string describe_declaration(type_universe* universe, type_TAN type, scoped_name_rec* name, int indent,
                                 bool dump, bool typedefList) {
    std::string text;
    Describe(universe, type, name, indent, dump, typedefList, text);
    return text;
}

void describe_declaration(type_universe* universe, type_TAN type, scoped_name_rec* name, int indent, bool dump,
                          bool typedefList, strbuf* sink) {
    std::string text;
    try {
        Describe(universe, type, name, indent, dump, typedefList, text);
    } catch (...) {
        ToSink(text, sink);
        throw;
    }
    ToSink(text, sink);
}
