#pragma once
#include <string>

#include "core/compiler_core/src/output/OgSetupAccessor.h"
#include "ToolUtil/cmdline/ClArgTwoParas.h"
#include "ToolUtil/cmdline/ClSimpleHelp.h"

// The compiler's list-file option "-l": the flags stand in the option word, the file or
// directory in the next word. Flags: one of c, C, D, E, a, A, b, B (kind and mixing, "C" when
// none is given), then N (no diagnostics) and H (header-file lines) in any order.
class OgCompilerListFileArg : public ClArgTwoParas, public ClSimpleHelp {
public:
    struct ListFile {
        OgListFlags flags;
        std::string file;
    };

    OgCompilerListFileArg();

    const ListFile& GetValue() const { return value_; }

    // Reads the flags; refuses unknown ones with "illegal flag(s): '...'".
    static OgListFlags ParseFlags(const std::string& flags);

protected:
    void SetParas(const ClArgText& attached, const ClArgText& separate) override;

private:
    ListFile value_;
};
