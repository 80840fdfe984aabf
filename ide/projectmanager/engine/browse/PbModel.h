/*
 * Models the pieces of a C++ declaration as small linked nodes. Tokens form names, names form
 * qualified names, a type and a declarator form a type-id, and parameters hold type-ids, tokens or
 * plain text. A declarator is a chain: pointer, reference and function nodes wrap an inner one,
 * down to the PbDeclId that ends it, and questions for the declared name run down that chain. Text
 * comes from the virtual Print methods, by way of TextOf or the stream operators. Resolving a type
 * returns the entity without storing it; SetEntity does that.
 */
#pragma once
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ide/projectmanager/engine/browse/GeArena.h"
#include "ide/projectmanager/engine/browse/PbLocation.h"

class PbDatabase;
class PbFileTable;
class PbInfo;
class PbCompositeInfo;

// The declaration model the grammar actions build while the source browser parses one
// translation unit: names made of tokens, qualified names, type specifiers, declarators,
// type-ids and parameters. Everything lives in the parse arena, refers to everything else by
// plain pointers, owns nothing and is released with the arena at the end of the parse; no
// destructor runs.

// A doubly linked list whose nodes come from the parse arena and are never given back.
template <typename T>
class PbArenaList {
public:
    // The push methods fill this by position, so the order of the members matters.
    struct Node {
        T value;
        Node* previous;
        Node* next;
    };
    // Just enough for a range-based for loop. The end is the null node, which must be neither
    // advanced nor dereferenced. The next link is read at each step, so elements added at the back
    // during a loop are visited too.
    class Iterator {
    public:
        explicit Iterator(Node* node) : node_(node) {}
        T& operator*() const { return node_->value; }
        T* operator->() const { return &node_->value; }
        Iterator& operator++()
        {
            node_ = node_->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return node_ != other.node_; }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }

    private:
        Node* node_;
    };

    // The arena must outlive the list, which takes a node from it for every push.
    explicit PbArenaList(GeArena& arena) : arena_(&arena) {}
    void push_back(const T& value)
    {
        // The node is hooked in while last_ still names the old end; moving last_ first would link
        // the node to itself. In an empty list it becomes first_ as well.
        Node* node = new (*arena_) Node{value, last_, nullptr};
        (last_ != nullptr ? last_->next : first_) = node;
        last_ = node;
        ++size_;
    }
    void push_front(const T& value)
    {
        // The mirror image of push_back: in an empty list the node also becomes last_.
        Node* node = new (*arena_) Node{value, nullptr, first_};
        (first_ != nullptr ? first_->previous : last_) = node;
        first_ = node;
        ++size_;
    }
    // Moves every element of `other` to the end of this list.
    void splice_back(PbArenaList& other)
    {
        // Going on with an empty list would set last_ to null and lose this list's end.
        if (other.first_ == nullptr)
            return;
        if (last_ == nullptr) {
            first_ = other.first_;
        } else {
            // Both directions are joined and no node is copied, so the nodes stay in the arena
            // they came from, which must live as long as this list.
            last_->next = other.first_;
            other.first_->previous = last_;
        }
        last_ = other.last_;
        size_ += other.size_;
        // Leaves `other` empty but usable; if it kept its pointers, a later push would alter links
        // that now belong to this list. A list must not be spliced onto itself: it would end up
        // empty.
        other.first_ = other.last_ = nullptr;
        other.size_ = 0;
    }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    // For front and back the list must not be empty, as they follow the pointer unchecked. A const
    // list still hands out changeable elements.
    T& front() const { return first_->value; }
    T& back() const { return last_->value; }
    Iterator begin() const { return Iterator(first_); }
    Iterator end() const { return Iterator(nullptr); }
    GeArena& Arena() const { return *arena_; }

private:
    GeArena* arena_;
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    size_t size_ = 0;
};

// Declared early because template-ids, defined before the parameter and declarator classes, hold
// parameter lists; a list of pointers needs no complete type.
class PbParam;
class PbDecl;
using PbTokenList = PbArenaList<PbToken>;
using PbParamList = PbArenaList<PbParam*>;
using PbDeclList = PbArenaList<PbDecl*>;

// Qualifier words: bit 0 const, bit 1 volatile.
enum PbQualifier : unsigned { kPbConst = 1, kPbVolatile = 2 };
// Each qualifier is followed by a space, const first: the word 3 gives "const volatile ".
void PrintQualifiers(std::ostream& out, unsigned word);

// A token with its text replaced, carrying no line and no file.
PbToken PbTokenWithText(const char* text, const PbLocationRecord& location);
// The start and end of a location record, in the file table's records.
std::pair<PbLocation, PbLocation> MakeLocations(const PbFileTable& files, const PbLocationRecord& location);
// The start of the token only; invalid when the token carries no line or no file.
PbLocation TokenLocation(const PbFileTable& files, const PbToken& token);

