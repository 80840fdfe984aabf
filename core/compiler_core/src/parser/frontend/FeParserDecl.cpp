// Declarations: specifiers, declarators, struct, union and enum bodies, the declaration of
// variables, routines and typedef names, and function definitions with K&R parameter lists.

#include <algorithm>
#include <unordered_map>

#include "core/compiler_core/src/parser/frontend/FeFrontEndState.h"
#include "core/compiler_core/src/parser/frontend/FeParser.h"

namespace fe {

namespace {

// Report takes a plain message number, so a named FeMessage has to pass through here first.
constexpr std::uint32_t M(FeMessage message) { return static_cast<std::uint32_t>(message); }

// Indexes into the counts that DeclarationSpecifiers fills and FinishSpecifiers reads; kSpecCount
// sizes the array. Counting instead of tracking a state makes the order of the words irrelevant:
// "long unsigned int" and "unsigned int long" give the same counts and so the same type.
enum Spec { kVoid, kChar, kShort, kInt, kLong, kFloat, kDouble, kSigned, kUnsigned, kSpecCount };

// Looks through type references first, so a name declared with a typedef of a function type counts
// as a function as well.
bool IsFunction(const TypeRecord* type) { return SkipTypeRefs(type)->kind == TypeKind::Routine; }
bool IsVoid(const TypeRecord* type) { return SkipTypeRefs(type)->kind == TypeKind::Void; }

// Rounds up to a multiple of the alignment: 5 with alignment 4 gives (5 + 3) / 4 * 4 = 8, and 8
// stays 8. An alignment of 0 or 1 returns the value unchanged, which also keeps the division away
// from 0.
std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

}  // namespace

// Answers from the next token alone and consumes nothing, so ParameterList and FunctionDefinition
// can ask before they commit to a declaration. A new specifier keyword has to be listed here as
// well as in DeclarationSpecifiers.
bool Parser::StartsDeclaration() {
    const Tok& tok = Peek();
    if (tok.cls == TokClass::Keyword) {
        switch (tok.keyword) {
        case Keyword::Auto: case Keyword::Char: case Keyword::Const: case Keyword::Double: case Keyword::Enum:
        case Keyword::Extern: case Keyword::Float: case Keyword::Int: case Keyword::Long: case Keyword::Register:
        case Keyword::Short: case Keyword::Signed: case Keyword::Static: case Keyword::Struct:
        case Keyword::Typedef: case Keyword::Union: case Keyword::Unsigned: case Keyword::Void:
        case Keyword::Volatile: case Keyword::Restrict: case Keyword::Attribute:
            return true;
        default:
            return false;
        }
    }
    // A typedef name is spelled like any other identifier; the current bindings alone tell whether
    // it starts a declaration.
    return IsTypedefName(tok);
}

// Applies one attribute keyword, which the caller takes from the input afterwards. Among the
// specifiers, qualifiers is the specifiers' own word; after a "*", inDeclarator is true,
// qualifiers belongs to that one pointer level and spec is left untouched.
void Parser::AttributeKeywordSpec(const Tok& tok, DeclSpec& spec, bool inDeclarator, std::uint64_t& qualifiers) {
    const AttributeKeyword* keyword = tok.attribute;
    if (keyword == nullptr)
        return;
    // Outside the extended language the keyword is reported and has no effect, but the parse goes
    // on behind it. A message number of the keyword's own goes before the general one.
    if (!Config().extendedLanguage) {
        const std::uint32_t message = keyword->disabledMessage != 0 ? keyword->disabledMessage
                                                                    : M(FeMessage::KeywordNeedsExtended);
        Report(message, tok.position, tok.text, nullptr, keyword->hint);
        return;
    }
    // What qualifies the declared entity rather than the type written: a function kind or a
    // code memory can only be placed once the declarator has shown a function.
    const bool codeMemory = keyword->tokenClass == AttributeClass::MemoryAttribute && keyword->dataNumber < 0;
    // Type attributes and code memories among the specifiers are set aside and end here. An object
    // attribute is set aside too but also goes on to the switch, which sets its bit. A data memory
    // skips this block and qualifies the type directly.
    if (!inDeclarator && (keyword->tokenClass != AttributeClass::MemoryAttribute || codeMemory)) {
        spec.entityKeywords.push_back(keyword);
        if (keyword->tokenClass != AttributeClass::ObjectAttribute)
            return;
    }
    switch (keyword->tokenClass) {
    case AttributeClass::MemoryAttribute: {
        // The function number comes into play just for a code memory written after a "*", since a
        // code memory among the specifiers has already returned above.
        const std::int16_t memory = keyword->dataNumber >= 0 ? keyword->dataNumber : keyword->functionNumber;
        // Naming the same memory twice is accepted; a different one is reported, and the later one
        // wins.
        if ((qualifiers & kQualMemory) != 0 && ((qualifiers >> kQualMemoryShift) & 0xff) != std::uint64_t(memory))
            Report(1065, tok.position);
        // The old number must be cleared before the new one is put in: memory 1 followed by memory
        // 2 would otherwise read as 3. The kQualMemory flag is what tells memory number 0 from no
        // memory at all.
        qualifiers = (qualifiers & ~(0xffULL << kQualMemoryShift)) | kQualMemory |
                     (std::uint64_t(memory & 0xff) << kQualMemoryShift);
        break;
    }
    // Reached for attributes after a "*", as those among the specifiers were set aside above. A
    // repeated attribute is reported and stays set; kQualTypeAttributes is set along with the
    // attribute's own bit.
    case AttributeClass::TypeAttribute: {
        const std::int16_t bit = keyword->dataNumber >= 0 ? keyword->dataNumber : keyword->functionNumber;
        if (bit >= 0 && bit < 32) {
            const std::uint64_t mask = 1ULL << (kQualAttributeShift + bit);
            if ((qualifiers & mask) != 0)
                Report(1078, tok.position);
            qualifiers |= kQualTypeAttributes | mask;
        }
        break;
    }
    // An object attribute describes the declared object, so after a "*" it does nothing. Its
    // number selects one of 128 bits in four words: number 37 is word 37 / 32 = 1, bit 37 % 32 =
    // 5.
    case AttributeClass::ObjectAttribute: {
        if (inDeclarator)
            break;
        const std::int16_t bit = keyword->dataNumber >= 0 ? keyword->dataNumber : keyword->functionNumber;
        if (bit >= 0 && bit < 128)
            spec.objectAttributes[bit / 32] |= 1u << (bit % 32);
        break;
    }
    }
}

// Reads specifiers until a token cannot continue them and leaves that token unread.
// FinishSpecifiers runs in every case, so spec.type is filled in even when nothing was read; the
// result tells whether there was a specifier. With allowStorage false, register is the one storage
// class accepted.
bool Parser::DeclarationSpecifiers(DeclSpec& spec, bool allowStorage) {
    int counts[kSpecCount] = {};
    spec.position = Peek().position;
    Position typePosition = spec.position;
    for (;;) {
        const Tok& tok = Peek();
        if (tok.cls == TokClass::Identifier) {
            // An identifier can name the type just while no type has been seen. In "unsigned T;"
            // the T is the name being declared even if an outer typedef is called T, while in
            // "const T x;" T is still the type, because qualifiers are not counted.
            if (spec.type != nullptr || std::any_of(counts, counts + kSpecCount, [](int c) { return c > 0; }))
                break;
            const Binding* b = Lookup(tok.ident);
            if (b == nullptr || b->kind != Binding::Kind::Typedef)
                break;
            // Records that the typedef was named, since a scope's type list leaves out the
            // typedefs that nobody named.
            const_cast<Binding*>(b)->referenced = true;
            spec.type = b->type;
            spec.typeGiven = spec.any = true;
            Take();
            continue;
        }
        if (tok.cls != TokClass::Keyword)
            break;
        // A copy, because the struct, union and enum branch still needs this token's keyword and
        // position after Take and after a whole body has been read, when the lookahead holds other
        // tokens.
        const Tok t = tok;
        // Typedef counts as a storage class, as in C's grammar, so "typedef static" is two of
        // them. The first one stands and a second is reported. storageGiven is set even for a
        // refused class, so callers can tell that one was written.
        auto storage = [&](StorageClass s, bool isTypedef) {
            if (spec.storageGiven)
                Report(M(FeMessage::TwoStorageClasses), t.position);
            else if (!allowStorage && s != StorageClass::Register)
                Report(M(FeMessage::BadParameterStorage), t.position);
            else {
                spec.storage = s;
                spec.typedefSpec = isTypedef;
            }
            spec.storageGiven = true;
        };
        switch (t.keyword) {
        case Keyword::Typedef: storage(StorageClass::None, true); break;
        case Keyword::Extern: storage(StorageClass::Extern, false); break;
        case Keyword::Static: storage(StorageClass::Static, false); break;
        case Keyword::Auto: storage(StorageClass::Automatic, false); break;
        case Keyword::Register: storage(StorageClass::Register, false); break;
        case Keyword::Const: spec.qualifiers |= kQualConst; break;
        case Keyword::Volatile: spec.qualifiers |= kQualVolatile; break;
        case Keyword::Restrict: spec.qualifiers |= kQualRestrict; break;
        case Keyword::Void: ++counts[kVoid]; break;
        case Keyword::Char: ++counts[kChar]; break;
        case Keyword::Short: ++counts[kShort]; break;
        case Keyword::Int: ++counts[kInt]; break;
        case Keyword::Long: ++counts[kLong]; break;
        case Keyword::Float: ++counts[kFloat]; break;
        case Keyword::Double: ++counts[kDouble]; break;
        case Keyword::Signed: ++counts[kSigned]; break;
        case Keyword::Unsigned: ++counts[kUnsigned]; break;
        case Keyword::Struct:
        case Keyword::Union:
        case Keyword::Enum: {
            // The keyword is taken here, and the specifier functions read on to the end of the tag
            // or body. That is why this branch leaves with continue: the Take at the bottom of the
            // loop would swallow the token after the specifier.
            Take();
            if (spec.type != nullptr)
                Report(M(FeMessage::BadTypeSpecifiers), t.position);
            const TypeRecord* made = t.keyword == Keyword::Enum ? EnumSpecifier()
                                                                : StructOrUnion(t.keyword == Keyword::Union);
            spec.type = made;
            spec.typeGiven = spec.any = spec.tagDeclared = true;
            typePosition = t.position;
            continue;
        }
        case Keyword::Attribute: AttributeKeywordSpec(t, spec, false, spec.qualifiers); break;
        // Leaves the switch and the loop at once, with the token unread for the declarator or
        // statement that follows.
        default: goto done;
        }
        // Moves the position at which a bad combination is reported to the latest type word. The
        // first test relies on the order of the Keyword enumeration: volatile, restrict and the
        // attribute keywords come after Void there and move the position too.
        if (t.keyword >= Keyword::Void || t.keyword == Keyword::Char || t.keyword == Keyword::Short ||
            t.keyword == Keyword::Int || t.keyword == Keyword::Long || t.keyword == Keyword::Float ||
            t.keyword == Keyword::Double || t.keyword == Keyword::Signed || t.keyword == Keyword::Unsigned) {
            typePosition = t.position;
        }
        spec.any = true;
        Take();
    }
done:
    FinishSpecifiers(spec, counts, typePosition);
    return spec.any;
}

// Turns the counted words into one type record and applies the qualifiers. A wrong combination is
// reported once and still gives a type, so the declaration goes on and its name becomes known.
void Parser::FinishSpecifiers(DeclSpec& spec, int counts[], Position where) {
    const int basic = counts[kVoid] + counts[kChar] + counts[kShort] + counts[kInt] + counts[kLong] +
                      counts[kFloat] + counts[kDouble] + counts[kSigned] + counts[kUnsigned];
    if (basic > 0) {
        spec.typeGiven = true;
        const bool sign = counts[kSigned] > 0, unsign = counts[kUnsigned] > 0;
        // A type that came from a tag or a typedef cannot be combined with a basic word, and no
        // basic word may be repeated. "long long" therefore counts kLong as 2, is reported, and
        // goes on as long.
        bool bad = spec.type != nullptr || (sign && unsign) || counts[kSigned] > 1 || counts[kUnsigned] > 1 ||
                   counts[kVoid] > 1 || counts[kChar] > 1 || counts[kShort] > 1 || counts[kInt] > 1 ||
                   counts[kLong] > 1 || counts[kFloat] > 1 || counts[kDouble] > 1;
        const TypeRecord* type = nullptr;
        const int others = counts[kVoid] + counts[kChar] + counts[kShort] + counts[kLong] + counts[kFloat] +
                           counts[kDouble];
        if (counts[kVoid]) {
            bad |= basic != 1;
            type = VoidType();
        } else if (counts[kFloat]) {
            bad |= basic != 1;
            type = FloatType(FloatKind::Float);
        } else if (counts[kDouble]) {
            // Besides double itself just long may stand here. "long double" has basic = 2 = 1 + 1
            // and passes; "unsigned double" also has basic = 2 but the sum is 1, so it is
            // reported.
            bad |= basic != counts[kDouble] + counts[kLong] || counts[kInt] > 0;
            type = FloatType(counts[kLong] ? FloatKind::LongDouble : FloatKind::Double);
        } else if (counts[kChar]) {
            // Signs are allowed but no length and no int. Plain, signed and unsigned char are
            // three distinct types in C, so a char without a sign keeps a kind of its own.
            bad |= counts[kShort] || counts[kLong] || counts[kInt];
            type = IntegerType(sign ? IntegerKind::SignedChar : unsign ? IntegerKind::UnsignedChar : IntegerKind::Char);
        } else if (counts[kShort]) {
            // An int beside short is redundant and accepted: "short int" and "short" are the same
            // type. The long branch accepts it in the same way.
            bad |= counts[kLong] > 0;
            type = IntegerType(unsign ? IntegerKind::UnsignedShort : IntegerKind::Short);
        } else if (counts[kLong]) {
            type = IntegerType(unsign ? IntegerKind::UnsignedLong : IntegerKind::Long);
        } else {
            // What remains is int, signed or unsigned in some mix, so "unsigned" alone becomes
            // unsigned int.
            type = IntegerType(unsign ? IntegerKind::UnsignedInt : IntegerKind::Int);
        }
        (void)others;
        if (bad)
            Report(M(FeMessage::BadTypeSpecifiers), where);
        // A type from a tag or typedef is kept when basic words were wrongly added to it; the
        // words are dropped.
        if (spec.type == nullptr)
            spec.type = type;
    }
    if (spec.type == nullptr)
        spec.type = IntegerType(IntegerKind::Int);   // C90's implicit int
    // The qualifiers go onto the specifiers' type before a declarator is read: in "const int *p"
    // the const belongs to the int, and p itself stays modifiable. An installed hook takes the
    // place of MakeQualifiedType. The keywords set aside in entityKeywords are not applied here
    // but handed on by MakeDeclarationRecord.
    const std::uint64_t qualifiers = spec.qualifiers & (kQualConst | kQualVolatile | kQualRestrict | kQualMemory |
                                                        kQualTypeAttributes | (0xffULL << kQualMemoryShift) |
                                                        (0xffffffffULL << kQualAttributeShift));
    if ((qualifiers & kQualLowBits) != 0) {
        const auto& apply = InstalledHooks().applyQualifiers;
        spec.type = apply ? apply(spec.type, qualifiers) : MakeQualifiedType(spec.type, qualifiers);
    }
}

// Reads what follows the struct or union keyword. A tag with a body defines the type, a tag before
// ";" declares it in this scope, and a tag alone refers to a visible type or introduces one. The
// record is bound before the body is read, so members can point to their own struct.
const TypeRecord* Parser::StructOrUnion(bool isUnion) {
    const TypeKind kind = isUnion ? TypeKind::Union : TypeKind::Struct;
    std::uint32_t ident = 0;
    Position position = Peek().position;
    if (Peek().cls == TokClass::Identifier || (Peek().cls == TokClass::Keyword && Peek().keyword == Keyword::None)) {
        ident = Peek().ident;
        Take();
    }
    const bool body = Is(Punct::LBrace);
    if (ident == 0 && !body) {
        Report(M(FeMessage::ExpectedIdentifier), Peek().position);
        return ErrorType();
    }
    TypeRecord* record = nullptr;
    if (ident != 0) {
        // With a body or as "struct S;", the tag belongs to the current scope, so an outer struct
        // S is not looked at and gets hidden. In "struct S *p;" the outer S is meant, and the
        // search goes through all scopes.
        const bool declarationOnly = !body && Is(Punct::Semicolon);
        Binding* found = LookupTag(ident, body || declarationOnly);
        if (found != nullptr) {
            const TypeRecord* type = found->type;
            if (type->kind != kind) {
                Report(M(FeMessage::TagKindMismatch), position, Name(ident));
            } else {
                record = const_cast<TypeRecord*>(type);
                // A record no longer in incomplete_ already has its members. A second body is
                // reported and read into a new record, so the first definition and the objects
                // declared with it keep their layout.
                if (body && !incomplete_.count(record)) {
                    Report(M(FeMessage::StructRedefinition), position, Name(ident));
                    record = nullptr;
                }
            }
        }
        if (record == nullptr) {
            record = il_.Make<TypeRecord>();
            record->kind = kind;
            record->tag = KeptName(ident);
            record->alignment = 1;
            // The mark stays until StructBody has finished. While it is there, BuildType refuses
            // arrays of the type and StructBody refuses members of it, but pointers to it can be
            // built.
            incomplete_[record] = true;
            BindTag(ident, position, record);
        }
    } else {
        record = il_.Make<TypeRecord>();
        record->kind = kind;
        record->alignment = 1;
        // A type without a tag gets a made-up one, "__T1" for the first. Enumerations draw from
        // the same counter, so the numbers do not repeat within a unit.
        record->classFlags = kClassGeneratedTag;
        record->generatedTag = il_.Text("__T" + std::to_string(++generatedTags_));
        incomplete_[record] = true;
    }
    if (body) {
        // Listed before its body is read, so an outer struct stands in the scope's list ahead of
        // the structs defined inside it. A struct without a body is not listed.
        CurrentScope().types.push_back(record);
        StructBody(record, isUnion);
    }
    return record;
}

// Reads the members and lays them out in the same pass. offset is the next free byte for an
// ordinary member, and size is the furthest byte reached, or the largest member in a union. The
// record gets its size and alignment at the end, so they cannot be relied on while members are
// being read.
void Parser::StructBody(TypeRecord* record, bool isUnion) {
    const Position open = Take().position;
    if (!Nest(open))
        return;
    FieldRecord* last = nullptr;
    std::uint64_t offset = 0, size = 0;
    std::uint8_t alignment = 1;
    // The bit-field storage unit now being filled: its first byte, its size in bytes and the bits
    // already given out. The three mean something just while inUnit is true.
    std::uint64_t unitStart = 0, unitSize = 0, bitsUsed = 0;
    bool inUnit = false;
    std::vector<std::uint32_t> names;
    while (!Is(Punct::RBrace) && Peek().cls != TokClass::Eof && !stopped_) {
        DeclSpec spec;
        if (!DeclarationSpecifiers(spec, false) || spec.storageGiven) {
            if (!spec.any) {
                Report(M(FeMessage::ExpectedTypeSpecifier), Peek().position);
                SkipTo(true);
                continue;
            }
        }
        do {
            Declarator d;
            // A member that starts with ":" is an unnamed bit-field and has no declarator, so its
            // type is the specifiers' type. For a named one the colon turns up after the
            // declarator, and the flag is set there.
            bool bitField = Is(Punct::Colon);
            if (!bitField && !ParseDeclarator(d, false, true)) {
                SkipTo(true);
                break;
            }
            const TypeRecord* type = bitField ? spec.type : BuildType(d.top, spec.type, d.position);
            std::uint64_t width = 0;
            Position widthAt = Peek().position;
            if (Accept(Punct::Colon)) {
                bitField = true;
                SsValue value(SsTypeOf(IntegerType(IntegerKind::Int)));
                if (IntegerConstantExpr(value, widthAt)) {
                    const std::int64_t w = ValueAsInt64(value);
                    const TypeRecord* skipped = SkipTypeRefs(type);
                    // A width may not be negative or exceed its type: with a 16-bit int, 16 passes
                    // and 17 is reported. Width 0 is reserved for unnamed bit-fields. After a
                    // report the width stays 0, so the field takes no bits and layout goes on.
                    if (!IsIntegralType(type))
                        Report(M(FeMessage::BitFieldType), widthAt);
                    else if (w < 0 || std::uint64_t(w) > skipped->size * 8 || (w == 0 && d.ident != 0))
                        Report(M(FeMessage::BadBitFieldWidth), widthAt, d.ident ? Name(d.ident) : "");
                    else
                        width = std::uint64_t(w);
                }
            }
            const TypeRecord* skipped = SkipTypeRefs(type);
            // A member needs a complete object type. A struct that contains itself is caught here
            // because its record is still in incomplete_ at this point; an enumeration without a
            // body passes, since it has the size of int from the start.
            if (!bitField && (IsFunction(type) || IsVoid(type) || (incomplete_.count(skipped) && skipped->kind != TypeKind::Integer) ||
                              (skipped->kind == TypeKind::Array && skipped->elementCount == 0))) {
                Report(M(IsFunction(type) ? FeMessage::NotAParameter : FeMessage::IncompleteType), d.position,
                       Name(d.ident));
                if (IsFunction(type))
                    Report(M(FeMessage::IncompleteType), d.position);
                // In a do-while loop, continue goes to the loop's condition, so the next
                // declarator after a comma is still read.
                continue;
            }
            if (d.ident != 0) {
                // The names are those of this body alone, so a nested struct can use the same
                // member names. A repeated name is reported and still laid out as a member.
                if (std::find(names.begin(), names.end(), d.ident) != names.end())
                    Report(M(FeMessage::DuplicateField), d.position, Name(d.ident));
                names.push_back(d.ident);
            }
            FieldRecord* field = il_.Make<FieldRecord>();
            field->name = d.ident ? KeptName(d.ident) : nullptr;
            field->type = type;
            field->flags = kFieldMember;
            const std::uint8_t fieldAlignment = std::max<std::uint8_t>(1, skipped->alignment);
            if (bitField) {
                field->flags |= kFieldBitField;
                // A type of size 0 gets a unit of two bytes, so a storage unit is never empty.
                const std::uint64_t storage = skipped->size == 0 ? 2 : skipped->size;
                if (isUnion) {
                    field->offset = 0;
                    field->bitOffset = 0;
                    size = std::max(size, storage);
                } else {
                    // A new unit begins when none is open, the field does not fit, the type's size
                    // differs or the width is 0. With a 2-byte int, "a:10, b:4, c:4" puts a at bit
                    // 0 and b at bit 10 of byte 0; c would need 14 + 4 = 18 bits, so it opens a
                    // unit at byte 2.
                    if (!inUnit || width == 0 || bitsUsed + width > unitSize * 8 || unitSize != storage) {
                        if (inUnit)
                            offset = unitStart + unitSize;
                        offset = AlignUp(offset, fieldAlignment);
                        unitStart = offset;
                        unitSize = storage;
                        bitsUsed = 0;
                        // Width 0 leaves the unit closed, which makes the next bit-field start a
                        // unit of its own even if it would have fitted before.
                        inUnit = width != 0;
                    }
                    field->offset = unitStart;
                    field->byteOffset = static_cast<std::uint32_t>(unitStart);
                    field->bitOffset = static_cast<std::uint8_t>(bitsUsed);
                    bitsUsed += width;
                    size = std::max(size, unitStart + unitSize);
                }
                field->bitWidth = static_cast<std::uint8_t>(width);
            } else {
                // An ordinary member starts behind the whole storage unit and does not use its
                // spare bits. After "int a:3" with a 2-byte int, a char goes to byte 2, not byte
                // 1.
                if (inUnit) {
                    offset = unitStart + unitSize;
                    inUnit = false;
                }
                if (isUnion) {
                    field->offset = 0;
                    size = std::max(size, skipped->size);
                } else {
                    // Pads up to the member's alignment: a char at 0 followed by a 4-byte member
                    // of alignment 4 puts the second at AlignUp(1, 4) = 4 and moves offset to 8.
                    offset = AlignUp(offset, fieldAlignment);
                    field->offset = offset;
                    field->byteOffset = static_cast<std::uint32_t>(offset);
                    offset += skipped->size;
                    size = std::max(size, offset);
                }
            }
            alignment = std::max(alignment, fieldAlignment);
            if (field->name == nullptr && !bitField)
                continue;
            if (last == nullptr)
                record->fields = field;
            else
                last->next = field;
            last = field;
        } while (Accept(Punct::Comma));
        if (!Expect(Punct::Semicolon))
            SkipTo(true);
    }
    Expect(Punct::RBrace);
    Unnest();
    // A body without a member is reported at its opening brace. Unnamed bit-fields are linked into
    // fields, so a struct made of those alone passes.
    if (names.empty() && record->fields == nullptr)
        Report(M(FeMessage::ExpectedDeclaration), open);
    // The configuration can ask for a minimum alignment that is stricter than what the members
    // need.
    alignment = std::max<std::uint8_t>(alignment, static_cast<std::uint8_t>(Config().minStructAlignment));
    record->alignment = alignment;
    // The size is rounded up so that in an array each element is aligned like the first: 9 bytes
    // with alignment 4 become 12.
    record->size = AlignUp(size, alignment);
    // From here on the type counts as complete. This has to wait until the size and alignment are
    // set, because the code that checks incomplete_ goes on to use them.
    incomplete_.erase(record);
}

// An enumeration is an integer record with the kIntegerEnum flag. It has the size of int as soon
// as it is made, so it can be used before its body; its entry in incomplete_ says just that no
// body has been read, which is why several checks exempt integer kinds.
const TypeRecord* Parser::EnumSpecifier() {
    std::uint32_t ident = 0;
    const Position position = Peek().position;
    if (Peek().cls == TokClass::Identifier) {
        ident = Peek().ident;
        Take();
    }
    const bool body = Is(Punct::LBrace);
    if (ident == 0 && !body) {
        Report(M(FeMessage::ExpectedIdentifier), Peek().position);
        return ErrorType();
    }
    TypeRecord* record = nullptr;
    if (ident != 0) {
        Binding* found = LookupTag(ident, body);
        if (found != nullptr) {
            // Structs, unions and enumerations share one name space for tags, so "enum S" after
            // "struct S" in the same scope is a mismatch. As after a second body, a new record is
            // made and the earlier one is left alone.
            if (found->type->kind != TypeKind::Integer || (found->type->integerFlags & kIntegerEnum) == 0) {
                Report(M(FeMessage::TagKindMismatch), position, Name(ident));
            } else if (body && !incomplete_.count(found->type)) {
                Report(M(FeMessage::StructRedefinition), position, Name(ident));
            } else {
                record = const_cast<TypeRecord*>(found->type);
            }
        }
    }
    if (record == nullptr) {
        // C90 does not allow "enum E" before E has its body, and this is reported in strict mode.
        // Otherwise E acts as an int until a body follows.
        if (!body && ident != 0 && Config().strictAnsi)
            Report(M(FeMessage::UnknownEnumTag), position, Name(ident));
        record = il_.Make<TypeRecord>();
        record->kind = TypeKind::Integer;
        record->integerKind = IntegerKind::Int;
        record->integerFlags = kIntegerEnum;
        const TypeRecord* intType = IntegerType(IntegerKind::Int);
        record->size = intType->size;
        record->alignment = intType->alignment;
        if (ident != 0) {
            record->tag = KeptName(ident);
            BindTag(ident, position, record);
        } else {
            record->classFlags = kClassGeneratedTag;
            record->generatedTag = il_.Text("__T" + std::to_string(++generatedTags_));
        }
        incomplete_[record] = true;
    }
    if (!body)
        return record;
    Take();
    CurrentScope().types.push_back(record);
    const TypeRecord* intType = IntegerType(IntegerKind::Int);
    // The value for the next enumerator that has none written. It is kept in int's own arithmetic,
    // so running past int's range shows up in the status bits below.
    SsValue next(SsTypeOf(intType));
    SsValue smallest = next, largest = next;
    bool any = false;
    Constant* last = nullptr;
    while (!Is(Punct::RBrace) && Peek().cls != TokClass::Eof && !stopped_) {
        if (Peek().cls != TokClass::Identifier) {
            Report(M(FeMessage::ExpectedIdentifier), Peek().position);
            SkipTo(true);
            break;
        }
        const Tok name = Take();
        if (Accept(Punct::Assign)) {
            Position where = Peek().position;
            SsValue value(SsTypeOf(intType));
            // If the expression cannot be evaluated, next keeps the running value and the list
            // goes on. A value outside int is reported and then brought into int's range.
            if (IntegerConstantExpr(value, where)) {
                if (!ValueFits(value, intType))
                    Report(M(FeMessage::EnumValueRange), where);
                next = ValueIn(value, intType);
            }
        }
        Binding* existing = Lookup(name.ident);
        // The depth of the innermost scope is scopes_.size() - 1, with file scope at 0. A binding
        // of that depth is a redeclaration; one of a smaller depth is merely hidden. The functions
        // below make the same test.
        if (existing != nullptr && existing->depth == static_cast<int>(scopes_.size()) - 1)
            Report(M(FeMessage::Redeclaration), name.position, name.text);
        // An enumerator has type int where it is used, as C90 says, while its Constant in the list
        // carries the enumeration's own type.
        Binding* b = Bind(Binding::Kind::EnumConstant, name.ident, name.position, intType);
        b->value = next;
        b->referenced = true;
        Constant* constant = il_.Make<Constant>();
        constant->name = KeptName(name.ident);
        constant->position = name.position;
        constant->type = record;
        constant->kind = ConstantKind::Integer;
        constant->integerText = ValueText(next);
        b->entity = constant;
        if (last == nullptr)
            record->enumerators = constant;
        else
            last->next = constant;
        last = constant;
        if (!any || next < smallest)
            smallest = next;
        if (!any || largest < next)
            largest = next;
        any = true;
        SsValue one(SsTypeOf(intType), 1);
        SsValue following = next + one;
        // The step past int's maximum matters just when the list goes on. An enumerator at the
        // maximum may stand last, with or without a comma after it: with a 16-bit int, "{ a =
        // 32767, }" is accepted. The Inexact bit by itself is not taken as an overflow.
        if ((following.Status() & ~SsWord(SsStatus::Inexact)) != 0 && !Is(Punct::RBrace) &&
            !(Is(Punct::Comma) && PeekSecond().cls == TokClass::Punct && PeekSecond().punct == Punct::RBrace)) {
            Report(M(FeMessage::EnumValueRange), Peek().position);
        }
        next = ValueIn(following, intType);
        // After a trailing comma the loop's condition sees the closing brace and ends, so "{ a, b,
        // }" is accepted without a message.
        if (!Accept(Punct::Comma))
            break;
    }
    Expect(Punct::RBrace);
    if (!any)
        Report(M(FeMessage::ExpectedIdentifier), Peek().position);
    // The smallest integer type that holds every value, as the target's minimal enumerations ask.
    if (Config().minimalEnums && any) {
        // Tried in this order, signed before unsigned at each width, and the first kind that holds
        // both extremes wins. With 8-bit chars, values 0 to 200 fail signed char and take unsigned
        // char; -1 to 200 fail both and take short. If nothing fits, the record stays an int.
        static const IntegerKind kCandidates[] = {IntegerKind::SignedChar, IntegerKind::UnsignedChar,
                                                  IntegerKind::Short, IntegerKind::UnsignedShort,
                                                  IntegerKind::Int, IntegerKind::UnsignedInt};
        for (const IntegerKind kind : kCandidates) {
            const TypeRecord* candidate = IntegerType(kind);
            if (ValueFits(smallest, candidate) && ValueFits(largest, candidate)) {
                record->integerKind = kind;
                record->size = candidate->size;
                record->alignment = candidate->alignment;
                break;
            }
        }
    }
    incomplete_.erase(record);
    return record;
}

// ---------------------------------------------------------------------------------------------
// Declarators
// ---------------------------------------------------------------------------------------------

bool Parser::ParseDeclarator(Declarator& d, bool allowAbstract, bool allowName) {
    // Collects the declarator as a tree of levels without making a type. The specifiers' type is
    // combined with it later by BuildType.
    if (!DeclaratorLevelParse(d.top, d, allowAbstract, allowName))
        return false;
    // The parameters of the declared name: the first suffix of the innermost level that has
    // the name, when no pointer lies between it and the name.
    std::vector<const DeclaratorLevel*> levels;
    for (const DeclaratorLevel* level = &d.top; level != nullptr; level = level->inner.get())
        levels.push_back(level);
    // Works outward from the level nearest the name, looking at suffixes before pointers because
    // suffixes bind tighter. "int (*f(int a))(char)" finds (int a), so f is a function; "int
    // (*p)(int)" meets the "*" first and stops, so p is not.
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        const DeclaratorLevel* level = *it;
        if (!level->suffixes.empty()) {
            // The pointer kept here leads into d's own suffix vector, so d.top must not be changed
            // or moved while functionSuffix is in use.
            if (level->suffixes.front().function)
                d.functionSuffix = &level->suffixes.front();
            break;
        }
        if (!level->pointers.empty())
            break;
    }
    return true;
}

