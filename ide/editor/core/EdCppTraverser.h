#pragma once
#include <set>
#include <vector>

#include "ide/editor/core/EdLangAnalyzer.h"

// One function definition found in a C or C++ text.
struct EdFunctionRecord {
    int nameLine = 0;
    int endLine = 0;   // the line of the "}" that closes the body
    int bodyLine = 0;  // the line of the "{" that opens it
    EdString text;     // the head from the name to the ")" of the parameters, blanks folded
    bool operator<(const EdFunctionRecord& o) const { return endLine < o.endLine; }
};

template <class Ch>
class EdCppTraverser;

// Finds the function definitions of a C or C++ buffer with a small state machine over the
// analyser's tokens whose state is kept per line start, so an edit re-walks only the lines
// from the edited one down. The walk advances a line per idle call and is completed on demand.
template <>
class EdCppTraverser<wchar_t> : private EdTextEventW::Handler {
public:
    struct State {
        int walk = 0, bracketKind = 0, depth = 0, scopes = 0;
        int nameLine = 0, nameColumn = 0, paramEndLine = 0, paramEndColumn = 0, bodyLine = 0;
        bool SameExceptScopes(const State& o) const
        {
            return walk == o.walk && bracketKind == o.bracketKind && depth == o.depth && nameLine == o.nameLine &&
                   nameColumn == o.nameColumn && paramEndLine == o.paramEndLine && paramEndColumn == o.paramEndColumn &&
                   bodyLine == o.bodyLine;
        }
    };

    EdCppTraverser(EdTextBufferW* buffer, EdLangAnalyzer* analyzer);
    void TraverseLine(unsigned n);
    bool DoIdleWork();
    void GetFunctionList(std::set<EdFunctionRecord>& out);
    EdString FunctionText(const State& state) const;

private:
    void HandleEvent(const EdTextEvent<wchar_t>& event, EdTextBufferW*) override;
    void WalkLine(unsigned n);

    std::vector<State> states_;
    std::set<EdFunctionRecord> records_;
    unsigned traversed_ = 0;
    EdTextBufferW* buffer_;
    EdLangAnalyzer* analyzer_;
};
