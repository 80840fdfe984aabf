#pragma once
#include <cstdint>
#include <string>

#include "debugger/kernel/model/DuSymbol.h"

// How LookupSymbolInScope looks a name up: only in the context's scope (0), only by the rules
// that tell same-named symbols apart (1), or the scope first and then those rules, where a
// single symbol of the name is taken at once (2).
enum DuLookupMode : std::int32_t { kLookupScope = 0, kLookupDisambiguate = 1, kLookupBoth = 2 };

// The symbol of the current model that `name` means in `context`, among those the filter
// passes; null when there is none or the name stays ambiguous. With `askResolver`, the kernel's
// symbol-resolver client chooses among the candidates that are left.
const DuSymbol* LookupSymbolInScope(const std::string& name, const DuContext& context, bool askResolver,
                                    const DuSymbol::Filter& filter, std::int32_t mode);

const DuSymbol* FindSymbol(const std::string& name, const DuContext& context, std::int32_t mode, bool askResolver);
const DuTypedefSymbol* FindTypedef(const std::string& name, const DuContext& context, std::int32_t mode,
                                   bool askResolver);
const DuEnumTagSymbol* FindEnumTag(const std::string& name, const DuContext& context, std::int32_t mode,
                                   bool askResolver);
const DuStructUnionTagSymbol* FindStructUnionTag(const std::string& name, const DuContext& context, std::int32_t mode,
                                                 bool askResolver);
const DuVariableSymbol* FindVariable(const std::string& name, const DuContext& context, std::int32_t mode,
                                     bool askResolver);
const DuCVariableSymbol* FindCVariable(const std::string& name, const DuContext& context, std::int32_t mode,
                                       bool askResolver);
const DuConstantSymbol* FindConstant(const std::string& name, const DuContext& context, std::int32_t mode,
                                     bool askResolver);
const DuEnumSymbol* FindEnumConstant(const std::string& name, const DuContext& context, std::int32_t mode,
                                     bool askResolver);
const DuFunctionSymbol* FindFunction(const std::string& name, const DuContext& context, std::int32_t mode,
                                     bool askResolver);
// The assembler look-ups always use mode 2.
const DuAsmVariableSymbol* FindAsmVariable(const std::string& name, const DuContext& context, bool askResolver);
const DuAsmLabelSymbol* FindAsmLabel(const std::string& name, const DuContext& context, bool askResolver);
const DuAsmConstantSymbol* FindAsmConstant(const std::string& name, const DuContext& context, bool askResolver);
// The first of typedef, enumeration tag and structure or union tag that the name gives.
const DuTypeNameSymbol* FindTypeName(const std::string& name, const DuContext& context, std::int32_t mode,
                                     bool askResolver);