// Reads one level: pointers, then a name or a parenthesised inner level, then array and function
// suffixes. The levels share the one d, so a name found at whatever depth ends up in d.ident.
// False means the error has been reported and the caller has to recover.
bool Parser::DeclaratorLevelParse(DeclaratorLevel& level, Declarator& d, bool allowAbstract, bool allowName) {
    DeclSpec ignored;
    // Each "*" collects its own qualifiers: in "* const *p" the first entry is const and the
    // second is 0, so p is a modifiable pointer to a const pointer.
    while (Is(Punct::Star)) {
        Take();
        std::uint64_t qualifiers = 0;
        for (;;) {
            const Tok& tok = Peek();
            if (tok.cls != TokClass::Keyword)
                break;
            if (tok.keyword == Keyword::Const)
                qualifiers |= kQualConst;
            else if (tok.keyword == Keyword::Volatile)
                qualifiers |= kQualVolatile;
            else if (tok.keyword == Keyword::Restrict)
                qualifiers |= kQualRestrict;
            else if (tok.keyword == Keyword::Attribute) {
                const Tok t = tok;
                AttributeKeywordSpec(t, ignored, true, qualifiers);
            } else
                break;
            Take();
        }
        level.pointers.push_back(qualifiers);
    }
    const Tok& tok = Peek();
    if (tok.cls == TokClass::Identifier && allowName) {
        d.ident = tok.ident;
        d.position = tok.position;
        Take();
    } else if (tok.cls == TokClass::Punct && tok.punct == Punct::LParen) {
        const Tok& next = PeekSecond();
        // An opening parenthesis can start an inner declarator or, where the name may be missing,
        // a parameter list. A typedef name behind it means parameters: with T a typedef, the
        // parameter "int (T)" is a function taking T, not an int called T.
        const bool nested = (next.cls == TokClass::Punct && (next.punct == Punct::Star || next.punct == Punct::LParen ||
                                                             next.punct == Punct::LBracket)) ||
                            (next.cls == TokClass::Identifier && allowName && !IsTypedefName(next)) ||
                            (next.cls == TokClass::Keyword && next.keyword == Keyword::Attribute);
        if (nested) {
            const Position open = Take().position;
            if (!Nest(open))
                return false;
            level.inner = std::make_unique<DeclaratorLevel>();
            const bool ok = DeclaratorLevelParse(*level.inner, d, allowAbstract, allowName);
            // Unnest comes before ok is looked at, so the nesting count is balanced after a failed
            // inner level too. The parameter list below does the same.
            Unnest();
            if (!ok)
                return false;
            if (!Expect(Punct::RParen))
                return false;
        } else if (!allowAbstract) {
            Report(M(FeMessage::ExpectedIdentifier), tok.position);
            return false;
        }
    } else if (!allowAbstract) {
        Report(M(FeMessage::ExpectedIdentifier), tok.position);
        return false;
    }
    // An unnamed declarator gets the position where the name would have stood; a sequence of 0
    // shows that no name has set it.
    if (d.position.sequence == 0)
        d.position = Peek().position;
    // Suffixes are kept in the order written, so "a[2][3]" stores 2 and then 3; BuildType reads
    // them backwards.
    for (;;) {
        if (Is(Punct::LBracket)) {
            DeclaratorLevel::Suffix suffix;
            suffix.position = Take().position;
            // Empty brackets leave countGiven false, and BuildType makes an array with element
            // count 0 of them, the mark of an unknown length. A size that was refused ends up the
            // same way.
            if (!Is(Punct::RBracket)) {
                Position where = Peek().position;
                SsValue value(SsTypeOf(IntegerType(Config().sizeKind)));
                if (IntegerConstantExpr(value, where)) {
                    const std::int64_t count = ValueAsInt64(value);
                    if (value.IsNegative())
                        Report(M(FeMessage::NegativeArraySize), where);
                    else if (count == 0)
                        Report(M(FeMessage::ArraySizeNotPositive), where);
                    else {
                        suffix.count = std::uint64_t(count);
                        suffix.countGiven = true;
                    }
                }
            }
            if (!Expect(Punct::RBracket))
                return false;
            level.suffixes.push_back(std::move(suffix));
        } else if (Is(Punct::LParen)) {
            DeclaratorLevel::Suffix suffix;
            suffix.function = true;
            suffix.position = Take().position;
            if (!Nest(suffix.position))
                return false;
            const bool ok = ParameterList(suffix);
            Unnest();
            if (!ok)
                return false;
            level.suffixes.push_back(std::move(suffix));
        } else {
            break;
        }
    }
    return true;
}