// One component of a name, printed as its tokens with single spaces between them. The token list
// is shared by pointer, so Prepend shows up for every holder of that list. If the prepended token
// comes from PbTokenWithText, the name loses its valid location.
class PbName {
public:
    explicit PbName(PbTokenList* tokens) : tokens_(tokens) {}
    virtual ~PbName() = default;
    virtual PbName* Self() { return this; }
    virtual void Print(std::ostream& out) const;
    void Prepend(const PbToken& token) { tokens_->push_front(token); }
    PbLocation Location(const PbFileTable& files) const;
    PbTokenList* Tokens() const { return tokens_; }

private:
    PbTokenList* tokens_;
};

// The arguments are kept beside the tokens. Print is inherited and writes the tokens alone, so the
// arguments appear in the text only as far as the tokens contain them.
class PbTemplateId : public PbName {
public:
    PbTemplateId(PbTokenList* tokens, PbParamList* arguments) : PbName(tokens), arguments_(arguments) {}
    PbParamList* Arguments() const { return arguments_; }

private:
    PbParamList* arguments_;
};

// A qualified name: its components from left to right.
class PbNestedName : public PbArenaList<PbName*> {
public:
    explicit PbNestedName(GeArena& arena) : PbArenaList<PbName*>(arena) {}
    PbNestedName(PbName* component, GeArena& arena) : PbArenaList<PbName*>(arena) { push_back(component); }
    virtual ~PbNestedName() = default;
    virtual void Print(std::ostream& out) const;
    // Worth asking before Print or BaseName, which throw for an empty name.
    bool HasComponents() const { return !empty(); }
    PbName* BaseName() const;
    std::vector<std::string> Components() const;
    PbCompositeInfo* ResolveScope(const PbDatabase& database, PbCompositeInfo* scope) const;
    PbInfo* ResolveAll(const PbDatabase& database, PbCompositeInfo* scope) const;
};

class PbType {
public:
    virtual ~PbType() = default;
    // Returns its argument, so a caller can store and pass on an entity in one expression. The
    // entity is null until this is called.
    virtual PbInfo* SetEntity(PbInfo* entity) { return entity_ = entity; }
    virtual PbInfo* Entity() const { return entity_; }
    virtual void Print(std::ostream& out) const = 0;
    virtual PbInfo* ResolveEntity(const PbDatabase& database, PbCompositeInfo* scope) const = 0;
    // Replaces the whole word, whereas PbDecl::AddQualifiers adds bits to those already set.
    void SetQualifiers(unsigned word) { qualifiers_ = word; }
    unsigned Qualifiers() const { return qualifiers_; }

private:
    unsigned qualifiers_ = 0;
    PbInfo* entity_ = nullptr;
};

class PbNamedType : public PbType {
public:
    // The name may be null: such a type prints only its qualifiers and resolves to nothing.
    explicit PbNamedType(PbNestedName* name = nullptr) : name_(name) {}
    void Print(std::ostream& out) const override;
    PbInfo* ResolveEntity(const PbDatabase& database, PbCompositeInfo* scope) const override;
    virtual bool HasName() const { return name_ != nullptr; }
    PbNestedName* Name() const { return name_; }

private:
    PbNestedName* name_;
};

// This class and the next two add no data; the kind of type is told by the class alone.
class PbEnumType : public PbNamedType {
public:
    using PbNamedType::PbNamedType;
};
class PbClassType : public PbNamedType {
public:
    using PbNamedType::PbNamedType;
};
class PbUnionType : public PbNamedType {
public:
    using PbNamedType::PbNamedType;
};
class PbSimpleType : public PbNamedType {
public:
    using PbNamedType::PbNamedType;
    PbSimpleType(PbName* name, GeArena& arena) : PbNamedType(new (arena) PbNestedName(name, arena)) {}
    // Several tokens become one component, not several: unsigned and long give a nested name of
    // one part that prints as "unsigned long".
    PbSimpleType(PbTokenList* tokens, GeArena& arena) : PbSimpleType(new (arena) PbName(tokens), arena) {}
};

class PbDecl {
public:
    virtual ~PbDecl() = default;
    virtual void Print(std::ostream& out) const = 0;
    virtual PbName* BaseName() const = 0;
    virtual PbNestedName* Name() const = 0;
    void AddQualifiers(unsigned word) { qualifiers_ |= word; }
    // Overwrites earlier specifiers, unlike AddQualifiers above.
    void SetSpecifiers(unsigned word) { specifiers_ = word; }
    unsigned Qualifiers() const { return qualifiers_; }
    unsigned Specifiers() const { return specifiers_; }

private:
    unsigned qualifiers_ = 0;
    unsigned specifiers_ = 0;
};

// The inner declarator is used without a check and must not be null. Name throws when the chain
// ends in an unnamed PbDeclId.
class PbUnaryDecl : public PbDecl {
public:
    explicit PbUnaryDecl(PbDecl* inner) : inner_(inner) {}
    PbName* BaseName() const override { return inner_->BaseName(); }
    PbNestedName* Name() const override { return inner_->Name(); }
    PbDecl* Inner() const { return inner_; }

private:
    PbDecl* inner_;
};

