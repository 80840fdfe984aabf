// Feeds arbitrary bytes to the C preprocessor as the primary source file. Includes resolve to a
// small fixed set of headers held in memory (quoted and angle-bracket forms, a header that
// includes itself, one that ends inside a comment) or fail; nothing touches the disk. The
// preprocessor must end on every input without a fault, within its own bounds, and every
// diagnostic must name a message the table knows. The first byte picks the dialect and
// output switches, so the fuzzer reaches the paths behind them too.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "core/compiler_core/src/parser/frontend/FeDiagnosticRecorder.h"
#include "core/compiler_core/src/parser/frontend/FePreprocessor.h"

namespace {

class FixedHeaders : public fe::FileSystem {
public:
    FixedHeaders(std::string mainName, std::string mainText) {
        files_[std::move(mainName)] = std::move(mainText);
        files_["/src/a.h"] = "#ifndef A_H\n#define A_H\n#define SQ(x) ((x)*(x))\n#define CAT(a,b) a##b\n"
                             "#define STR(x) #x\nint a_h = SQ(__LINE__);\n#endif\n";
        files_["/src/self.h"] = "#include \"self.h\"\nself\n";
        files_["/src/once.h"] = "#pragma once\n#define ONCE 1\n";
        files_["/src/open.h"] = "#if 1\nx /* never closed\n";
        files_["/inc/sys.h"] = "#pragma system_include\n#define SYS(f, ...) f\n#include \"a.h\"\n";
        files_["/inc/sub/deep.h"] = "#include <sys.h>\n#include \"../sys.h\"\n__FILE__ __LINE__\n";
    }
    bool Read(const std::string& path, std::string& contents) override {
        const auto found = files_.find(path);
        if (found == files_.end()) return false;
        contents = found->second;
        return true;
    }

private:
    std::map<std::string, std::string> files_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t switches = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    fe::Configuration config;
    config.includeDirectories = {"/inc", "/inc/sub"};
    config.defines = {"ONE=1", "EMPTY"};
    config.extendedLanguage = (switches & 0x01) != 0;
    config.strictAnsi = (switches & 0x02) != 0;
    config.migrationExtensions = (switches & 0x04) != 0;
    // Small limits keep single runs short; the bounds themselves are what is tested.
    config.includeDepthLimit = 24;
    config.macroNestingLimit = 64;

    FixedHeaders files("/src/main.c", text);
    fe::FeDiagnosticRecorder recorder;
    fe::Preprocessor preprocessor(config, recorder, &files);
    recorder.SetDescriber([&preprocessor](std::uint32_t s) { return preprocessor.Sources().Describe(s); });
    preprocessor.SetTime(0);
    if (!preprocessor.StartFile("/src/main.c")) std::abort();  // the main file is always there

    std::ostringstream out;
    if ((switches & 0x08) != 0) {
        for (fe::PpToken t = preprocessor.Next(); t.kind != fe::kPpEof; t = preprocessor.Next()) {
            out << preprocessor.Sources().Describe(t.position.sequence).line;
        }
    } else {
        preprocessor.Write(out, (switches & 0x10) != 0, (switches & 0x20) != 0);
    }
    for (const auto& entry : recorder.Entries()) {
        if (fe::MessageText(entry.number) == nullptr) std::abort();
    }
    return 0;
}
