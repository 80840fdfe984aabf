#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/compiler_core/src/parser/edg_specific/PaInit.h"
#include "core/compiler_core/src/parser/edg_specific/PaInitRecords.h"

class ClGroupParser;
class ClParser;

// The state of one front-end set-up object, shared by the files that implement its phases.
struct PaInit::Impl {
    bool initialized = false;
    int charRecord = -1;  // index into integers
    std::vector<PaIntegerTypeInit> integers;
    PaIntegerTypeName boolType = PaIntegerTypeName::FromFullName("unsigned char");
    PaIntegerTypeName wcharType = PaIntegerTypeName::FromFullName("unsigned short int");
    std::vector<PaFloatTypeInit> floats;
    std::vector<PaFloatTypeInit> fixedPoints;
    std::vector<PaMemoryAttrInit> memories;
    std::vector<PaAttributeInit> dataTypeAttributes, functionTypeAttributes, dataObjectAttributes,
        functionObjectAttributes;
    std::vector<PaStructureClassInit> structureClasses;
    std::int32_t voidParst = -1, unionParst = -1, structParst = -1, functionParst = -1, arrayParst = -1;
    bool singleFieldStructRule = false;
    std::string shiftCountTypeName, intptrTypeName, jmpBufElementTypeName;
    std::string ptrdiffTypeName, sizeTypeName;
    std::int32_t ptrdiffParst = -1, sizeParst = -1;
    std::uint8_t defaultPointerMemory = 255;
    std::uint32_t jmpBufCount = 0;
    std::uint8_t vtableMemory = 255;
    std::uint16_t minStructureAlignment = 1;
    bool pragmaPack = false;
    bool littleEndian = false;
    bool vaArgCalled = false;
    bool vaArgIncrement = false;
    quillc::PaTargetControl* targetControl = nullptr;
    // 0 off, 1 only the "__" keyword, 2 the plain keyword (registered with "__" too).
    int interruptMode = 0, trapMode = 0, monitorMode = 0, taskMode = 0, noInitMode = 0;
    bool memoryPragma = false, functionPragma = false;
    bool minimalEnums = true;
    std::string tid;
    std::uint32_t ver = 0;
    std::string includeEnvName = "C_INCLUDE";
    std::string sourceExtension;
    ClGroupParser* parser = nullptr;
    std::array<ClParser*, 4> dialectGroups{};
    std::map<std::string, std::string> predefinedMacros;  // by name
    const char* preIncludeText = nullptr;
    bool fixedPointAllowed = false, fixedPointForcedCpp = false;
    std::vector<std::string> objectPragmas;
    bool assemblerMode = false;
    int constStringLiterals = -1;  // -1 not given

    PaIntegerTypeInit& CharRecord() { return integers[static_cast<std::size_t>(charRecord)]; }
    const PaIntegerTypeInit& CharRecord() const { return integers[static_cast<std::size_t>(charRecord)]; }
    // The first integer record whose signed or unsigned name is `name`, or null.
    const PaIntegerTypeInit* IntegerNamed(const std::string& name) const;
};

// The option values of phase one, in the order the front end's option subsystem fills them.
struct PaPreprocessSettings {
    bool includeComments = false;
    bool preprocessOnly = false;
    bool lineDirectives = false;
    bool outputForm1 = false;
    bool outputForm2 = false;
    std::string name;
};

struct PaEDGOptions {
    std::string sourceFile;
    std::vector<std::string> defines;
    std::vector<std::string> undefines;
    std::vector<std::string> includeDirectories;
    int plainChar = 0;  // 1 signed, 2 unsigned, 0 the target's choice
    bool extendedLanguage = false;
    bool strictAnsi = false;
    bool migrationExtensions = false;
    bool hasPreprocess = false;
    PaPreprocessSettings preprocess;
    int languageMode = 0;
    bool requirePrototypes = false;
    bool restrictKeyword = false;
    bool multipleInheritance = false;
    bool multibytes = false;
    std::string locale;
    bool headerContext = false;
    bool hasPreinclude = false;
    std::string preincludeFile;
};

// The front end's integer kinds of the set-up's names: 1 signed char ... 10 unsigned long long;
// 11 (with an internal error) for an unknown name.
int PaGetIK(const std::string& name, int& unsignedKind);
int PaGetUnsignedIK(int kind);
int PaGetFK(const std::string& name);
void PaSetEDGIntVariables(int kind, std::uint64_t size, std::uint8_t alignment);
void PaSetEDGFloatVariables(int kind, std::uint64_t size, std::uint8_t alignment);
