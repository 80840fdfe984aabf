#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "debugger/kernel/model/DiVariableState.h"

#include "debugger/kernel/objformat/TvVariableInfoOld.h"
#include "debugger/kernel/tavroinfo/TavroResourceTuples.h"

class DiResourceNamesLookup;
class DuScopeMembers;
namespace dbginfo { class PaType; }
struct scoped_name_rec;
class DuTavroVarInfo;
class TvModuleTable;
class TvNamesAndTypes;

// The model's side of the variable recorder of a Tavro load: creates the symbols, function
// bodies and blocks that the recorder decides on in the file's symbol set, and keeps their
// labels, the code ranges of function bodies, the segments and the assembler modes in the
// variable information. Names and types are looked up in the module table, which exists from
// the end of the file's first part on.
class TavroSymbolBuilder : public TvVariableInfoOld::Builder {
public:
    // `frames` answers the call-frame names blocks that frame and register locations refer to.
    TavroSymbolBuilder(TvNamesAndTypes& names, DuTavroVarInfo& variables, const DiResourceNamesLookup& frames)
        : names_(names), variables_(variables), frames_(frames), tuples_(frames) {}

    void SetModuleTable(const TvModuleTable* table) { table_ = table; }
    // The body of the file's next resource-tuple record; register locations name tuples by number.
    void AddResourceTuple(std::vector<std::uint8_t> body) { tuples_.Add(std::move(body)); }

    TypeFacts Type(std::uint32_t typeIndex) override;
    std::string NameText(std::uint32_t nameIndex) override;
    bool NameIsBlock(std::uint32_t nameIndex) override;
    void ModuleStarted(std::int32_t module) override { module_ = module; }
    const dbginfo::PaSymbol* CreateFunction(const TvVariableInfoOld::FunctionDefinition& function,
                                   const std::map<std::uint64_t, std::uint64_t>& frameSizes) override;
    const dbginfo::PaSymbol* CreateGlobalVariable(const TvVariableInfoOld::VariableDefinition& variable) override;
    const dbginfo::PaSymbol* CreateStaticLocal(void* function, const TvVariableInfoOld::VariableDefinition& variable) override;
    const dbginfo::PaSymbol* CreateAutoVariable(void* function, void* block,
                                       const TvVariableInfoOld::VariableDefinition& variable) override;
    const dbginfo::PaSymbol* CreateUnlocatedVariable(void* function, const TvVariableInfoOld::VariableDefinition& variable) override;
    void CreateTypeName(void* function, std::uint32_t nameIndex, std::uint32_t typeIndex) override;
    const dbginfo::PaSymbol* CreateAsmSymbol(std::uint32_t nameIndex, std::int32_t module, bool isPublic,
                                    const TvLabel& address) override;
    void* OpenFunction(std::uint32_t nameIndex, const TvLabel& start, const DiSourceRange& range) override;
    void* CreateBlock(void* function, void* parent, std::uint32_t nameIndex, const TvLabel& start,
                      const DiSourceRange& range) override;
    void BlockEnded(void*, void*, std::uint32_t) override {}
    void FunctionEnded(void* function, std::uint32_t size) override;
    void DefineSegment(const std::string& name, const TvLabel& start, std::uint32_t size) override;
    void FileComplete(const TvVariableInfoOld::AsmModeMap& asmModes) override;

private:
    const TvModuleTable& Table() const;
    const scoped_name_rec* RequireName(std::uint32_t nameIndex) const;
    const dbginfo::PaType* TypeOf(std::uint32_t typeIndex) const;
    // The state of a variable at one of its locations; kind 0 for a place that cannot be named.
    DiVariableState StateOf(const TvVariableInfoOld::Location& location);
    // Keeps where a static variable lives along the code: each location from its own start on.
    void RecordStaticStates(const dbginfo::PaSymbol* symbol, const TvVariableInfoOld::VariableDefinition& variable);

    struct FunctionBody {
        TvLabel start;
        // The offsets of its lexical blocks from the function's start.
        std::map<const DuScopeMembers*, std::uint32_t> blockOffsets;
        // The states of its automatic variables: offset from the function's start and state.
        std::map<const dbginfo::PaSymbol*, std::vector<std::pair<std::uint32_t, DiVariableState>>> states;
    };

    TvNamesAndTypes& names_;
    DuTavroVarInfo& variables_;
    const DiResourceNamesLookup& frames_;
    TavroResourceTuples tuples_;
    const TvModuleTable* table_ = nullptr;
    std::int32_t module_ = 0;
    // The open function bodies, by their scope records.
    std::map<const DuScopeMembers*, FunctionBody> openFunctions_;
};
