/*
 * Provides an in-memory implementation of the type services, so that backend code can be tested
 * without a front end. Type objects carry no data of their own; their addresses are keys into maps
 * that hold size, sign, kind and the rest. The constructor creates the basic types, the Add family
 * makes more on demand, and the overrides answer from the tables. Function types live in separate
 * tables, and a symbol is known by its address once SetFunctionOf, SetStatic or SetName has
 * recorded something for it.
 */
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/compiler_core/src/backend/forest/BeTypeServices.h"
#include "core/compiler_core/src/ir/PaType.h"

namespace betest {

// A type of the fake table: the type services answer everything about it from its entry.
class FakeType : public quillc::PaType {
public:
    FakeType() : PaType(nullptr) {}
    void Accept(quillc::PaTypeVisitor&) override {}
};

class FakeFunctionType : public quillc::PaFunctionType {
public:
    FakeFunctionType() : PaFunctionType(nullptr) {}
};

// A small type model of an 8-bit target: integers of 1, 2 and 4 bytes signed and unsigned,
// 2-byte pointers, a 4-byte float, void, structures of any size, and function types made on
// demand. Type ids are the order of creation, starting at 1.
class FakeTypeServices : public BeTypeServices {
public:
    enum Kind { kVoid, kInteger, kPointer, kFloat, kStruct, kFunction };
    // Aggregate initialisation relies on the order of these fields: callers list the first five
    // and leave the rest to their defaults.
    struct Entry {
        Kind kind;
        std::int64_t size;
        std::int32_t alignment;
        bool isSigned;
        // Callers pass 0 here; Add overwrites it with the real id.
        std::int32_t id;
        const quillc::PaType* pointee = nullptr;
        bool isVolatile = false;
        bool scalarCode = false;  // a structure the front end gives a scalar's type code
        std::uint32_t bits = 0;   // the value's bits where it fills less than its storage
    };
    // The defaults let a test write just the result and the parameters and get a prototyped
    // function with a fixed argument list.
    struct Function {
        const quillc::PaType* result;
        std::vector<const quillc::PaType*> parameters;
        bool prototyped = true;
        bool varArgs = false;
    };

    // The order of these calls fixes the ids: void is 1, schar 2, uchar 3, sint 4, and so on up to
    // floatType with 8. Types made later continue from 9.
    FakeTypeServices() {
        voidType = Add({kVoid, 0, 1, false, 0});
        schar = Add({kInteger, 1, 1, true, 0});
        uchar = Add({kInteger, 1, 1, false, 0});
        sint = Add({kInteger, 2, 1, true, 0});
        uint = Add({kInteger, 2, 1, false, 0});
        slong = Add({kInteger, 4, 1, true, 0});
        ulong = Add({kInteger, 4, 1, false, 0});
        floatType = Add({kFloat, 4, 1, true, 0});
    }

    const quillc::PaType* Add(Entry entry) {
        types_.push_back(std::make_unique<FakeType>());
        // The id is taken after the push, so it is the index in types_ plus one, and TypeOfId
        // depends on that. The objects are held by pointer, so their addresses stay valid as map
        // keys when the vector grows.
        entry.id = static_cast<std::int32_t>(types_.size());
        entries_[types_.back().get()] = entry;
        return types_.back().get();
    }
    // Each call makes a distinct type, even for the same size. A test that compares types has to
    // keep the returned pointer instead of calling again.
    const quillc::PaType* Struct(std::int64_t size, std::int32_t alignment = 1) {
        return Add({kStruct, size, alignment, false, 0});
    }
    // The kind stays kStruct, so IsScalar is still false, but HasAggregateCode answers false as
    // well.
    const quillc::PaType* StructWithScalarCode(std::int64_t size) {
        Entry entry{kStruct, size, 1, false, 0};
        entry.scalarCode = true;
        return Add(entry);
    }
    // Copies the entry, pointee included, under a new type and id and leaves the original as it
    // was. An unknown type makes at() throw std::out_of_range.
    const quillc::PaType* Volatile(const quillc::PaType* type) {
        Entry entry = entries_.at(type);
        entry.isVolatile = true;
        return Add(entry);
    }
    // A function type made here gets neither an entry in entries_ nor a type id.
    const quillc::PaFunctionType* MakeFunction(Function function) {
        functionTypes_.push_back(std::make_unique<FakeFunctionType>());
        functions_[functionTypes_.back().get()] = std::move(function);
        return functionTypes_.back().get();
    }
    // A symbol is any address; its type and staticness are recorded here.
    void SetStatic(const void* variable) { statics_.insert(variable); }
    void SetFunctionOf(const void* symbol, const quillc::PaFunctionType* type) { functionOf_[symbol] = type; }