// Called with "(" already taken; on success ")" is taken too. "()" sets neither prototyped nor
// identifierList and so says nothing about the parameters. Otherwise the first token decides
// between a K&R list of names and a prototype.
bool Parser::ParameterList(DeclaratorLevel::Suffix& suffix) {
    if (Accept(Punct::RParen))
        return true;
    // How often each name already stands in the list: a name repeated is reported once for
    // every earlier parameter of that name, without comparing it with every earlier name.
    std::unordered_map<std::uint32_t, int> earlier;
    for (const ParamInfo& p : suffix.parameters)
        ++earlier[p.ident];
    const auto reportRepeats = [&](std::uint32_t ident, Position position, std::string_view text) {
        int& count = earlier[ident];
        for (int i = 0; i < count; ++i)
            Report(M(FeMessage::ParameterRedeclared), position, text);
        ++count;
    };
    // "f(a, b)" is a K&R list, but with T a typedef "f(T)" is a prototype. The names listed here
    // have no type yet; FunctionDefinition fills it in from the declarations before the body.
    if (Peek().cls == TokClass::Identifier && !IsTypedefName(Peek())) {
        suffix.identifierList = true;
        do {
            if (Peek().cls != TokClass::Identifier) {
                Report(M(FeMessage::ExpectedIdentifier), Peek().position);
                return false;
            }
            const Tok name = Take();
            reportRepeats(name.ident, name.position, name.text);
            ParamInfo info;
            info.ident = name.ident;
            info.position = name.position;
            suffix.parameters.push_back(info);
        } while (Accept(Punct::Comma));
        return Expect(Punct::RParen);
    }
    suffix.prototyped = true;
    for (;;) {
        // Nothing may follow the ellipsis, since the loop ends here and ")" is expected next. An
        // ellipsis without a parameter before it is reported.
        if (Is(Punct::Ellipsis)) {
            const Position where = Take().position;
            if (suffix.parameters.empty())
                Report(M(FeMessage::ExpectedTypeSpecifier), where);
            suffix.varArgs = true;
            break;
        }
        DeclSpec spec;
        const Position where = Peek().position;
        if (!StartsDeclaration()) {
            Report(M(FeMessage::ExpectedTypeSpecifier), where);
            return false;
        }
        DeclarationSpecifiers(spec, false);
        Declarator d;
        // Both flags are true because a prototype may name its parameters or leave the names out.
        if (!ParseDeclarator(d, true, true))
            return false;
        ParamInfo info;
        info.ident = d.ident;
        info.position = d.ident != 0 ? d.position : where;
        info.storage = spec.storage;
        info.type = AdjustParameterType(BuildType(d.top, spec.type, info.position), info.arrayDeclared);
        // A lone unnamed void means "no parameters": nothing is added, but prototyped stays true,
        // which sets "f(void)" apart from "f()". Void beside other parameters or with a qualifier
        // is reported. The declarator is checked as well, so that no "*" or suffix is lost.
        if (IsVoid(info.type) && d.ident == 0 && d.top.pointers.empty() && d.top.suffixes.empty() && !d.top.inner) {
            if (!suffix.parameters.empty() || Is(Punct::Comma) || (QualifiersOf(info.type) & kQualLowBits) != 0)
                Report(M(FeMessage::VoidParameter), where);
            break;
        }
        if (IsVoid(info.type))
            Report(M(FeMessage::VoidObject), info.position);
        if (d.ident != 0)
            reportRepeats(d.ident, d.position, Name(d.ident));
        suffix.parameters.push_back(info);
        if (!Accept(Punct::Comma))
            break;
    }
    return Expect(Punct::RParen);
}

