#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiFormatError.h"
#include "ToolUtil/debuginfo/OgCfiRowData.h"
#include "ToolUtil/debuginfo/OgTavroCfi.h"
#include "ToolUtil/check/GeAssert.h"

// What quilla writes reads back: the call-frame records that the installed assembler writes for
// CFI directives give, through the object-format reader and the instruction interpreter, the
// rows that the directives describe.

namespace {

const char kSource[] = R"(        MODULE  t
        PUBLIC  main, other
        FUNCTION main,0203
        FUNCTION other,0203
        CFI NAMES n0
        CFI STACKFRAME CFA SP DATA
        CFI RESOURCE R0:8, R1:8, RR:16, R2:8, SP:16, PC:16
        CFI RESOURCEPARTS RR R0, R1
        CFI ENDNAMES n0
        CFI NAMES e EXTENDS n0
        CFI FRAMECELL C CFA(-4):16
        CFI ENDNAMES e
        CFI COMMON c0 USING n0
        CFI CODEALIGN 1
        CFI DATAALIGN 1
        CFI RETURNADDRESS PC CODE
        CFI CFA SP+2
        CFI R2 SAMEVALUE
        CFI RR SAMEVALUE
        CFI PC FRAME(CFA, -2)
        CFI ENDCOMMON c0
        CFI COMMON c1 EXTENDS c0 USING e
        CFI C UNDEFINED
        CFI ENDCOMMON c1
        RSEG    CODE
main:
        CFI BLOCK b0 USING c0
        CFI FUNCTION main
        NOP
        NOP
        CFI CFA SP+3
        CFI R0 FRAME(CFA, -3)
        CFI RR CONCAT
        CFI R1 SAMEVALUE
        NOP
        CFI REMEMBERSTATE
        CFI INVALID
        CFI R2 UNDEFINED
        NOP
        NOP
        CFI RESTORESTATE
        NOP
        CFI R2 LOAD(2, DATA, ADD(CFA, LITERAL(-4)))
        NOP
        NOP
        CFI ENDBLOCK b0
        RET
other:
        CFI BLOCK b1 USING c1
        CFI FUNCTION other
        NOP
        CFI CFA SP+4
        CFI C FRAME(CFA, -4)
        NOP
        NOP
        CFI RR FRAME(CFA, -6)
        NOP
        CFI ENDBLOCK b1
        RET
        ENDMOD
        END
)";

class Resolver : public OgCfiSegmentResolver {
public:
    std::uint32_t SegmentNumber(std::uint32_t index) const override { return index + 1; }
    std::string FunctionName(std::uint32_t) const override { return {}; }
};

void Quiet(const char*) {}

// Reads every chain of consecutive CFI records (0xD4, length, body) in an object file. A chain
// is taken only when all of its records read without error, so that a 0xD4 byte inside other
// records is passed over.
std::vector<std::unique_ptr<OgCfiRawBlock>> ReadChains(const std::string& file, OgTavroCfi& reader) {
    std::vector<std::unique_ptr<OgCfiRawBlock>> blocks;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    std::size_t i = 0;
    while (i < file.size()) {
        OgTavroCfi probe = reader;
        std::vector<std::unique_ptr<OgCfiRawBlock>> found;
        std::size_t at = i;
        try {
            while (at < file.size() && bytes[at] == 0xD4) {
                std::size_t length = 0, p = at + 1;
                for (unsigned shift = 0; p < file.size() && shift < 28; shift += 7) {
                    length |= static_cast<std::size_t>(bytes[p] & 0x7F) << shift;
                    if (!(bytes[p++] & 0x80))
                        break;
                }
                if (length == 0 || p + length > file.size())
                    break;
                if (auto block = probe.ReadRecord(bytes + p, bytes + p + length))
                    found.push_back(std::move(block));
                at = p + length;
            }
        } catch (const OgCfiFormatError&) {
            at = i;
        }
        if (at == i) {
            ++i;
            continue;
        }
        reader = probe;
        for (auto& block : found)
            blocks.push_back(std::move(block));
        i = at;
    }
    return blocks;
}

std::string Rule(const OgCfiResourceRule& rule) {
    std::ostringstream text;
    switch (rule.kind) {
    case OgCfiResourceRule::kNotGiven: text << "-"; break;
    case OgCfiResourceRule::kAtFrame: text << rule.frame.CfaName() << (rule.offset < 0 ? "" : "+") << rule.offset; break;
    case OgCfiResourceRule::kUndefined: text << "u"; break;
    case OgCfiResourceRule::kSameValue: text << "s"; break;
    case OgCfiResourceRule::kInResource: text << rule.resource.Name(); break;
    case OgCfiResourceRule::kConcat: text << "concat"; break;
    case OgCfiResourceRule::kExpression: rule.expression->Print(text); break;
    case OgCfiResourceRule::kFrameAddress: text << "=" << rule.frame.CfaName(); break;
    }
    return text.str();
}

