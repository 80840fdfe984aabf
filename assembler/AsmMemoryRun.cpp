#include "assembler/AsmMemoryRun.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "assembler/AsmEngine.h"

namespace quilla {
namespace {

// The open streams of one run. Input streams read straight from the caller's texts; output
// streams are memory streams whose buffers become files when the engine closes them.
class MemoryFiles {
public:
    MemoryFiles(const std::map<std::string, std::string>& inputs, MemoryRun& run) : inputs_(inputs), run_(run) {}
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;
    ~MemoryFiles() {
        while (!open_.empty()) Close(open_.back().stream);
    }

    FILE* Open(const std::string& name, bool output) {
        Stream s{nullptr, name, false, nullptr};
        if (!output) {
            auto it = inputs_.find(name);
            if (it == inputs_.end()) return nullptr;
            // data() of a std::string is never null, so an empty file opens as an empty stream.
            s.stream = fmemopen(const_cast<char*>(it->second.data()), it->second.size(), "r");
        } else {
            s.output = true;
            s.buffer = std::make_unique<Buffer>();
            s.stream = open_memstream(&s.buffer->data, &s.buffer->size);
        }
        if (!s.stream) return nullptr;
        open_.push_back(std::move(s));
        return open_.back().stream;
    }

    int Close(FILE* f, OutputEnd end = OutputEnd::Keep) {
        for (size_t i = 0; i < open_.size(); ++i) {
            if (open_[i].stream != f) continue;
            Stream s = std::move(open_[i]);
            open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
            int rc = std::fclose(f);
            if (s.output && end == OutputEnd::Keep) run_.written[s.name] = std::string(s.buffer->data, s.buffer->size);
            if (end == OutputEnd::DropAndRemoveOld) run_.written.erase(s.name);
            return rc;
        }
        return EOF;
    }

private:
    struct Buffer {
        char* data = nullptr;
        size_t size = 0;
        ~Buffer() { std::free(data); }
    };
    struct Stream {
        FILE* stream;
        std::string name;
        bool output;
        std::unique_ptr<Buffer> buffer;  // stable address: the memory stream writes through it
    };
    const std::map<std::string, std::string>& inputs_;
    MemoryRun& run_;
    std::vector<Stream> open_;
};

}  // namespace

MemoryRun AssembleInMemory(const std::map<std::string, std::string>& inputs, const std::vector<std::string>& args) {
    MemoryRun run;
    MemoryFiles files(inputs, run);  // outlives the engine, which may still hold streams
    AsmEngine engine;
    engine.io.open = [&](const std::string& name, std::string&) { return files.Open(name, false); };
    engine.io.create = [&](const std::string& name, std::string&) { return files.Open(name, true); };
    engine.io.close = [&](FILE* f) { return files.Close(f); };
    engine.io.finish = [&](FILE* f, OutputEnd end, std::string&) { return files.Close(f, end) == 0; };
    engine.io.sameFile = [](const std::string& a, const std::string& b) { return a == b; };
    engine.io.console = [&](const std::string& text) { run.console += text; };
    engine.io.readStdin = []() { return EOF; };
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