// Applies C's parameter adjustments: "char s[10]" becomes a pointer to char, and a function
// becomes a pointer to that function. Other types come back unchanged. arrayDeclared keeps the
// fact that an array was written, since the adjusted type no longer shows it.
const TypeRecord* Parser::AdjustParameterType(const TypeRecord* type, bool& arrayDeclared) {
    const TypeRecord* skipped = SkipTypeRefs(type);
    if (skipped->kind == TypeKind::Array) {
        arrayDeclared = true;
        return PointerType(skipped->referenced);
    }
    if (skipped->kind == TypeKind::Routine)
        return PointerType(type);
    return type;
}

// Wraps the base type in this level's pointers, then its suffixes, and hands the result to the
// inner level as its base. "int *a[3]" becomes an array of 3 pointers; in "int (*p)[3]" the outer
// level makes the array first and the inner "*" then points to it.
const TypeRecord* Parser::BuildType(const DeclaratorLevel& level, const TypeRecord* base, Position position) {
    const TypeRecord* type = base;
    for (const std::uint64_t qualifiers : level.pointers) {
        const auto& pointerTo = InstalledHooks().pointerTo;
        // The target can supply its own pointer type through the hook; a null answer, or no hook,
        // means the ordinary pointer type.
        const TypeRecord* pointer = pointerTo ? pointerTo(type, true) : nullptr;
        type = pointer != nullptr ? pointer : PointerType(type);
        if ((qualifiers & kQualLowBits) != 0) {
            const auto& apply = InstalledHooks().applyQualifiers;
            type = apply ? apply(type, qualifiers) : MakeQualifiedType(type, qualifiers);
        }
    }
    // Backwards, because the last suffix lies closest to the element. "a[2][3]" first makes an
    // array of 3 and then an array of 2 of those.
    for (auto it = level.suffixes.rbegin(); it != level.suffixes.rend(); ++it) {
        const DeclaratorLevel::Suffix& suffix = *it;
        const TypeRecord* skipped = SkipTypeRefs(type);
        if (!suffix.function) {
            if (skipped->kind == TypeKind::Routine) {
                Report(M(FeMessage::ArrayOfFunctions), suffix.position);
                type = ErrorType();
            } else if (skipped->kind == TypeKind::Void || incomplete_.count(skipped) ||
                       (skipped->kind == TypeKind::Array && skipped->elementCount == 0)) {
                // The element type must be complete. "a[][3]" passes because the unknown length is
                // applied last, while in "a[3][]" it would be the element and is refused. The
                // error type put in its place is compatible with every type, which avoids
                // follow-up messages.
                Report(M(FeMessage::IncompleteType), suffix.position);
                type = ErrorType();
            } else {
                // Limits an array to 2^32 bytes. Dividing the limit avoids a product of count and
                // size that could overflow: with 4-byte elements, a count above 1073741824 is
                // reported.
                if (suffix.countGiven && skipped->size != 0 &&
                    suffix.count > (std::uint64_t(1) << 32) / std::max<std::uint64_t>(1, skipped->size)) {
                    Report(M(FeMessage::ObjectTooLarge), suffix.position);
                    type = ErrorType();
                    continue;
                }
                type = ArrayType(type, suffix.countGiven ? suffix.count : 0);
            }
            continue;
        }
        // Just the result type is replaced by the error type. The routine record is still built,
        // so the name is declared as a function.
        if (skipped->kind == TypeKind::Routine || skipped->kind == TypeKind::Array) {
            Report(M(FeMessage::FunctionReturnsArrayOrFunction), suffix.position);
            type = ErrorType();
        }
        TypeRecord* routine = il_.Make<TypeRecord>();
        routine->kind = TypeKind::Routine;
        routine->referenced = type;
        // Every function suffix gets a new record and supplement, even for equal signatures.
        // Function types therefore have to be compared with Compatible, not by their address.
        RoutineSupplement* supplement = il_.Make<RoutineSupplement>();
        routine->routine = supplement;
        if (suffix.prototyped)
            supplement->flags |= kRoutinePrototyped;
        if (suffix.varArgs)
            supplement->flags |= kRoutineVarArgs;
        Parameter* last = nullptr;
        // The names of a K&R list do not become part of the type. Such a routine has no parameter
        // list and no kRoutinePrototyped flag, and Compatible and Composite treat it like "f()".
        if (suffix.prototyped) {
            for (const ParamInfo& info : suffix.parameters) {
                Parameter* parameter = il_.Make<Parameter>();
                parameter->type = info.type;
                // The value 2 marks a parameter that was written as an array before it was
                // adjusted to a pointer.
                parameter->flags = info.arrayDeclared ? 2 : 0;
                if (last == nullptr)
                    supplement->parameters = parameter;
                else
                    last->next = parameter;
                last = parameter;
            }
        }
        type = routine;
    }
    (void)position;
    if (level.inner)
        type = BuildType(*level.inner, type, position);
    return type;
}

