#pragma once
// The memory of one unit's IL records: every record the parser makes lives here until the
// region release, at stable addresses (deques never move their elements).

#include <deque>
#include <string>
#include <string_view>

#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace fe {

class IlStore {
public:
    template <class T>
    T* Make() {
        return &Pool<T>().emplace_back();
    }
    const char* Text(std::string_view text) { return texts_.emplace_back(text).c_str(); }
    TranslationUnit& Unit() { return unit_; }

private:
    template <class T>
    std::deque<T>& Pool();

    std::deque<Variable> variables_;
    std::deque<Routine> routines_;
    std::deque<Constant> constants_;
    std::deque<Label> labels_;
    std::deque<Statement> statements_;
    std::deque<Expression> expressions_;
    std::deque<Scope> scopes_;
    std::deque<TypeRecord> types_;
    std::deque<RoutineSupplement> supplements_;
    std::deque<Parameter> parameters_;
    std::deque<FieldRecord> fields_;
    std::deque<SymbolEntry> entries_;
    std::deque<SegmentOperand> segments_;
    std::deque<Range> ranges_;
    std::deque<std::string> texts_;
    TranslationUnit unit_;
};

template <> inline std::deque<Variable>& IlStore::Pool<Variable>() { return variables_; }
template <> inline std::deque<Routine>& IlStore::Pool<Routine>() { return routines_; }
template <> inline std::deque<Constant>& IlStore::Pool<Constant>() { return constants_; }
template <> inline std::deque<Label>& IlStore::Pool<Label>() { return labels_; }
template <> inline std::deque<Statement>& IlStore::Pool<Statement>() { return statements_; }
template <> inline std::deque<Expression>& IlStore::Pool<Expression>() { return expressions_; }
template <> inline std::deque<Scope>& IlStore::Pool<Scope>() { return scopes_; }
template <> inline std::deque<TypeRecord>& IlStore::Pool<TypeRecord>() { return types_; }
template <> inline std::deque<RoutineSupplement>& IlStore::Pool<RoutineSupplement>() { return supplements_; }
template <> inline std::deque<Parameter>& IlStore::Pool<Parameter>() { return parameters_; }
template <> inline std::deque<FieldRecord>& IlStore::Pool<FieldRecord>() { return fields_; }
template <> inline std::deque<SymbolEntry>& IlStore::Pool<SymbolEntry>() { return entries_; }
template <> inline std::deque<SegmentOperand>& IlStore::Pool<SegmentOperand>() { return segments_; }
template <> inline std::deque<Range>& IlStore::Pool<Range>() { return ranges_; }

}  // namespace fe
