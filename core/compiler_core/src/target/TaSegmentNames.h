#pragma once
#include "core/compiler_core/src/backend/BeSegmentNames.h"

// The SAM8 target's segment names for variables placed by name: a variable's own segment
// (`@ "NAME"`), else the constseg or dataseg pragma in force when its memory is the variable's.
class TaSegmentNames final : public BeSegmentNames {
public:
    std::optional<std::string> ConstSegmentName(const quillc::PaVariableSymbol& variable,
                                                const BeSegmentPragma* pragma) const override;
    std::optional<std::string> DataSegmentName(const quillc::PaVariableSymbol& variable,
                                               const BeSegmentPragma* pragma) const override;
};