const TypeRecord* Parser::TypeName(Position& where) {
    where = Peek().position;
    DeclSpec spec;
    DeclarationSpecifiers(spec, false);
    if (spec.storageGiven)
        Report(M(FeMessage::BadParameterStorage), spec.position);
    Declarator d;
    // A declarator without a name is allowed here and one with a name is not: an identifier is
    // left unread for the caller to deal with.
    if (!ParseDeclarator(d, true, false))
        return ErrorType();
    return BuildType(d.top, spec.type, where);
}

// ---------------------------------------------------------------------------------------------
// Type relations
// ---------------------------------------------------------------------------------------------

bool Parser::Compatible(const TypeRecord* a, const TypeRecord* b) {
    // Compares two types part by part, as C's compatible types require, because equal types can
    // have separate records. The same record is compatible with itself, which settles many cases
    // at once.
    if (a == b)
        return true;
    const TypeRecord* x = SkipTypeRefs(a);
    const TypeRecord* y = SkipTypeRefs(b);
    // A type that has already been reported matches everything, so one mistake does not cause a
    // second message at each later use.
    if (x->kind == TypeKind::Error || y->kind == TypeKind::Error)
        return true;
    // Qualifiers count at each level, as the pointer, array and result types are compared by this
    // same function: a pointer to const int does not match a pointer to int.
    if ((QualifiersOf(a, false) & kQualLowBits) != (QualifiersOf(b, false) & kQualLowBits))
        return false;
    if (x == y)
        return true;
    if (x->kind != y->kind)
        return false;
    switch (x->kind) {
    case TypeKind::Void: return true;
    case TypeKind::Integer:
        // Two references to one enumeration were settled by the x == y test above. What arrives
        // here is an enumeration with a different one or with a plain integer, and these are not
        // taken as compatible.
        if (((x->integerFlags | y->integerFlags) & kIntegerEnum) != 0)
            return false;
        return x->integerKind == y->integerKind;
    case TypeKind::Float: return x->floatKind == y->floatKind;
    case TypeKind::Pointer: return Compatible(x->referenced, y->referenced);
    case TypeKind::Array:
        // A count of 0 is an unknown length and matches every length; two known lengths must be
        // equal.
        if (x->elementCount != 0 && y->elementCount != 0 && x->elementCount != y->elementCount)
            return false;
        return Compatible(x->referenced, y->referenced);
    case TypeKind::Routine: {
        if (!Compatible(x->referenced, y->referenced))
            return false;
        const bool px = x->routine != nullptr && (x->routine->flags & kRoutinePrototyped) != 0;
        const bool py = y->routine != nullptr && (y->routine->flags & kRoutinePrototyped) != 0;
        // Without a prototype on both sides there are no parameters to compare, so "int f()" goes
        // with "int f(int)" as long as the result types match.
        if (!px || !py)
            return true;
        if ((x->routine->flags & kRoutineVarArgs) != (y->routine->flags & kRoutineVarArgs))
            return false;
        const Parameter* p = x->routine->parameters;
        const Parameter* q = y->routine->parameters;
        for (; p != nullptr && q != nullptr; p = p->next, q = q->next) {
            // A parameter's own qualifiers do not belong to the function's type: "f(const int)"
            // and "f(int)" declare the same function.
            if (!Compatible(UnqualifiedType(p->type), UnqualifiedType(q->type)))
                return false;
        }
        return p == nullptr && q == nullptr;
    }
    default: return false;
    }
}

// Picks the one of two compatible types that says more; the callers test Compatible first. "int
// a[]" then "int a[10]" gives the second, and so does "f()" then "f(int)". In other cases the
// first stays. It selects between the two and builds no merged type.
const TypeRecord* Parser::Composite(const TypeRecord* a, const TypeRecord* b) {
    const TypeRecord* x = SkipTypeRefs(a);
    const TypeRecord* y = SkipTypeRefs(b);
    if (x->kind == TypeKind::Array && x->elementCount == 0 && y->kind == TypeKind::Array && y->elementCount != 0)
        return b;
    if (x->kind == TypeKind::Routine && y->kind == TypeKind::Routine) {
        const bool px = x->routine != nullptr && (x->routine->flags & kRoutinePrototyped) != 0;
        const bool py = y->routine != nullptr && (y->routine->flags & kRoutinePrototyped) != 0;
        if (!px && py)
            return b;
    }
    return a;
}