class PbPtrDecl : public PbUnaryDecl {
public:
    using PbUnaryDecl::PbUnaryDecl;
    void Print(std::ostream& out) const override;
};

class PbRefDecl : public PbUnaryDecl {
public:
    using PbUnaryDecl::PbUnaryDecl;
    void Print(std::ostream& out) const override;
};

class PbFuncDecl : public PbUnaryDecl {
public:
    PbFuncDecl(PbDecl* inner, PbParamList* parameters, unsigned functionQualifiers)
        : PbUnaryDecl(inner), parameters_(parameters), functionQualifiers_(functionQualifiers)
    {
    }
    void Print(std::ostream& out) const override;
    virtual void PrintParameters(std::ostream& out) const;
    // Null until set, and not part of the printed text. The function's own qualifiers, such as the
    // const after its parameters, are kept apart from those of PbDecl.
    void SetReturnType(PbType* type) { returnType_ = type; }
    PbType* ReturnType() const { return returnType_; }
    PbParamList* Parameters() const { return parameters_; }

protected:
    unsigned FunctionQualifiers() const { return functionQualifiers_; }

private:
    PbParamList* parameters_;
    unsigned functionQualifiers_;
    PbType* returnType_ = nullptr;
};

// Differs from PbFuncDecl only in printing; the parameters and return type are kept in the same
// way.
class PbFuncPtrDecl : public PbFuncDecl {
public:
    using PbFuncDecl::PbFuncDecl;
    void Print(std::ostream& out) const override;
};

// The end of every declarator: the declared name, or none for an abstract declarator.
class PbDeclId : public PbDecl {
public:
    // `empty` is the run's empty name, the base name of a declarator that declares no name.
    PbDeclId(PbNestedName* name, PbName* empty) : name_(name), empty_(empty) {}
    void Print(std::ostream& out) const override;
    PbName* BaseName() const override;
    PbNestedName* Name() const override;

private:
    PbNestedName* name_;
    PbName* empty_;
};

// The type prints first and the declarator directly after it, so int with an unnamed pointer
// declarator gives "int*". Neither pointer may be null.
class PbTypeId {
public:
    PbTypeId(PbType* type, PbDecl* declarator) : type_(type), declarator_(declarator) {}
    virtual ~PbTypeId() = default;
    virtual void Print(std::ostream& out) const;

private:
    PbType* type_;
    PbDecl* declarator_;
};

class PbParam {
public:
    virtual ~PbParam() = default;
    virtual void Print(std::ostream& out) const = 0;
};

class PbTypeParam : public PbParam {
public:
    explicit PbTypeParam(PbTypeId* typeId) : typeId_(typeId) {}
    void Print(std::ostream& out) const override { typeId_->Print(out); }

private:
    PbTypeId* typeId_;
};

// Keeps only the pointer, so the text must stay alive as long as the parameter.
class PbNonTypeParam : public PbParam {
public:
    explicit PbNonTypeParam(const char* text) : text_(text) {}
    void Print(std::ostream& out) const override { out << text_; }

private:
    const char* text_;
};

class PbClassParam : public PbParam {
public:
    explicit PbClassParam(PbTokenList* tokens) : tokens_(tokens) {}
    void Print(std::ostream& out) const override;

private:
    PbTokenList* tokens_;
};

// Prints its tokens, then its parameters between angle brackets, separated by commas; parameters
// may themselves be of this class.
class PbTemplateParam : public PbParam {
public:
    PbTemplateParam(PbTokenList* tokens, PbParamList* parameters) : tokens_(tokens), parameters_(parameters) {}
    void Print(std::ostream& out) const override;

private:
    PbTokenList* tokens_;
    PbParamList* parameters_;
};

void PrintTokens(std::ostream& out, const PbTokenList& tokens);

std::string TextOf(const PbName& name);
// Passes on the exception that an empty nested name throws when printed.
std::string TextOf(const PbNestedName& name);
std::string TextOf(const PbDecl& decl);
std::string TextOf(const PbTypeId& typeId);
std::string TextOf(const PbParam& param);

// The operators write straight into the caller's stream, without the intermediate string that
// TextOf makes.
inline std::ostream& operator<<(std::ostream& out, const PbName& name)
{
    name.Print(out);
    return out;
}
inline std::ostream& operator<<(std::ostream& out, const PbNestedName& name)
{
    name.Print(out);
    return out;
}
// A type has no TextOf, so this and Print are the ways to get its text.
inline std::ostream& operator<<(std::ostream& out, const PbType& type)
{
    type.Print(out);
    return out;
}
inline std::ostream& operator<<(std::ostream& out, const PbDecl& decl)
{
    decl.Print(out);
    return out;
}
inline std::ostream& operator<<(std::ostream& out, const PbTypeId& typeId)
{
    typeId.Print(out);
    return out;
}
inline std::ostream& operator<<(std::ostream& out, const PbParam& param)
{
    param.Print(out);
    return out;
}