    // Null gives 0, an id no type has and for which TypeOfId returns null. A pointer that was
    // never added throws instead of getting an id.
    std::int32_t TypeId(const quillc::PaType* type) const override { return type ? entries_.at(type).id : 0; }
    const quillc::PaType* TypeOfId(std::int32_t id) const override {
        return id >= 1 && id <= static_cast<std::int32_t>(types_.size()) ? types_[static_cast<std::size_t>(id - 1)].get()
                                                                         : nullptr;
    }
    const quillc::PaType* VoidType() const override { return voidType; }
    // An unknown or null type has size -1, which keeps it apart from void with size 0.
    std::int64_t Size(const quillc::PaType* type) const override { return Find(type) ? Find(type)->size : -1; }
    std::int32_t Alignment(const quillc::PaType* type) const override {
        return Find(type) ? Find(type)->alignment : 1;
    }
    std::int32_t ArgumentAlignment(const quillc::PaType* type) const override { return Alignment(type); }
    std::uint32_t BitSize(const quillc::PaType* type) const override {
        const Entry* entry = Find(type);
        if (entry == nullptr) return 0;
        // An entry without a bit count of its own uses its full storage, so a 2-byte integer has
        // 16 bits.
        return entry->bits != 0 ? entry->bits : static_cast<std::uint32_t>(entry->size * 8);
    }
    bool IsScalar(const quillc::PaType* type) const override {
        return Is(type, kInteger) || Is(type, kPointer) || Is(type, kFloat);
    }
    // Whatever is not a scalar counts as an aggregate here, including void and unknown types; the
    // flagged structures are the one exception.
    bool HasAggregateCode(const quillc::PaType* type) const override {
        return !IsScalar(type) && !(Is(type, kStruct) && Find(type)->scalarCode);
    }
    bool IsInteger(const quillc::PaType* type) const override { return Is(type, kInteger); }
    bool IsSigned(const quillc::PaType* type) const override { return Find(type) && Find(type)->isSigned; }
    bool IsFloating(const quillc::PaType* type) const override { return Is(type, kFloat); }
    bool IsFixedPoint(const quillc::PaType*) const override { return false; }
    bool IsPointer(const quillc::PaType* type) const override { return Is(type, kPointer); }
    bool IsVoid(const quillc::PaType* type) const override { return Is(type, kVoid); }
    bool IsVolatile(const quillc::PaType* type) const override { return Find(type) && Find(type)->isVolatile; }
    bool IsSpecialLong(std::int32_t) const override { return false; }
    // Pointer types are created when first asked for and then reused, so equal pointees give equal
    // addresses. The id of a pointer type therefore depends on when it was first requested.
    const quillc::PaType* PointerTo(const quillc::PaType* type) const override {
        auto it = pointers_.find(type);
        if (it != pointers_.end()) return it->second;
        // The interface makes this method const, but the first request has to extend the tables.
        // Casting the const away is well defined as long as the object itself was not declared
        // const.
        auto* self = const_cast<FakeTypeServices*>(this);
        const quillc::PaType* pointer = self->Add({kPointer, 2, 1, false, 0, type});
        self->pointers_[type] = pointer;
        return pointer;
    }
    const quillc::PaType* Pointee(const quillc::PaType* type) const override {
        return Is(type, kPointer) ? Find(type)->pointee : nullptr;
    }
    const quillc::PaType* NextLargerInteger(const quillc::PaType* type) const override { return Step(type, +1); }
    const quillc::PaType* NextSmallerInteger(const quillc::PaType* type) const override { return Step(type, -1); }
    const quillc::PaType* BasicInteger() const override { return sint; }
    const quillc::PaType* UnderlyingInteger(const quillc::PaType* type) const override { return type; }
    const quillc::PaFunctionType* FunctionTypeOf(const quillc::PaFunctionSymbol* function) const override {
        // The symbol is used as an address and not read, which is what lets tests pass the address
        // of a plain int.
        auto it = functionOf_.find(static_cast<const void*>(function));
        return it == functionOf_.end() ? nullptr : it->second;
    }
    const quillc::PaType* ReturnType(const quillc::PaFunctionType* type) const override {
        // An unrecorded function type, null included, throws here, as it does in the other queries
        // about function types below.
        return functions_.at(type).result;
    }
    std::size_t ParameterCount(const quillc::PaFunctionType* type) const override {
        return functions_.at(type).parameters.size();
    }
    const quillc::PaType* ParameterType(const quillc::PaFunctionType* type, std::size_t index) const override {
        return functions_.at(type).parameters.at(index);
    }
    bool IsPrototyped(const quillc::PaFunctionType* type) const override { return functions_.at(type).prototyped; }
    bool IsVarArgs(const quillc::PaFunctionType* type) const override { return functions_.at(type).varArgs; }
    bool IsStatic(const void* variable) const override { return statics_.count(variable) != 0; }
    const quillc::PaFunctionSymbol* AsFunction(const void* symbol) const override {
        // A symbol counts as a function exactly when SetFunctionOf has recorded a type for it.
        return functionOf_.count(symbol) ? static_cast<const quillc::PaFunctionSymbol*>(symbol) : nullptr;
    }
    std::string Name(const quillc::PaSymbol* symbol) const override {
        auto it = names_.find(symbol);
        return it == names_.end() ? std::string() : it->second;
    }
    std::int32_t IntrinsicNumber(const quillc::PaFunctionSymbol*) const override { return -1; }
    bool AbsoluteAddress(const void*, std::uint32_t&) const override { return false; }

