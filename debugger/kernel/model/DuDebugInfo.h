#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/GeRcPtr.h"
#include "debugger/kernel/model/DcLocation.h"
#include "debugger/kernel/model/DuSrcInfo.h"
#include "debugger/kernel/model/DuStatInfo.h"
#include "debugger/kernel/model/DuSymbol.h"
#include "debugger/kernel/model/DuValue.h"
#include "debugger/kernel/model/DuVariableSymbol.h"

class DuContext;
class DuFrameInfo;
class DuReader;
class DuRemapper;
class DuSourceLocation;
class DuSymbol;
class DuVarInfo;
namespace dbginfo {
class PaSymbol;
class PaType;
}  // namespace dbginfo

// Everything the kernel knows about the loaded application: one model per loaded file, of the
// subclass that reads its format. The kernel never looks at a format; it asks the current model,
// which answers most questions by handing them to one of its parts (frame, statement, source and
// variable information). Each subclass creates its parts in CreateParts and owns them.
class DuDebugInfo {
public:
    // One compilation unit or object module of the loaded file.
    class Module {
    public:
        Module(std::string name, std::string fileName, std::uint32_t number)
            : name_(std::move(name)), fileName_(std::move(fileName)), number_(number) {}
        virtual ~Module() = default;
        virtual std::string Name() const { return name_; }
        virtual std::string FileName() const { return fileName_; }
        virtual std::uint32_t Number() const { return number_; }

    private:
        std::string name_;
        std::string fileName_;
        std::uint32_t number_;
    };

    // A segment handle of the loaded program, as FirstSegment and NextSegment hand them out;
    // each model derives its own.
    struct Segment {
        virtual ~Segment() = default;
    };

    DuDebugInfo() = default;
    DuDebugInfo(const DuDebugInfo&) = delete;
    DuDebugInfo& operator=(const DuDebugInfo&) = delete;
    virtual ~DuDebugInfo();

