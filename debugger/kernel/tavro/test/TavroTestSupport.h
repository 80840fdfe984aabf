/*
 * Feeds hand-built record bytes to the type reader and hands back the finished types, so tests
 * need no file. FeedRecords wraps the bytes in a BytesReader and picks a reader by tag;
 * ReadUniverse::Module runs it between creating a module context and finishing it. InternalErrors
 * stands apart: its handler keeps the last reported text in one static string, which a test can
 * read after the throw.
 */
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/tavro/GeInternText.h"
#include "debugger/kernel/tavro/TvInternalError.h"
#include "debugger/kernel/tavro/TvTypeUniverse.h"

// A record reader over bytes in memory that refuses to read past them.
class BytesReader : public record_reader {
public:
    // Only a reference is kept, so the vector must outlive the reader and must not be resized
    // while it reads.
    explicit BytesReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool AtEnd() const { return position_ >= bytes_.size(); }
    std::uint8_t ReadByte() override {
        Need(1);
        return bytes_[position_++];
    }
    void ReadBytes(std::size_t count, void* buffer) override {
        Need(count);
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
    }
    void Skip(std::size_t count) override {
        Need(count);
        position_ += count;
    }
    const char* ReadText(std::size_t count) override {
        Need(count);
        // The text has no terminator in the input, so it is copied first. Interning gives a
        // pointer that stays valid after the local string dies. A zero byte inside ends the
        // interned text, yet the position still moves by the full count.
        std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), count);
        position_ += count;
        return GeInternText(text.c_str());
    }

private:
    void Need(std::size_t count) const {
        // Compares with what is left instead of adding to position_, so a huge count cannot wrap
        // around. position_ moves only after this check and so stays within the size: with 10
        // bytes and position 8, a count of 2 passes and 3 throws.
        if (count > bytes_.size() - position_) throw TvFormatError("Unexpected end of input");
    }
    const std::vector<std::uint8_t>& bytes_;
    std::size_t position_ = 0;
};

// Hands each record of a module's names-and-types part to its reader, as the loader does.
inline void FeedRecords(type_module_ctx* ctx, const std::vector<std::uint8_t>& bytes) {
    BytesReader reader(bytes);
    while (!reader.AtEnd()) {
        const std::uint8_t tag = reader.ReadByte();
        std::uint8_t out[5];
        switch (tag) {
        case 0x4A: read_type_record(ctx, reader); break;
        case 0xCD: read_scoped_name_record(ctx, reader); break;
        case 0x4F: read_size_type_record(ctx, reader, out); break;
        case 0xC1: read_def_ptr_types_record(ctx, reader, out); break;
        case 0xC6: read_mem_info_record(ctx, reader); break;
        case 0xD3: read_attr_name_record(ctx, reader); break;
        default: throw std::logic_error("record the test does not expect: " + std::to_string(tag));
        }
    }
}

// Captures internal-error texts; the reader abandons the operation itself.
class InternalErrors {
public:
    // The text is shared by all instances, so it is cleared here to keep an earlier test's error
    // from passing for a new one. Nested instances must end in reverse order, because each puts
    // back the handler it found.
    InternalErrors() { previous_ = GeSetInternalErrorHandler(&Capture); Last().clear(); }
    ~InternalErrors() { GeSetInternalErrorHandler(previous_); }
    static std::string& Last() {
        static std::string text;
        return text;
    }

private:
    static void Capture(const char* text) { Last() = text; }
    GeInternalErrorHandler previous_;
};

// A universe with one module read from the writer's bytes and finished.
struct ReadUniverse {
    type_universe* universe = create_type_universe(nullptr);
    ~ReadUniverse() { destroy_type_universe(universe); }

    std::vector<type_record*> Module(const std::vector<std::uint8_t>& bytes, int version = 10,
                                     bool convert = false, const char* name = "") {
        type_module_ctx* ctx = create_module_ctx(universe, static_cast<std::uint8_t>(version), name);
        try {
            FeedRecords(ctx, bytes);
            save_names_list(ctx);
            std::vector<type_record*> types = finish_module_types(ctx, convert);
            // Copied before the context is destroyed, as ctx->names goes with it. If reading
            // throws, lastNames keeps the names of the module before.
            lastNames = ctx->names;
            destroy_module_ctx(ctx);
            return types;
        } catch (...) {
            destroy_module_ctx(ctx);
            throw;
        }
    }
    std::vector<scoped_name_rec*> lastNames;
};