// "offset: [invalid] CFA=SP+3 R0=CFA-3 ...", one line per code offset of the block.
std::string Describe(const OgCallFrameInfo& info) {
    std::ostringstream text;
    const OgCfiNamesPtr& names = info.GetCommon()->GetNames();
    for (std::uint32_t offset = 0; offset < info.CodeLength(); ++offset) {
        const OgCfiRow row = RowAt(info, offset);
        text << offset << ":" << (row.valid ? "" : " invalid");
        for (std::uint32_t f = 0; f < row.cfa.size(); ++f) {
            const OgCfiCfaRule& cfa = row.cfa[f];
            if (cfa.kind == OgCfiCfaRule::kResourceOffset)
                text << " " << names.Frame(f).CfaName() << "=" << cfa.resource.Name() << "+" << cfa.offset;
        }
        for (std::uint32_t r = 0; r < row.resources.size(); ++r)
            text << " " << names.Resource(r).Name() << "=" << Rule(row.resources[r]);
        text << "\n";
    }
    return text.str();
}

TEST(QuillaCfiRoundTrip, RecordsOfDirectivesReadBackAsTheirRows) {
    const std::string quilla = std::string(std::getenv("ZT_DIST_DIR") ? std::getenv("ZT_DIST_DIR") : ZT_DIST_DIR) +
                               "/sam8/bin/quilla";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kcfi-quilla-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "t.s") << kSource;
    const std::string command = "cd " + dir.string() + " && " + quilla + " t.s > out.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream object(dir / "t.r18", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(object)), {});
    std::filesystem::remove_all(dir);

    const GeInternalErrorHandler previous = GeSetInternalErrorHandler(&Quiet);
    OgTavroCfi reader;
    const auto blocks = ReadChains(bytes, reader);
    GeSetInternalErrorHandler(previous);
    ASSERT_EQ(blocks.size(), 2u);

    // The common's row at 0-1 (RR keeps its value, so its parts are undefined); at 2 the new CFA, R0 saved (so RR is the concatenation of its
    // parts, and R1 keeps its value); 3-4 the remembered state changed; 5 restored; from 6 R2 is
    // loaded from below the CFA. SP is the stack frame's own resource throughout.
    EXPECT_EQ(Describe(*blocks[0]->MakeCallFrameInfo(Resolver())),
              "0: CFA=SP+2 R0=u R1=u RR=s R2=s SP==CFA PC=CFA-2\n"
              "1: CFA=SP+2 R0=u R1=u RR=s R2=s SP==CFA PC=CFA-2\n"
              "2: CFA=SP+3 R0=CFA-3 R1=s RR=concat R2=s SP==CFA PC=CFA-2\n"
              "3: invalid CFA=SP+3 R0=CFA-3 R1=s RR=concat R2=u SP==CFA PC=CFA-2\n"
              "4: invalid CFA=SP+3 R0=CFA-3 R1=s RR=concat R2=u SP==CFA PC=CFA-2\n"
              "5: CFA=SP+3 R0=CFA-3 R1=s RR=concat R2=s SP==CFA PC=CFA-2\n"
              "6: CFA=SP+3 R0=CFA-3 R1=s RR=concat R2=Load(CFA + -4, 2, DATA) SP==CFA PC=CFA-2\n"
              "7: CFA=SP+3 R0=CFA-3 R1=s RR=concat R2=Load(CFA + -4, 2, DATA) SP==CFA PC=CFA-2\n");
    // The extended common adds the frame cell C; saving RR makes its parts undefined.
    EXPECT_EQ(Describe(*blocks[1]->MakeCallFrameInfo(Resolver())),
              "0: CFA=SP+2 R0=u R1=u RR=s R2=s SP==CFA PC=CFA-2 FCC_CFA_-4_16=u\n"
              "1: CFA=SP+4 R0=u R1=u RR=s R2=s SP==CFA PC=CFA-2 FCC_CFA_-4_16=CFA-4\n"
              "2: CFA=SP+4 R0=u R1=u RR=s R2=s SP==CFA PC=CFA-2 FCC_CFA_-4_16=CFA-4\n"
              "3: CFA=SP+4 R0=u R1=u RR=CFA-6 R2=s SP==CFA PC=CFA-2 FCC_CFA_-4_16=CFA-4\n");
}

}  // namespace
