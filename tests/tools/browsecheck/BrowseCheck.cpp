// browsecheck [-I dir] [-D name[=value]] [--xml] [--timings] [--jobs N] [--find NAME | --kinds MASK] file.c...
// One browse run per file into one working database, as the build engine fills its own;
// with --jobs N, N threads scan the next files ahead while one parses (the database is the
// same);
// the database is then published (copied) and the query runs on the copy. Every definition
// is listed unless --find or --kinds narrows the query. --timings reports on standard error
// how long the runs, the publishing and the query took. Exit 0 when every run succeeded, 1
// when a run failed (the others still run), 2 for a wrong command line.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/browse/PbDatabase.h"
#include "ide/projectmanager/engine/browse/PbOutputFormat.h"
#include "platform/InputFile.h"
#include "platform/Paths.h"

namespace {

int Usage(const std::string& problem) {
    std::cerr
        << "browsecheck: " << problem << "\n"
        << "usage: browsecheck [-I dir] [-D name[=value]] [--xml] [--timings] [--jobs N] [--find NAME | --kinds MASK] "
           "file.c...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> options;
    std::vector<std::string> files;
    bool xml = false;
    bool timings = false;
    int jobs = 1;
    std::string find;
    bool hasFind = false;
    PbKindSet kinds;
    kinds.set();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (argument == "-I" || argument == "-D") {
            const char* text = value();
            if (text == nullptr) return Usage(argument + " needs a value");
            options.push_back(argument);
            options.emplace_back(text);
        } else if (argument == "--xml") {
            xml = true;
        } else if (argument == "--timings") {
            timings = true;
        } else if (argument == "--jobs") {
            const char* text = value();
            char* end = nullptr;
            const long count = text != nullptr ? std::strtol(text, &end, 10) : 0;
            if (text == nullptr || *text == '\0' || *end != '\0' || count < 1 || count > 64)
                return Usage("--jobs needs a number from 1 to 64");
            jobs = static_cast<int>(count);
        } else if (argument == "--find") {
            const char* text = value();
            if (text == nullptr) return Usage("--find needs a name");
            find = text;
            hasFind = true;
        } else if (argument == "--kinds") {
            const char* text = value();
            char* end = nullptr;
            const unsigned long mask = text != nullptr ? std::strtoul(text, &end, 0) : 0;
            if (text == nullptr || *text == '\0' || *end != '\0' || mask >= (1ul << kinds.size()))
                return Usage("--kinds needs a mask below 16384");
            kinds = PbKindSet(mask);
        } else if (!argument.empty() && argument[0] == '-') {
            return Usage("unknown option " + argument);
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty()) return Usage("no source file");

    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    };
    Clock::time_point start = Clock::now();
    PbDatabase working;
    int status = 0;
    std::vector<std::string> sources;
    for (const std::string& file : files) {
        if (!PbDatabase::FileExists(file)) {
            std::cerr << "browsecheck: " << file << ": no such file\n";
            status = 1;
            continue;
        }
        // The browse run passes over what it cannot read as a source (a folder, a FIFO, a
        // device); named on the command line, that is an error.
        std::string reason;
        const int descriptor = platform::OpenInputFile(platform::ToPosixPath(file), reason);
        if (descriptor < 0) {
            std::cerr << "browsecheck: " << file << ": " << reason << "\n";
            status = 1;
            continue;
        }
        ::close(descriptor);
        sources.push_back(file);
    }
    const auto failed = [&](size_t source, const std::exception& error) {
        std::cerr << "browsecheck: " << sources[source] << ": " << error.what() << "\n";
        status = 1;
    };
    if (jobs > 1) {
        working.BrowseAll(sources, nullptr, {}, options, jobs, failed);
    } else {
        for (size_t source = 0; source < sources.size(); ++source) {
            try {
                working.Browse(sources[source], nullptr, {}, options);
            } catch (const std::exception& error) {
                failed(source, error);
            }
        }
    }
    if (timings) std::cerr << "browse runs: " << seconds(start) << " s, " << working.Count() << " entries\n";
    start = Clock::now();
    const PbDatabase published(working);
    if (timings) std::cerr << "publishing: " << seconds(start) << " s\n";
    start = Clock::now();
    std::unique_ptr<PbOutputFormat> format;
    if (xml)
        format = std::make_unique<PbXmlFormat>(std::cout);
    else
        format = std::make_unique<PbTextFormat>(std::cout);
    PbOutputFormat::AddItem add(*format);
    if (hasFind)
        published.Find(find, add);
    else
        published.List(kinds, add);
    format->Close();
    if (timings) std::cerr << "query and output: " << seconds(start) << " s\n";
    return std::cout ? status : 1;
}
