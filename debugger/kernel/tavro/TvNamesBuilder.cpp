#include "debugger/kernel/tavro/TvNamesBuilder.h"

#include <algorithm>
#include <string>

#include "debugger/kernel/tavro/GeInternText.h"
#include "debugger/kernel/tavro/TvInternalError.h"
#include "debugger/kernel/tavro/TvNamesAndTypes.h"
#include "debugger/kernel/tavro/TvTypeCache.h"

// The record reader over the loader's stream. Lengths come from the file: texts are read in
// pieces, so a length larger than the rest of the file ends with the file instead of sizing an
// allocation.
class TvNamesBuilder::StreamReader : public record_reader {
public:
    explicit StreamReader(std::istream& input) : input_(input) {}

    std::uint8_t ReadByte() override {
        const int c = input_.get();
        if (c == std::istream::traits_type::eof()) throw TvFormatError("Unexpected end of file");
        return static_cast<std::uint8_t>(c);
    }
    void ReadBytes(std::size_t count, void* buffer) override {
        input_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
        if (static_cast<std::size_t>(input_.gcount()) != count) throw TvFormatError("Unexpected end of file");
    }
    void Skip(std::size_t count) override {
        input_.ignore(static_cast<std::streamsize>(count));
        if (static_cast<std::size_t>(input_.gcount()) != count) throw TvFormatError("Unexpected end of file");
    }
    const char* ReadText(std::size_t count) override {
        std::string text;
        char piece[4096];
        while (text.size() < count) {
            const std::size_t n = std::min(sizeof piece, count - text.size());
            ReadBytes(n, piece);
            text.append(piece, n);
        }
        return GeInternText(text.c_str());
    }

private:
    std::istream& input_;
};

TvNamesBuilder::TvNamesBuilder(TvNamesAndTypes& owner, std::istream& input, const Settings& settings)
    : owner_(owner),
      moduleName_(settings.moduleName),
      convertAttributes_(settings.convertAttributes),
      reader_(std::make_unique<StreamReader>(input)),
      ctx_(create_module_ctx(owner.Universe(), settings.version, moduleName_.c_str())),
      table_(&owner) {}

TvNamesBuilder::~TvNamesBuilder() { destroy_module_ctx(ctx_); }

void TvNamesBuilder::ReadScopedName() { read_scoped_name_record(ctx_, *reader_); }

void TvNamesBuilder::ReadType() { read_type_record(ctx_, *reader_); }

void TvNamesBuilder::ReadSizeType(std::uint8_t out[2]) { read_size_type_record(ctx_, *reader_, out); }

void TvNamesBuilder::ReadDefaultPointerTypes(std::uint8_t out[5]) {
    read_def_ptr_types_record(ctx_, *reader_, out);
    table_.SetDefaultPointerMemories(out);
}

tv_memory_space TvNamesBuilder::ReadMemoryInfo() {
    const tv_memory_space space = read_mem_info_record(ctx_, *reader_);
    table_.SetMemoryDescription(space);
    return space;
}

tv_attr_name_entry TvNamesBuilder::ReadAttributeName() {
    const tv_attr_name_entry entry = read_attr_name_record(ctx_, *reader_);
    table_.AddAttributeName(entry.row, entry.column, entry.name);
    return entry;
}

void TvNamesBuilder::EndModule() { merge_memory_info(owner_.Universe(), ctx_); }

void TvNamesBuilder::Finish() {
    save_names_list(ctx_);
    // The names are taken once the module is entered, so that the table names canonical
    // records only (a module's own copy of a name the universe already held is gone by then).
    const std::vector<type_record*> types = finish_module_types(ctx_, convertAttributes_);
    for (scoped_name_rec* name : ctx_->saved_names) table_.AddName(name);
    TvTypeCache& cache = owner_.Cache();
    for (type_record* record : types) table_.AddType(record ? cache.TypeForRecord(record) : nullptr);
}
