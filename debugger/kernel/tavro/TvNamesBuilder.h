#pragma once
#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "debugger/kernel/tavro/TvModuleTable.h"
#include "debugger/kernel/tavro/TvTypeRecord.h"

class TvNamesAndTypes;

// Reads the names-and-types records of a Tavro file (scoped names, types, basic-type sizes,
// default pointer memories, memory descriptions, attribute names) from the loader's stream into
// the file's type universe and the index tables of a TvModuleTable. The loader reads each
// record's tag and calls the reader of that record; the builder reads the rest of the record.
class TvNamesBuilder {
public:
    struct Settings {
        std::uint8_t version = 10;
        bool convertAttributes = false;
        std::string moduleName;
    };

    TvNamesBuilder(TvNamesAndTypes& owner, std::istream& input, const Settings& settings);
    ~TvNamesBuilder();
    TvNamesBuilder(const TvNamesBuilder&) = delete;
    TvNamesBuilder& operator=(const TvNamesBuilder&) = delete;

    void ReadScopedName();                     // record 0xCD
    void ReadType();                           // record 0x4A
    void ReadSizeType(std::uint8_t out[2]);    // record 0x4F
    void ReadDefaultPointerTypes(std::uint8_t out[5]);  // record 0xC1
    tv_memory_space ReadMemoryInfo();          // record 0xC6
    tv_attr_name_entry ReadAttributeName();    // record 0xD3

    // At each end of a file part.
    void EndModule();
    // Once, at the end of the file's first part: enters what was read in the universe and
    // fills the table's names and types.
    void Finish();

    const TvModuleTable& Table() const { return table_; }

private:
    class StreamReader;

    TvNamesAndTypes& owner_;
    std::string moduleName_;
    bool convertAttributes_;
    std::unique_ptr<StreamReader> reader_;
    type_module_ctx* ctx_;
    TvModuleTable table_;
};
