/*
 * Resolves type references and fields, and assembles the text of a declaration from the inside
 * out. A Declarator starts with the name, puts stars and words in front of it and suffixes behind
 * it, and WriteAfter finally sets the head type before the whole. Two pieces of state steer this:
 * the kind of the front piece decides on spaces, and prefixed_ tells whether a suffix needs
 * parentheses first.
 */
#include "debugger/kernel/dwarf/PaTypeDwarf.h"

#include <ostream>

#include "debugger/kernel/dwarf/PaTypeImplDwarf.h"

namespace dbginfo {

namespace PaTypeDwarf {

const PaType* TypeRef::Type() const { return cell_ ? cell_->type->Type() : nullptr; }

// An empty reference counts as missing too, not just one whose type is marked nonexistent.
bool TypeRef::Missing() const { return !cell_ || cell_->type->IsNonexistent(); }

void Declarator::AddFront(const std::string& text, Kind kind) {
    if (!pieces_.empty()) {
        // A word is set apart from a star, a name or another word; a star binds to what follows
        // it unless that is a qualifier word (`* const`).
        const bool space = kind == Kind::kWord ? front_ != Kind::kSuffix && front_ != Kind::kOpen
                                               : front_ == Kind::kWord;
        if (space) pieces_.front().insert(0, " ");
    }
    pieces_.push_front(text);
    front_ = kind;
}

void Declarator::AddName(const std::string& name) {
    if (name.empty()) return;
    AddFront(name, Kind::kName);
    prefixed_ = false;
}

// Pending qualifiers belong to this pointer and stand to the right of its star, so they go in
// front first. With const pending and the name p, the result is "* const p".
void Declarator::AddPointer(const std::string& star) {
    const std::string qualifiers = TakeQualifiers();
    if (!qualifiers.empty()) AddFront(qualifiers, Kind::kWord);
    AddFront(star, Kind::kStar);
    prefixed_ = true;
}

void Declarator::AddWord(const std::string& word) {
    AddFront(word, Kind::kWord);
    prefixed_ = true;
}

// Needed before a suffix when something was last put in front: "*p" becomes "(*p)", and adding
// "[3]" gives "(*p)[3]" instead of "*p[3]".
void Declarator::Parenthesize() {
    if (!prefixed_) return;
    pieces_.push_front("(");
    pieces_.push_back(")");
    front_ = Kind::kOpen;
    prefixed_ = false;
}

void Declarator::AddSuffix(const std::string& text) {
    // Without a name the suffix is also the front piece, and a word placed before it then gets no
    // space.
    if (pieces_.empty()) front_ = Kind::kSuffix;
    pieces_.push_back(text);
    prefixed_ = false;
}

// Clears the set while reading it, so each qualifier is written once, by the next pointer or by
// the head.
std::string Declarator::TakeQualifiers() {
    std::string text;
    for (const auto& [bit, word] : {std::pair{kConst, "const"}, {kVolatile, "volatile"}, {kRestrict, "restrict"}}) {
        if (!(qualifiers_ & bit)) continue;
        if (!text.empty()) text += ' ';
        text += word;
    }
    qualifiers_ = 0;
    return text;
}

void Declarator::Write(std::ostream& stream) const {
    for (const std::string& piece : pieces_) stream << piece;
}

void Declarator::WriteAfter(std::ostream& stream, const std::string& head) {
    const std::string qualifiers = TakeQualifiers();
    if (!qualifiers.empty()) stream << qualifiers << ' ';
    stream << head;
    if (!Empty()) stream << ' ';
    Write(stream);
}

const PaDataType* Field::Type() const {
    const PaType* facade = type.Type();
    return facade ? facade->AsDataType() : nullptr;
}

// Both output arguments are set even when the field is no base and the result is null.
const PaDataType* Field::AsBase(bool& isVirtualBase, int& access) const {
    isVirtualBase = isVirtual;
    access = static_cast<int>(accessibility);
    return base ? Type() : nullptr;
}

}  // namespace PaTypeDwarf

}  // namespace dbginfo