// ---------------------------------------------------------------------------------------------
// Declarations
// ---------------------------------------------------------------------------------------------

void Parser::ExternalDeclaration() {
    const Tok& first = Peek();
    if (first.cls == TokClass::Punct && first.punct == Punct::Semicolon) {
        Report(M(FeMessage::EmptyDeclaration), Take().position);
        return;
    }
    DeclSpec spec;
    const bool hasSpec = DeclarationSpecifiers(spec, true);
    // No specifier is needed when a declarator can begin here, so "main() { }" is read with C90's
    // implicit int.
    if (!hasSpec && Peek().cls != TokClass::Identifier && !Is(Punct::Star) && !Is(Punct::LParen)) {
        Report(M(FeMessage::ExpectedDeclaration), Peek().position);
        // Takes one token before skipping, so that an unexpected token cannot bring the parser
        // back to the same place again and again. The end of the unit is left for the caller to
        // see.
        if (Peek().cls != TokClass::Eof)
            Take();
        SkipTo(false);
        return;
    }
    // Auto and register have no meaning outside a function. After the report the storage is
    // cleared, so the names are declared as ordinary file-scope objects.
    if (spec.storage == StorageClass::Automatic || spec.storage == StorageClass::Register) {
        Report(M(FeMessage::BadFileScopeStorage), spec.position);
        spec.storage = StorageClass::None;
    }
    InitDeclarators(spec);
}

// Reads the placement between a declarator and its initializer. "@" is no C token and arrives with
// the class Other. A string after it names a segment; everything else is read as a constant
// address.
void Parser::Placement(Declarator& d) {
    if (!Config().extendedLanguage || Peek().cls != TokClass::Other || Peek().text != "@")
        return;
    Take();
    if (Peek().cls == TokClass::String) {
        const Tok name = Take();
        // The token's text still has its quotes, so the first and last character are cut off.
        // Escape sequences are not interpreted.
        std::string text(name.text.substr(1, name.text.size() - 2));
        if (text.size() > 256) {
            Report(M(FeMessage::SegmentNameTooLong), name.position);
            return;
        }
        d.locationString = il_.Text(text);
        return;
    }
    Position where = Peek().position;
    SsValue value(SsTypeOf(IntegerType(IntegerKind::UnsignedLong)));
    // If the expression fails, located stays false and the object is declared as if no placement
    // had been written.
    if (IntegerConstantExpr(value, where)) {
        d.located = true;
        d.address = static_cast<std::uint32_t>(ValueAsInt64(value));
    }
}

// Gathers what the target's type processing needs to know about a declaration. An extern with an
// initializer is a definition and so not externOnly; automatic means declared in a block with
// neither static nor extern.
DeclarationRecord Parser::MakeDeclarationRecord(const DeclSpec& spec, const Declarator& d, bool hasInitializer) {
    DeclarationRecord record;
    record.position = d.position;
    record.qualifiers = spec.qualifiers;
    std::copy(spec.objectAttributes, spec.objectAttributes + 4, record.objectAttributes);
    record.keywords = spec.entityKeywords;
    record.blockScope = !AtFileScope();
    record.automatic = record.blockScope && spec.storage != StorageClass::Static && spec.storage != StorageClass::Extern;
    record.hasInitializer = hasInitializer;
    record.externOnly = spec.storage == StorageClass::Extern && !hasInitializer;
    record.located = d.located;
    record.address = d.address;
    record.locationString = d.locationString;
    return record;
}

template <class Record>
void Parser::ApplyCommon(const DeclarationRecord& record, Record& entity) {
    for (int i = 0; i < 4; ++i)
        entity.attributes[i] |= record.objectAttributes[i];
    for (const std::string& name : record.required)
        entity.required.push_back(il_.Text(name));
    for (const PragmaRecord* pragma : record.pragmas) {
        entity.pragmas.push_back(pragma);
        entity.hasPragmas = true;
    }
    // The placement is replaced just when this declaration gives one; a later plain "extern" must
    // not erase the address set earlier.
    if (record.located || record.locationString != nullptr) {
        entity.located = record.located;
        entity.address = record.address;
        entity.locationString = record.locationString;
    }
}

void Parser::ApplyDeclarationRecord(const DeclarationRecord& record, Variable& variable) {
    ApplyCommon(record, variable);
    // Alignment 0 means that none was asked for and leaves the variable's own value alone.
    if (record.alignment != 0)
        variable.alignment = record.alignment;
}

void Parser::ApplyDeclarationRecord(const DeclarationRecord& record, Routine& routine) {
    ApplyCommon(record, routine);
    if (record.vectorsGiven) {
        routine.vectors = record.vectors;
        routine.vectorized = true;
    }
    // 0 is no request and 2 forces inlining; another value asks for it. The flag is set here and
    // not cleared, so a later declaration without the request keeps it.
    if (record.inlineRequest != 0) {
        routine.isInline = true;
        routine.forcedInline = record.inlineRequest == 2 ? 1 : 0;
    }
}

// Handles the declarators that share one set of specifiers, up to the semicolon. A function
// definition ends with its body instead and returns from the middle of the loop.
void Parser::InitDeclarators(DeclSpec& spec) {
    if (importantTypedef_ && !spec.typedefSpec)
        ReportUnusedImportantTypedef();
    keepTypedefs_ = importantTypedef_.has_value();
    importantTypedef_.reset();
    // A declaration without a declarator is useful when it introduces a tag, as in "struct S { int
    // x; };". A bare "int;" is reported.
    if (Accept(Punct::Semicolon)) {
        if (!spec.tagDeclared)
            Report(M(FeMessage::DeclaresNothing), spec.position);
        return;
    }
    bool first = true;
    do {
        Declarator d;
        if (!ParseDeclarator(d, false, true)) {
            SkipTo(false);
            return;
        }
        d.type = BuildType(d.top, spec.type, d.position);
        Placement(d);
        // A function definition: a body, or the declarations of a K&R parameter list.
        if (first && d.functionSuffix != nullptr && IsFunction(d.type) &&
            (Is(Punct::LBrace) || (d.functionSuffix->identifierList && StartsDeclaration()))) {
            if (!AtFileScope()) {
                Report(M(FeMessage::FunctionNotAllowedHere), Peek().position);
                SkipTo(true);
                if (Is(Punct::RBrace))
                    Take();
                return;
            }
            FunctionDefinition(spec, d);
            return;
        }
        // Just the first declarator may open a function body, so in "int a, f() { }" the brace is
        // met as a missing comma or semicolon.
        first = false;
        const bool initialized = Is(Punct::Assign);
        DeclareOne(spec, d, initialized);
    } while (Accept(Punct::Comma));
    if (!Expect(Punct::Semicolon))
        SkipTo(false);
}

// Declares one name as a typedef, a routine or a variable. On entry the "=" of an initializer is
// still unread, and each branch has to take it together with the expression, so that the caller
// finds a comma or semicolon.
void Parser::DeclareOne(DeclSpec& spec, Declarator& d, bool hasInitializer) {
    // A K&R list of names belongs to a definition, and definitions have gone to FunctionDefinition
    // before this point. "int f(a, b);" is therefore reported.
    if (d.functionSuffix != nullptr && d.functionSuffix->identifierList && !d.functionSuffix->parameters.empty() &&
        IsFunction(d.type))
        Report(M(FeMessage::ParameterNotDeclared), d.functionSuffix->position);
    if (spec.typedefSpec) {
        if (hasInitializer) {
            Report(M(FeMessage::TypedefInitialized), Peek().position);
            Take();
            Operand ignored = AssignmentExpr();
            (void)ignored;
        }
        Binding* existing = Lookup(d.ident);
        // C90 does not allow a typedef name to be declared twice in one scope, not even with the
        // same type. The first meaning stays. In an inner scope the name may be used again and
        // hides the outer one.
        if (existing != nullptr && existing->depth == static_cast<int>(scopes_.size()) - 1) {
            if (existing->kind != Binding::Kind::Typedef)
                Report(M(FeMessage::Redeclaration), d.position, Name(d.ident));
            else if (!IdenticalTypes(existing->type, d.type))
                Report(M(FeMessage::TypedefRedefinition), d.position, Name(d.ident));
            else
                Report(M(FeMessage::Redeclaration), d.position, Name(d.ident));
            return;
        }
        // The reference record stands for the typedef name, and SkipTypeRefs leads from it to the
        // real type. Size and alignment are copied at this moment and StructBody does not update
        // them if the struct gets its body later, so read them from the record behind the
        // reference.
        TypeRecord* reference = il_.Make<TypeRecord>();
        const TypeRecord* skipped = SkipTypeRefs(d.type);
        reference->kind = TypeKind::TypeRef;
        reference->referenced = d.type;
        reference->size = skipped->size;
        reference->alignment = skipped->alignment;
        Constant* name = il_.Make<Constant>();   // an entity that carries the typedef's name
        name->name = KeptName(d.ident);
        name->position = d.position;
        name->type = d.type;
        reference->typedefName = name;
        if (keepTypedefs_)
            reference->recordFlags |= kTypeKept;
        CurrentScope().types.push_back(reference);
        Binding* b = Bind(Binding::Kind::Typedef, d.ident, d.position, reference);
        b->entity = name;
        return;
    }
    if (IsFunction(d.type)) {
        if (hasInitializer) {
            Report(M(FeMessage::FunctionDeclaredAsObject), d.position, Name(d.ident));
            Take();
            Operand ignored = AssignmentExpr();
            (void)ignored;
        }
        DeclareRoutine(spec, d, false);
        return;
    }
    // The name is bound before the initializer is read, because in C its scope starts right after
    // the declarator: "void *p = &p;" refers to the new p.
    Binding* b = DeclareVariable(spec, d, hasInitializer);
    if (hasInitializer) {
        Take();
        if (b != nullptr && b->entity != nullptr)
            Initializer(*static_cast<Variable*>(b->entity), *b);
        else {
            Operand ignored = AssignmentExpr();
            (void)ignored;
        }
    }
    if (b != nullptr && b->entity != nullptr) {
        auto* variable = static_cast<Variable*>(b->entity);
        const TypeRecord* skipped = SkipTypeRefs(variable->type);
        const bool local = !AtFileScope() && variable->storage != StorageClass::Extern;
        // Runs after the initializer and looks at the variable's type, since "int a[] = {1, 2};"
        // has no length before that. Locals need a complete type here. At file scope just static
        // objects are checked, for incomplete structs, as another declaration could still complete
        // an ordinary one.
        if ((local || (AtFileScope() && spec.storage == StorageClass::Static)) &&
            ((skipped->kind == TypeKind::Array && skipped->elementCount == 0 && local) ||
             (incomplete_.count(skipped) && skipped->kind != TypeKind::Integer)))
            Report(M(FeMessage::IncompleteObject), d.position, Name(d.ident));
        const auto& check = InstalledHooks().declarationCheck;
        if (check)
            check(variable);
        // A block-local object is in scope from its declarator to the end of its block; the
        // range of its declaration is where that begins.
        if (variable->blockLocal && variable->range == nullptr) {
            Range* range = il_.Make<Range>();
            range->start = d.position;
            // The end is that of the last token read, so the range of the declaration takes in its
            // initializer.
            range->end = lastEnd_;
            variable->range = range;
        }
    }
}

