#pragma once
// The memory of one unit's IL records: every record the parser makes lives here until the
// region release, at a stable address. Records of one kind are made in blocks of many, so a
// unit of a hundred thousand lines costs a few thousand allocations, not millions.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace fe {

class IlStore {
public:
    template <class T>
    T* Make() {
        return Pool<T>().Make();
    }
    const char* Text(std::string_view text) { return texts_.emplace_back(text).c_str(); }
    TranslationUnit& Unit() { return unit_; }

private:
    template <class T>
    class Blocks {
    public:
        T* Make() {
            if (used_ == kBlock) {
                blocks_.push_back(std::make_unique<T[]>(kBlock));
                used_ = 0;
            }
            return &blocks_.back()[used_++];
        }

    private:
        static constexpr std::size_t kBlock = 256;
        std::vector<std::unique_ptr<T[]>> blocks_;
        std::size_t used_ = kBlock;
    };

    template <class T>
    Blocks<T>& Pool();

    Blocks<Variable> variables_;
    Blocks<Routine> routines_;
    Blocks<Constant> constants_;
    Blocks<Label> labels_;
    Blocks<Statement> statements_;
    Blocks<Expression> expressions_;
    Blocks<Scope> scopes_;
    Blocks<TypeRecord> types_;
    Blocks<RoutineSupplement> supplements_;
    Blocks<Parameter> parameters_;
    Blocks<FieldRecord> fields_;
    Blocks<SymbolEntry> entries_;
    Blocks<SegmentOperand> segments_;
    Blocks<Range> ranges_;
    std::deque<std::string> texts_;
    TranslationUnit unit_;
};

template <> inline IlStore::Blocks<Variable>& IlStore::Pool<Variable>() { return variables_; }
template <> inline IlStore::Blocks<Routine>& IlStore::Pool<Routine>() { return routines_; }
template <> inline IlStore::Blocks<Constant>& IlStore::Pool<Constant>() { return constants_; }
template <> inline IlStore::Blocks<Label>& IlStore::Pool<Label>() { return labels_; }
template <> inline IlStore::Blocks<Statement>& IlStore::Pool<Statement>() { return statements_; }
template <> inline IlStore::Blocks<Expression>& IlStore::Pool<Expression>() { return expressions_; }
template <> inline IlStore::Blocks<Scope>& IlStore::Pool<Scope>() { return scopes_; }
template <> inline IlStore::Blocks<TypeRecord>& IlStore::Pool<TypeRecord>() { return types_; }
template <> inline IlStore::Blocks<RoutineSupplement>& IlStore::Pool<RoutineSupplement>() { return supplements_; }
template <> inline IlStore::Blocks<Parameter>& IlStore::Pool<Parameter>() { return parameters_; }
template <> inline IlStore::Blocks<FieldRecord>& IlStore::Pool<FieldRecord>() { return fields_; }
template <> inline IlStore::Blocks<SymbolEntry>& IlStore::Pool<SymbolEntry>() { return entries_; }
template <> inline IlStore::Blocks<SegmentOperand>& IlStore::Pool<SegmentOperand>() { return segments_; }
template <> inline IlStore::Blocks<Range>& IlStore::Pool<Range>() { return ranges_; }

}  // namespace fe