    virtual void CreateParts() {}
    // Reads the file whose first byte has been read already; 0 success, -1 refused or malformed
    // input, -2 an exception, or a driver status.
    virtual std::int16_t Read(std::uint8_t firstByte, DuReader& input, std::uint8_t option);
    virtual bool FindSourceFile(const std::string& name, std::string& found);
    virtual int ModuleQuery(const std::string& module, const std::string& query, char* buffer, int size);
    virtual const char* MapName(const std::string& name) const;
    virtual const Segment* FirstSegment();
    virtual const Segment* NextSegment(const Segment* segment, std::string& name, DcLocation& start, DcLocation& end,
                                       std::uint32_t& word);
    virtual bool GetEntryLocation(DcLocation& location) const;
    virtual void SetEntryLocation(const DcLocation& location);
    virtual std::int16_t LookupNameInScope(const std::string& name, const DuContext& context, std::string& text);
    virtual const dbginfo::PaSymbol* FunctionOfFrame(DuRemapper* remapper);
    virtual std::string ModuleName(const dbginfo::PaSymbol* symbol);
    virtual int ModuleIndex(const dbginfo::PaSymbol* symbol);
    virtual bool IsAbsoluteEntryModule(const dbginfo::PaSymbol* symbol);
    // The caller's frame (null for the outermost frame).
    virtual GeRcPtr<DuRemapper> UnwindFrame(DuRemapper* remapper);
    virtual bool OverlayCandidates(DuRemapper* remapper, std::vector<DcLocation>& chain,
                                   std::vector<std::vector<DcLocation>>& candidates);
    virtual DcLocation& FrameLocation(DcLocation& out, DuRemapper* remapper, int selector);
    virtual std::int16_t SymbolAddressInScope(const dbginfo::PaSymbol* symbol, const std::string& scope, DcLocation& location);
    virtual int StatementsAtLocation(const DcLocation& location, std::vector<const DuStatInfo::Program*>& out);
    virtual int LocationsAtSource(const DuSourceLocation& position, std::vector<DuSrcInfo::EntryRef>& out);
    virtual std::int32_t AsmModeAt(const DcLocation& location);
    // The location of a symbol (a function's entry, a static variable's address); answered by
    // the model's variable information, which knows the symbols.
    virtual bool SymbolLocation(const dbginfo::PaSymbol* symbol, DcLocation& location) = 0;
    // Symbol queries, answered by the variable information; a model without one has no symbols.
    virtual int SymbolsAtLocation(const DcLocation& location, std::vector<const DuSymbol*>& out);
    virtual bool FindAtLocationEx(const DcLocation& location, bool next, bool exact, DcLocation& out);
    virtual int AllSymbols(std::int32_t kind, std::vector<const DuSymbol*>& out);
    // The predefined type of a kernel basic-type code, and the void type; null for a model
    // without types.
    virtual const dbginfo::PaType* BasicType(std::int32_t code);
    virtual const dbginfo::PaType* VoidType();
    // Variable queries, answered by the variable information. Without one nothing is known: the
    // queries answer 0 or null, the reads and writes throw the sub-expression error 12.
    virtual int SymbolsByName(const std::string& name, const DuSymbol::Filter& filter,
                              std::vector<const DuSymbol*>& out);
    virtual void DescribeVariableLocation(const dbginfo::PaSymbol* symbol, const DuContext* context,
                                          DuVariableSymbol::Info& info);
    virtual const DuSymbol* PickVariableInScope(const std::vector<const DuSymbol*>& candidates,
                                                const DuContext& context);
    virtual const DuSymbol* PickSymbolInScope(const std::vector<const DuSymbol*>& candidates,
                                              const DuContext& context);
    virtual int ScopeSymbols1(const DuContext& context, std::vector<const DuSymbol*>& out);
    virtual int ScopeSymbols0(const DuContext& context, std::vector<const DuSymbol*>& out);
    virtual std::uint16_t ReadBytes(const dbginfo::PaSymbol* symbol, std::uint64_t offset, std::uint32_t length,
                                    std::uint8_t* buffer, const DuContext& context);
    virtual void ReadValue(DuValue& out, const dbginfo::PaSymbol* symbol, const dbginfo::PaType* partType, std::uint32_t offset,
                           const DuContext& context);
    virtual void ReadValueOfExpression(DuValue& out, const dbginfo::PaSymbol* symbol, const DuContext& context);
    virtual std::uint16_t WriteBytes(const dbginfo::PaSymbol* symbol, std::uint64_t offset, std::uint32_t length,
                                     const std::uint8_t* buffer, const DuContext& context);
    virtual void WriteValue(const dbginfo::PaSymbol* symbol, const dbginfo::PaType* partType, std::uint32_t offset,
                            const DuContext& context, const DuValue& value);
    virtual void WriteValueOfExpression(const dbginfo::PaSymbol* symbol, const DuContext& context, const DuValue& value);
    virtual DuVarInfo* VarInfo() { return nullptr; }
    virtual DuFrameInfo& FrameInfo() = 0;
    virtual DuStatInfo& StatInfo() = 0;
    virtual DuSrcInfo& SrcInfo() = 0;

    // Readers fill these while they read.
    void AddModule(std::unique_ptr<Module> module) { modules_.push_back(std::move(module)); }
    const std::vector<std::unique_ptr<Module>>& Modules() const { return modules_; }
    void SetMappedName(const std::string& name, const std::string& text) { nameMap_[name] = text; }

private:
    std::vector<std::unique_ptr<Module>> modules_;
    std::map<std::string, std::string> nameMap_;
    DcLocation entry_;
    bool entryKnown_ = false;
};

// Copies a name from the loaded file (a segment or module name) into a caller's buffer of
// `size` bytes, cut to size - 1 characters and zero-terminated; nothing is written when the
// size is 0. Answers the number of characters copied.
std::size_t DuCopyName(const std::string& name, char* buffer, std::size_t size);
