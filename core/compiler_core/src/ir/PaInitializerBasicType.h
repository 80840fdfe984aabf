#pragma once
#include <cstdint>

class SsValue;

namespace quillc {

class PaType;
class PaSymbol;

// Receives the bytes of one statically initialized object from the initializer walk, one
// element at a time in address order; the back end turns the calls into the object's constant
// data. The walk calls Begin first and End last. Types are the model's handles; values are
// target values in the type's value type. The address kind tells what the constant's base
// entity is (a variable, a routine, or a third kind the walk takes from the constant), the
// symbol the address is taken of comes with it (null when the walk found none), and the offset
// is the value.
class PaInitializerBasicType {
public:
    virtual ~PaInitializerBasicType() = default;

    virtual void Begin() = 0;
    // The walk's result.
    virtual bool End() = 0;
    // `count` zero bytes for an object initialized as a whole to zero.
    virtual void Zero(std::uint64_t count) = 0;
    // Padding or members without an initializer; never 0 bytes.
    virtual void Skip(std::uint64_t count) = 0;
    // A narrow string literal; `characterBits` is the target's bits per character.
    virtual void String(std::uint64_t length, const char* characters, std::uint16_t characterBits) = 0;
    // A wide string literal; `bytesPerCharacter` is ((wideSize * bits per character) + 7) / 8
    // and `wideSize` the wide-character type's size in target characters.
    virtual void WideString(std::uint64_t length, const char* characters, std::uint16_t bytesPerCharacter,
                            std::uint16_t wideSize) = 0;
    virtual void AddressAsInteger(const PaType& integerType, int addressKind, const PaSymbol* symbol,
                                  const SsValue& value) = 0;
    // An integer constant; also one bit-field storage unit after the walk merged its bit-fields.
    virtual void Integer(const PaType& integerType, const SsValue& value) = 0;
    virtual void Float(const PaType& floatType, const SsValue& value) = 0;
    virtual void FixedPoint(const PaType& fixedPointType, const SsValue& value) = 0;
    virtual void Address(const PaType& pointerType, int addressKind, const PaSymbol* symbol, const SsValue& value) = 0;
    virtual void IntegerAsPointer(const PaType& pointerType, const SsValue& value) = 0;
};

}  // namespace quillc
