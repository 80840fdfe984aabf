#pragma once
#include <string>

#include "ide/projectmanager/engine/PmExport.h"

// One link of the engine's chain of argument-variable expanders: configurations, projects, the
// bridge to the framework's variables, the workspace folder and the per-file variables each
// answer the names they know and hand the rest on.
class PLANENGINE_API PmiArgVarExpander {
public:
    virtual ~PmiArgVarExpander() = default;

    // `name` is the variable with both dollar signs; true when it is known, with its value.
    virtual bool ExpandVar(const std::wstring& name, std::wstring& value) = 0;

    // Expands every variable of the text. Values are scanned again, so variables inside values
    // are expanded in turn; a pair "$$" ends the scan. False, `out` untouched, when the
    // expander refuses a variable or the replacements do not end (a value that contains its
    // own variable).
    static bool ExpandVars(const std::wstring& text, std::wstring& out, PmiArgVarExpander& expander);

    // True for a whole "$NAME$" whose name is a letter or underscore and then word characters.
    static bool IsVariable(const std::wstring& candidate);
};

// The distance MakePathRelative gives when the variable does not apply.
inline constexpr int kNotRelative = 100000;

// The path written as the variable, "..\" steps and the rest of the path; the distance counts
// the steps twice and the remaining components once. Unknown variables and other drives give
// the path unchanged and kNotRelative.
PLANENGINE_API int MakePathRelative(const std::wstring& variable, const std::wstring& path, std::wstring& out,
                                    PmiArgVarExpander& expander);
// The shorter of the forms for `first` and (only when the path lies inside it) `second`; on a
// tie the first.
PLANENGINE_API void MakePathRelativeToEither(const std::wstring& first, const std::wstring& second,
                                             const std::wstring& path, std::wstring& out,
                                             PmiArgVarExpander& expander);
