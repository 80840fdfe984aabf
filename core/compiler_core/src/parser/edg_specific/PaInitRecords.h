#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class SsAbstractType;

// The records in which the front-end set-up keeps what the target described.

struct PaIntegerTypeInit {
    std::string name;
    const SsAbstractType* signedType = nullptr;
    const SsAbstractType* unsignedType = nullptr;
    std::uint16_t signedParst = 0;
    std::uint16_t unsignedParst = 0;
    std::uint16_t size = 0;
    std::uint16_t alignment = 0;
    std::uint32_t speedRank = 0;  // larger: faster
    std::string unsignedName;     // "unsigned " + name
    std::string signedName;       // the name; "signed char" for "char"
    bool plainCharSigned = false; // the char record only
};

struct PaFloatTypeInit {
    std::string name;
    const SsAbstractType* type = nullptr;
    std::uint16_t parst = 0;
    std::uint16_t size = 0;
    std::uint16_t alignment = 0;
};

struct PaMemoryAttrInit {
    std::string name;
    const SsAbstractType* pointerType = nullptr;
    std::uint16_t pointerParst = 0;
    std::uint16_t pointerSize = 0;
    std::uint16_t pointerAlignment = 0;
    std::uint16_t memory = 0;
    std::string indexTypeName;  // empty for code memories
    bool codeMemory = false;
    bool extendedLanguage = false;
    std::string hint;           // empty: none
};

struct PaAttributeInit {
    std::string name;
    std::uint16_t number = 0;
    std::uint8_t messageSelector = 1;
    std::uint8_t extendedLanguage = 1;
    std::string hint;
};

struct PaStructureClassInit {
    std::uint16_t parst = 0;
    std::uint16_t size = 0;
    std::uint16_t alignment = 0;
    std::string name;
};

// An integer type named by its full name: "unsigned short int" is "short int", unsigned.
struct PaIntegerTypeName {
    std::string baseName;
    bool isUnsigned = false;
    std::int32_t parst = -1;

    static PaIntegerTypeName FromFullName(const std::string& fullName, std::int32_t parst = -1);
};
