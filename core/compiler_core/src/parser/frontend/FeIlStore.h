#pragma once
// The memory of one unit's IL records: every record the parser makes lives here until the
// region release, at a stable address, but expressions, which live until the adaptor has
// translated their body. Records of one kind are made in blocks of many, so a unit of a hundred
// thousand lines costs a few thousand allocations, not millions.

#include <cstddef>
#include <cstdint>
#include <new>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/parser/frontend/FePpToken.h"

namespace fe {

// The memory of the records: large chunks, given out in order and returned only all together.
// The chunks are aligned to and asked for as huge pages where the system has them: the records
// of a large unit fill tens of megabytes, and touching them a small page at a time costs more
// than building them.
class RecordArena {
public:
    RecordArena() = default;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;
    ~RecordArena();
    void* Allocate(std::size_t size, std::size_t alignment);

private:
    struct Chunk {
        void* base;
        std::size_t size;
        bool mapped;
    };
    std::vector<Chunk> chunks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

// The memory of the records of one kind that only the translation of their own function body
// reads (expressions and statements): it is handed on piece by piece as the bodies are
// translated, so that the trees the translation builds reuse memory the process has touched
// already instead of fresh memory. Chunks are huge-page sized and aligned; each starts with a
// header that says how many body regions had begun when a record of the chunk was last made or
// reused, so that a chunk holds records of lower regions only.
template <class T>
class BodyArena {
public:
    BodyArena() = default;
    BodyArena(const BodyArena&) = delete;
    BodyArena& operator=(const BodyArena&) = delete;
    ~BodyArena();
    T* Make(std::uint32_t regions) {
        if (left_ == 0)
            NewChunk();
        --left_;
        Header(next_)->regions = regions;
        return ::new (static_cast<void*>(next_++)) T();
    }
    // A record made earlier, taken up again while `regions` regions have begun.
    static void Reuse(T* record, std::uint32_t regions) { Header(record)->regions = regions; }
    // Hands the chunks whose records all belong to regions below `regions`, in the order they
    // were made up to the first that holds a higher region's record, to `take`, which owns them
    // from then on; their records are destroyed first.
    void Release(std::uint32_t regions, void (*take)(void* memory, std::size_t size));

private:
    struct ChunkHeader {
        std::uint32_t regions;
    };
    static constexpr std::size_t kChunk = std::size_t{2} << 20;
    static constexpr std::size_t kFirst = (sizeof(ChunkHeader) + alignof(T) - 1) / alignof(T) * alignof(T);
    static constexpr std::size_t kPerChunk = (kChunk - kFirst) / sizeof(T);
    static ChunkHeader* Header(const void* record) {
        return reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(record) & ~(kChunk - 1));
    }
    void NewChunk();
    // Destroys the records of chunk `index` (all but the last chunk are full).
    void Destroy(std::size_t index);
    struct Chunk {
        void* base;
        bool mapped;
    };
    std::vector<Chunk> chunks_;
    std::size_t released_ = 0;   // chunks handed on, from the first
    T* next_ = nullptr;
    std::size_t left_ = 0;
};

class IlStore {
public:
    template <class T>
    T* Make() {
        return Pool<T>().Make(arena_);
    }
    // The region count the parser records in expressions: the regions begun so far and the one
    // that may begin next, whose declaration may already be read.
    Expression* MakeExpression() { return expressions_.Make(RegionsBegun()); }
    void ReuseExpression(Expression* record) { BodyArena<Expression>::Reuse(record, RegionsBegun()); }
    Statement* MakeStatement() { return statements_.Make(RegionsBegun()); }
    void ReleaseBodyRecords(std::uint32_t regions, void (*take)(void* memory, std::size_t size)) {
        expressions_.Release(regions, take);
        statements_.Release(regions, take);
    }
    const char* Text(std::string_view text) { return texts_.Store(text).data(); }
    // `count` consecutive ranges.
    Range* MakeRanges(std::size_t count) {
        Range* ranges = static_cast<Range*>(arena_.Allocate(sizeof(Range) * count, alignof(Range)));
        for (std::size_t i = 0; i < count; ++i)
            ::new (static_cast<void*>(ranges + i)) Range();
        return ranges;
    }
    TranslationUnit& Unit() { return unit_; }

private:
    std::uint32_t RegionsBegun() const { return static_cast<std::uint32_t>(unit_.regionScopes.size() + 1); }

    template <class T>
    class Blocks {
    public:
        T* Make(RecordArena& arena) {
            if (used_ == kBlock) {
                blocks_.push_back(static_cast<Slot*>(arena.Allocate(sizeof(Slot) * kBlock, alignof(Slot))));
                used_ = 0;
            }
            return ::new (static_cast<void*>(blocks_.back()[used_++].bytes)) T();
        }

        Blocks() = default;
        Blocks(const Blocks&) = delete;
        Blocks& operator=(const Blocks&) = delete;
        ~Blocks() {
            for (std::size_t b = 0; b < blocks_.size(); ++b) {
                const std::size_t count = b + 1 == blocks_.size() ? used_ : kBlock;
                for (std::size_t i = 0; i < count; ++i)
                    std::launder(reinterpret_cast<T*>(blocks_[b][i].bytes))->~T();
            }
        }

    private:
        struct Slot {
            alignas(T) unsigned char bytes[sizeof(T)];
        };
        static constexpr std::size_t kBlock = 256;
        std::vector<Slot*> blocks_;
        std::size_t used_ = kBlock;
    };

    template <class T>
    Blocks<T>& Pool();

    RecordArena arena_;   // first: the pools' records live in it
    Blocks<Variable> variables_;
    Blocks<Routine> routines_;
    Blocks<Constant> constants_;
    Blocks<Label> labels_;
    BodyArena<Statement> statements_;
    BodyArena<Expression> expressions_;
    Blocks<Scope> scopes_;
    Blocks<TypeRecord> types_;
    Blocks<RoutineSupplement> supplements_;
    Blocks<Parameter> parameters_;
    Blocks<FieldRecord> fields_;
    Blocks<SymbolEntry> entries_;
    Blocks<SegmentOperand> segments_;
    Blocks<Range> ranges_;
    TextArena texts_;
    TranslationUnit unit_;
};

template <> inline IlStore::Blocks<Variable>& IlStore::Pool<Variable>() { return variables_; }
template <> inline IlStore::Blocks<Routine>& IlStore::Pool<Routine>() { return routines_; }
template <> inline IlStore::Blocks<Constant>& IlStore::Pool<Constant>() { return constants_; }
template <> inline IlStore::Blocks<Label>& IlStore::Pool<Label>() { return labels_; }
template <> inline IlStore::Blocks<Scope>& IlStore::Pool<Scope>() { return scopes_; }
template <> inline IlStore::Blocks<TypeRecord>& IlStore::Pool<TypeRecord>() { return types_; }
template <> inline IlStore::Blocks<RoutineSupplement>& IlStore::Pool<RoutineSupplement>() { return supplements_; }
template <> inline IlStore::Blocks<Parameter>& IlStore::Pool<Parameter>() { return parameters_; }
template <> inline IlStore::Blocks<FieldRecord>& IlStore::Pool<FieldRecord>() { return fields_; }
template <> inline IlStore::Blocks<SymbolEntry>& IlStore::Pool<SymbolEntry>() { return entries_; }
template <> inline IlStore::Blocks<SegmentOperand>& IlStore::Pool<SegmentOperand>() { return segments_; }
template <> inline IlStore::Blocks<Range>& IlStore::Pool<Range>() { return ranges_; }

}  // namespace fe