// Returns the binding of the object, or null when the declaration was refused; DeclareOne then
// reads the initializer without storing it. The result may be an existing binding of this scope, a
// new one for an outer object, or a new one with its own Variable.
Binding* Parser::DeclareVariable(const DeclSpec& spec, Declarator& d, bool hasInitializer) {
    const TypeRecord* type = d.type;
    // The object goes on with the error type, so its name is known and later uses do not count as
    // undeclared.
    if (IsVoid(type)) {
        Report(M(FeMessage::VoidObject), d.position);
        type = ErrorType();
    }
    DeclarationRecord record = MakeDeclarationRecord(spec, d, hasInitializer);
    if (const auto& processing = InstalledHooks().dataObjectTypeProcessing) {
        type = processing(type, &record, 0);
        type = processing(type, &record, 1);
    }
    const bool file = AtFileScope();
    StorageClass storage = spec.storage;
    Binding* existing = Lookup(d.ident);
    if (existing != nullptr && existing->entity == nullptr)
        existing = nullptr;   // an undeclared name, entered once reported
    const int depth = static_cast<int>(scopes_.size()) - 1;
    if (existing != nullptr && existing->depth == depth) {
        // At file scope an object may be declared repeatedly. In a block that holds just when both
        // declarations are extern, because other block objects have no linkage.
        const bool linkable = file || (storage == StorageClass::Extern && existing->storage == StorageClass::Extern);
        if (!linkable || (existing->kind != Binding::Kind::Variable)) {
            Report(M(existing->kind == Binding::Kind::Variable || existing->kind == Binding::Kind::Routine
                         ? FeMessage::Redeclaration
                         : FeMessage::Redeclaration),
                   d.position, Name(d.ident));
            return nullptr;
        }
        if (!Compatible(existing->type, type)) {
            Report(M(FeMessage::IncompatibleRedeclaration), d.position, Name(d.ident));
            return nullptr;
        }
        auto* variable = static_cast<Variable*>(existing->entity);
        // The binding and the variable have to change together: after "int a[]; int a[10];" both
        // carry the type with 10 elements.
        existing->type = Composite(existing->type, type);
        variable->type = existing->type;
        // For a variable, defined means that it had an initializer. "int x; int x = 1; int x;" is
        // therefore one object and correct, while a second initializer is a redefinition.
        if (hasInitializer && existing->defined) {
            Report(M(FeMessage::Redefinition), d.position, Name(d.ident));
            return nullptr;
        }
        if (storage != StorageClass::Extern && storage != StorageClass::None)
            variable->storage = storage;
        // "extern int x;" followed by "int x;" turns the reference into a definition. The other
        // order changes nothing, as a later extern does not take a definition back.
        if (storage == StorageClass::None && file && variable->storage == StorageClass::Extern)
            variable->storage = StorageClass::None;
        if (hasInitializer)
            existing->defined = true;
        ApplyDeclarationRecord(record, *variable);
        return existing;
    }
    // A block-scope extern declaration names the object an outer declaration with linkage
    // names: one object, of the composite type.
    if (!file && storage == StorageClass::Extern) {
        // Walks outward over the hidden bindings and passes those without linkage. With a
        // file-scope x, a local "int x;" and an inner "extern int x;", the local one is skipped
        // and the file's object is found.
        for (Binding* outer = existing; outer != nullptr; outer = outer->shadowed) {
            if (outer->kind != Binding::Kind::Variable || outer->entity == nullptr ||
                static_cast<Variable*>(outer->entity)->linkage == 0)
                continue;
            if (!Compatible(outer->type, type)) {
                Report(M(FeMessage::IncompatibleRedeclaration), d.position, Name(d.ident));
                return nullptr;
            }
            auto* shared = static_cast<Variable*>(outer->entity);
            // A new binding for the same Variable. Its composite type holds in this block; the
            // outer binding keeps its own type.
            Binding* b = Bind(Binding::Kind::Variable, d.ident, d.position, Composite(outer->type, type));
            b->entity = shared;
            b->storage = StorageClass::Extern;
            ApplyDeclarationRecord(record, *shared);
            return b;
        }
    }
    Variable* variable = il_.Make<Variable>();
    variable->name = KeptName(d.ident);
    variable->position = d.position;
    variable->type = type;
    variable->blockLocal = !file;
    ApplyDeclarationRecord(record, *variable);
    if (file) {
        // A file-scope object without a storage class gets None, which marks a definition with
        // external linkage. For a local object None means automatic instead, as the last branch
        // shows.
        variable->storage = storage == StorageClass::Static ? StorageClass::Static
                            : storage == StorageClass::Extern ? StorageClass::Extern
                                                              : StorageClass::None;
        variable->linkage = storage == StorageClass::Static ? kLinkageInternal : kLinkageCExternal;
    } else if (storage == StorageClass::Extern) {
        variable->storage = StorageClass::Extern;
        variable->linkage = kLinkageCExternal;
        if (hasInitializer)
            Report(M(FeMessage::ExternInitializedInBlock), d.position);
    } else if (storage == StorageClass::Static) {
        variable->storage = StorageClass::Static;
    } else {
        variable->storage = storage == StorageClass::Register ? StorageClass::Register : StorageClass::Automatic;
    }
    Binding* b = Bind(Binding::Kind::Variable, d.ident, d.position, type);
    b->entity = variable;
    b->storage = variable->storage;
    b->defined = hasInitializer;
    ScopeFrame& frame = scopes_.back();
    // Objects that live as long as the program go into the scope's variables list, automatic ones
    // into localVariables. Both keep the order of declaration.
    if (file || variable->storage == StorageClass::Static || variable->storage == StorageClass::Extern) {
        if (frame.lastVariable == nullptr) {
            // The first variable that the frame adds is put in front of whatever the scope's list
            // already holds; later ones are chained behind it.
            variable->next = const_cast<Variable*>(frame.scope->variables);
            frame.scope->variables = variable;
        } else {
            frame.lastVariable->next = variable;
        }
        frame.lastVariable = variable;
    } else {
        // Automatic variables in declaration order.
        Variable** link = const_cast<Variable**>(&frame.scope->localVariables);
        // The frame keeps no last pointer for automatic variables, so the end of the list is found
        // by walking it.
        while (*link != nullptr)
            link = &(*link)->next;
        *link = variable;
    }
    // Just objects at file scope and block-scope externs get a symbol entry; automatic and static
    // locals have none.
    if (file || variable->storage == StorageClass::Extern) {
        SymbolEntry* entry = il_.Make<SymbolEntry>();
        entry->kind = SymbolKind::Variable;
        entry->name = variable->name;
        entry->record = variable;
        entry->linkage = variable->linkage;
        entry->definition = variable->storage != StorageClass::Extern;
        variable->entry = entry;
    }
    return b;
}

