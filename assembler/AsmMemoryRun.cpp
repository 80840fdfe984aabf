/*
 * Runs the engine on hooks that replace file access with maps and strings, so an assembly needs no
 * disk. Inputs are found by exact name in the caller's map, console text gathers in the result,
 * and outputs land there under their names. The exit code comes from the AsmExit that ends Main;
 * when none is thrown, the struct's default stays.
 */
#include "assembler/AsmMemoryRun.h"

#include <cstdio>
#include <memory>
#include <new>

#include "assembler/AsmEngine.h"
#include "assembler/MemoryStreams.h"

namespace quilla {

MemoryRun AssembleInMemory(const std::map<std::string, std::string>& inputs, const std::vector<std::string>& args) {
    MemoryRun run;
    AsmEngine engine;
    engine.Io().open = [&](const std::string& name, std::string&) -> std::unique_ptr<InputStream> {
        auto it = inputs.find(name);
        if (it == inputs.end()) return nullptr;
        return std::make_unique<TextInput>(it->second);
    };
    // There is no standard input in memory: -G reads an empty source.
    engine.Io().openStdin = []() -> std::unique_ptr<InputStream> { return std::make_unique<TextInput>(""); };
    engine.Io().create = [&](const std::string& name, std::string&) -> std::unique_ptr<OutputStream> {
        // The name is copied, since the callbacks run after create has returned.
        return std::make_unique<TextOutput>([&run, name](std::string&& text) { run.written[name] = std::move(text); },
                                            [&run, name]() { run.written.erase(name); });
    };
    engine.Io().sameFile = [](const std::string& a, const std::string& b) { return a == b; };
    engine.Io().modified = [](const std::string&) { return std::nullopt; };
    engine.Io().console = [&](const std::string& text) { run.console += text; };
    engine.Io().readStdin = []() { return EOF; };
    std::vector<std::string> words{"quilla"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    try {
        engine.Main(static_cast<int>(words.size()), argv.data());
    } catch (const AsmExit& e) {
        run.code = e.code;
    } catch (const std::bad_alloc&) {
        // OutOfMemory may leave by AsmExit too, and a handler does not catch what its neighbour
        // throws, hence the inner try.
        try {
            engine.OutOfMemory();
        } catch (const AsmExit& e) {
            run.code = e.code;
        }
    }
    engine.CloseFiles();
    return run;
}

}  // namespace quilla