    void SetName(const void* symbol, std::string name) {
        names_[static_cast<const quillc::PaSymbol*>(symbol)] = std::move(name);
    }

    // These point to objects owned by types_ and become invalid together with this object.
    const quillc::PaType* voidType;
    const quillc::PaType* schar;
    const quillc::PaType* uchar;
    const quillc::PaType* sint;
    const quillc::PaType* uint;
    const quillc::PaType* slong;
    const quillc::PaType* ulong;
    const quillc::PaType* floatType;

private:
    // Null is never added as a key, so it is simply not found, and the predicates built on this
    // answer false for it. The returned pointer stays valid when more types are added, since
    // inserting into a std::map does not move its elements.
    const Entry* Find(const quillc::PaType* type) const {
        auto it = entries_.find(type);
        return it == entries_.end() ? nullptr : &it->second;
    }
    bool Is(const quillc::PaType* type, Kind kind) const { return Find(type) && Find(type)->kind == kind; }
    const quillc::PaType* Step(const quillc::PaType* type, int direction) const {
        const Entry* entry = Find(type);
        if (!entry || entry->kind != kInteger) return nullptr;
        // Sizes double or halve: 1 byte goes up to 2 and 2 to 4. From 4 upwards the wanted size is
        // 8, and from 1 downwards it is 1 / 2 = 0; no basic integer matches either, so the result
        // is null.
        const std::int64_t wanted = direction > 0 ? entry->size * 2 : entry->size / 2;
        // The map is ordered by address, so the first match is predictable only while one
        // non-volatile integer exists for each size and sign. A volatile type steps to a plain
        // one, because volatile candidates are skipped.
        for (const auto& [candidate, e] : entries_)
            if (e.kind == kInteger && e.size == wanted && e.isSigned == entry->isSigned && !e.isVolatile)
                return candidate;
        return nullptr;
    }

    // Must not be reordered or shrunk: the position of a type is its id minus one.
    std::vector<std::unique_ptr<FakeType>> types_;
    std::map<const quillc::PaType*, Entry> entries_;
    std::map<const quillc::PaType*, const quillc::PaType*> pointers_;
    std::vector<std::unique_ptr<FakeFunctionType>> functionTypes_;
    std::map<const quillc::PaFunctionType*, Function> functions_;
    std::map<const void*, const quillc::PaFunctionType*> functionOf_;
    std::set<const void*> statics_;
    std::map<const quillc::PaSymbol*, std::string> names_;
};

}  // namespace betest