// Keeps one Routine per function, however many scopes declare it, and gives each declaring scope a
// binding to it. Returns null when the declaration contradicts an earlier one, after reporting it.
Binding* Parser::DeclareRoutine(const DeclSpec& spec, Declarator& d, bool definition) {
    const TypeRecord* type = d.type;
    DeclarationRecord record = MakeDeclarationRecord(spec, d, false);
    if (const auto& processing = InstalledHooks().functionObjectTypeProcessing)
        type = processing(type, &record);
    if (!AtFileScope() && spec.storage != StorageClass::Extern && spec.storage != StorageClass::None)
        Report(M(FeMessage::StorageOnFunctionInBlock), spec.position);
    // Routines have file-level identity: a block-scope declaration refers to the file's.
    Binding* existing = Lookup(d.ident);
    if (existing != nullptr && existing->entity == nullptr)
        existing = nullptr;   // an undeclared name, entered once reported
    // Passes local names of other kinds in enclosing blocks: with a file-scope function f, a local
    // "int f;" and an inner "int f();", the variable is skipped and the function found. A name in
    // the current scope stops the walk, because there it is a conflict.
    while (existing != nullptr && existing->kind != Binding::Kind::Routine && existing->depth != 0 &&
           existing->depth != static_cast<int>(scopes_.size()) - 1)
        existing = existing->shadowed;
    Routine* routine = nullptr;
    if (existing != nullptr && (existing->depth == static_cast<int>(scopes_.size()) - 1 ||
                                existing->kind == Binding::Kind::Routine)) {
        if (existing->kind != Binding::Kind::Routine) {
            if (existing->depth == static_cast<int>(scopes_.size()) - 1) {
                Report(M(FeMessage::Redeclaration), d.position, Name(d.ident));
                return nullptr;
            }
        } else {
            if (!Compatible(existing->type, type)) {
                Report(M(FeMessage::IncompatibleRedeclaration), d.position, Name(d.ident));
                return nullptr;
            }
            if (definition && existing->defined) {
                Report(M(FeMessage::Redefinition), d.position, Name(d.ident));
                return nullptr;
            }
            routine = static_cast<Routine*>(existing->entity);
            existing->type = Composite(existing->type, type);
            // A routine known just from a call had its type assumed. A plain declaration that
            // follows replaces that type with its own; otherwise the composite is used. The
            // implicit mark is then cleared, so this happens once.
            if (!existing->implicit || definition)
                routine->type = existing->type;
            else
                routine->type = type;
            existing->implicit = false;
            if (spec.storage == StorageClass::Static && AtFileScope())
                routine->storage = StorageClass::Static;
            ApplyDeclarationRecord(record, *routine);
            // In the same scope the existing binding will do. From an inner scope the code goes on
            // and binds the name there to the same routine.
            if (existing->depth == static_cast<int>(scopes_.size()) - 1)
                return existing;
        }
    }
    if (routine == nullptr) {
        routine = il_.Make<Routine>();
        routine->name = KeptName(d.ident);
        routine->position = d.position;
        routine->type = type;
        // Without static a function is extern, whether the word was written or not. This differs
        // from variables, where no storage class makes a definition.
        routine->storage = spec.storage == StorageClass::Static ? StorageClass::Static : StorageClass::Extern;
        routine->linkage = routine->storage == StorageClass::Static ? kLinkageInternal : kLinkageCExternal;
        ApplyDeclarationRecord(record, *routine);
        SymbolEntry* entry = il_.Make<SymbolEntry>();
        entry->kind = SymbolKind::Routine;
        entry->name = routine->name;
        entry->record = routine;
        entry->linkage = routine->linkage;
        routine->entry = entry;
        // Every routine is listed at file scope, where its identity lives.
        ScopeFrame& file = scopes_.front();
        if (file.lastRoutine == nullptr)
            file.scope->routines = routine;
        else
            file.lastRoutine->next = routine;
        file.lastRoutine = routine;
        if (Name(d.ident) == "main")
            RecordMainRoutine(routine);
    }
    Binding* b = Bind(Binding::Kind::Routine, d.ident, d.position, routine->type);
    b->entity = routine;
    b->referenced = true;
    // The inner binding takes over whether the body has been read, so it agrees with the binding
    // it hides.
    if (existing != nullptr && existing->kind == Binding::Kind::Routine)
        b->defined = existing->defined;
    const auto& check = InstalledHooks().declarationCheck;
    if (check)
        check(routine);
    return b;
}

// Completes the K&R parameter types, declares the routine, binds the parameters in a new function
// scope and reads the body. The routine is declared before the body so that the function can call
// itself. The suffix is changed in place, which is why its constness is cast away.
void Parser::FunctionDefinition(DeclSpec& spec, Declarator& d) {
    DeclaratorLevel::Suffix& suffix = const_cast<DeclaratorLevel::Suffix&>(*d.functionSuffix);
    Scope* scope = il_.Make<Scope>();
    scope->kind = ScopeKind::Function;
    scope->position = d.position;
    // K&R parameter declarations, between the declarator and the body.
    std::vector<ParamInfo>& parameters = suffix.parameters;
    if (suffix.identifierList) {
        // Each declared name is looked up among the parameters by name: a list of thousands of
        // parameters must not make the declarations quadratic.
        std::unordered_map<std::uint32_t, std::size_t> byName;
        byName.reserve(parameters.size());
        for (std::size_t i = 0; i < parameters.size(); ++i) byName.emplace(parameters[i].ident, i);
        while (StartsDeclaration() && !stopped_) {
            DeclSpec pspec;
            DeclarationSpecifiers(pspec, false);
            do {
                Declarator pd;
                if (!ParseDeclarator(pd, false, true)) {
                    SkipTo(true);
                    break;
                }
                // A name missing from the list is reported. The continue goes to the loop's
                // condition, so the declarators after the comma are still read.
                const auto named = byName.find(pd.ident);
                if (named == byName.end()) {
                    Report(M(FeMessage::NotAParameter), pd.position, Name(pd.ident));
                    continue;
                }
                ParamInfo* found = &parameters[named->second];
                // A type already present means that the parameter was declared before; the later
                // declaration then replaces it.
                if (found->type != nullptr)
                    Report(M(FeMessage::ParameterRedeclared), pd.position, Name(pd.ident));
                found->type = AdjustParameterType(BuildType(pd.top, pspec.type, pd.position), found->arrayDeclared);
                found->storage = pspec.storage;
            } while (Accept(Punct::Comma));
            if (!Expect(Punct::Semicolon))
                SkipTo(true);
        }
        for (ParamInfo& p : parameters) {
            if (p.type == nullptr)
                p.type = IntegerType(IntegerKind::Int);   // undeclared K&R parameters are int
        }
    }
    Binding* b = DeclareRoutine(spec, d, true);
    // A prototype before the definition counts as well as one in it.
    if (b != nullptr && Config().requirePrototypes && spec.storage != StorageClass::Static) {
        const TypeRecord* type = SkipTypeRefs(b->type);
        if (type->kind == TypeKind::Routine && (type->routine == nullptr || (type->routine->flags & kRoutinePrototyped) == 0))
            Report(M(FeMessage::DefinitionWithoutPrototype), d.position, Name(d.ident));
    }
    // When the declaration was refused, the body is read into a Routine that is in no list, so
    // errors inside the body are still found.
    Routine* routine = b != nullptr ? static_cast<Routine*>(b->entity) : il_.Make<Routine>();
    if (b != nullptr)
        b->defined = true;
    // The definition's type is the one its body sees.
    routine->defined = true;
    routine->oldStyleDefinition = suffix.identifierList;
    // The index the scope is about to get, so the size must be read before push_back.
    routine->bodyRegion = static_cast<std::uint32_t>(il_.Unit().regionScopes.size());
    il_.Unit().regionScopes.push_back(scope);
    scope->routine = routine;
    if (b != nullptr) {
        routine->type = b->type;
        // A definition without prototype gives its body the parameters' own types; its memory
        // and attributes are the ones its declaration was given.
        if (suffix.identifierList) {
            const std::uint64_t qualifiers = QualifiersOf(b->type);
            routine->type = qualifiers != QualifiersOf(d.type) ? MakeQualifiedType(d.type, qualifiers) : d.type;
        }
    }
    if (routine->entry != nullptr)
        const_cast<SymbolEntry*>(routine->entry)->definition = true;
    // The result type comes from this definition's own declarator, not from the composite with
    // earlier declarations.
    const TypeRecord* result = SkipTypeRefs(d.type)->referenced;
    if (Name(d.ident) == "main" && result != nullptr && !IsIntegralType(result) && SkipTypeRefs(result)->kind != TypeKind::Error)
        Report(M(FeMessage::NoMainReturnTypeInt), d.position);

    if (const auto& temporaries = InstalledHooks().memoryForTemporaries)
        routine->temporaryMemory = temporaries(routine);
    // The state that belongs to one function: its routine, result type, labels and gotos. It must
    // exist before the body is read and stay until the gotos have been checked below.
    function_ = std::make_unique<FunctionContext>();
    function_->routine = routine;
    function_->returnType = result;
    // Opened before the parameters are bound, and the same scope is handed to CompoundStatement,
    // since in C the parameters belong to the outermost block of the body.
    OpenScope(scope);
    Variable* lastParameter = nullptr;
    for (const ParamInfo& p : parameters) {
        // A definition needs names for its parameters, although a prototype does not. An unnamed
        // one is reported and gets no variable.
        if (p.ident == 0) {
            if (!IsVoid(p.type))
                Report(M(FeMessage::MissingParameterName), p.position);
            continue;
        }
        // A parameter is an automatic object of the body: its declaration is processed as a
        // block's own objects are, so it lies in the memory of automatic variables and its
        // address points there. The routine's type keeps the parameter's plain type.
        const TypeRecord* objectType = p.type;
        if (const auto& processing = InstalledHooks().dataObjectTypeProcessing) {
            DeclarationRecord record;
            record.position = p.position;
            record.blockScope = true;
            record.automatic = true;
            objectType = processing(objectType, &record, 0);
        }
        Variable* variable = il_.Make<Variable>();
        variable->name = KeptName(p.ident);
        variable->position = p.position;
        variable->type = objectType;
        variable->blockLocal = true;
        // Register is the one storage class that a parameter can keep; everything else is
        // automatic.
        variable->storage = p.storage == StorageClass::Register ? StorageClass::Register : StorageClass::Automatic;
        if (lastParameter == nullptr)
            scope->parameters = variable;
        else
            lastParameter->next = variable;
        lastParameter = variable;
        Range* range = il_.Make<Range>();
        range->start = range->end = p.position;
        variable->range = range;
        Binding* pb = Bind(Binding::Kind::Variable, p.ident, p.position, objectType);
        pb->entity = variable;
        pb->parameter = true;
        pb->storage = variable->storage;
        // A prototype may mention a struct without a body, but a definition needs the object's
        // size, so the check is made here. The error type and enumerations are exempt.
        if (SkipTypeRefs(p.type)->kind != TypeKind::Error && incomplete_.count(SkipTypeRefs(p.type)) &&
            SkipTypeRefs(p.type)->kind != TypeKind::Integer)
            Report(M(FeMessage::IncompleteObject), p.position, Name(p.ident));
    }
    // Declarations have to come before the statements of a block, so the flag must be cleared for
    // the new body.
    statementsSeen_ = false;
    Statement* body = nullptr;
    if (Is(Punct::LBrace)) {
        body = CompoundStatement(scope);
    } else {
        Expect(Punct::LBrace);
        SkipTo(false);
    }
    scope->body = body;
    // Labels: every goto target must be defined.
    for (const auto& [ident, where] : function_->gotos) {
        const auto found = function_->labels.find(ident);
        if (found != function_->labels.end() && !found->second.second) {
            Report(M(FeMessage::UndefinedLabel), where, Name(ident));
            found->second.second = true;
        }
    }
    CloseScope();
    function_.reset();
}

}  // namespace fe
