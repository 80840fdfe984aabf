/*
 * Keeps two stacks: the source file with its include files, and the line sources above them.
 * Reading goes to the innermost open file, and its end is reported rather than crossed: the caller
 * calls PopInclude and goes on in the includer. Both stacks own what they hold, so popping a level
 * also destroys it.
 */
#include "assembler/AsmSourceStack.h"

namespace quilla {

void AsmSourceStack::OpenMain(std::unique_ptr<InputStream> stream, bool standardInput) {
    main_.reader = std::make_unique<AsmLineReader>(*stream);
    main_.stream = std::move(stream);
    standardInput_ = standardInput;
}

void AsmSourceStack::PushInclude(std::unique_ptr<InputStream> stream, IncludeLevel includer) {
    Include level{File{}, std::move(includer)};
    level.file.reader = std::make_unique<AsmLineReader>(*stream);
    level.file.stream = std::move(stream);
    includes_.push_back(std::move(level));
}

bool AsmSourceStack::NextPhysical(std::string_view& line, bool& broken) {
    File& f = includes_.empty() ? main_ : includes_.back().file;
    return f.reader && f.reader->Next(line, broken);
}

// At least one include file must be open. The saved place is moved out first, because pop_back
// destroys the level.
IncludeLevel AsmSourceStack::PopInclude() {
    IncludeLevel includer = std::move(includes_.back().includer);
    includes_.pop_back();
    return includer;
}

void AsmSourceStack::CloseFiles() {
    includes_.clear();
    main_ = File{};
}

// What lies above `source` is destroyed; if `source` is not found, the stack ends up empty.
std::unique_ptr<LineSource> AsmSourceStack::PopThrough(const LineSource* source) {
    while (!lines_.empty()) {
        std::unique_ptr<LineSource> top = std::move(lines_.back());
        lines_.pop_back();
        if (top.get() == source) return top;
    }
    return nullptr;
}

LineSource* AsmSourceStack::InnermostMacro() const {
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
        if ((*it)->isMacro) return it->get();
    return nullptr;
}

const LineSource* AsmSourceStack::OutermostMacro() const {
    for (const auto& s : lines_)
        if (s->isMacro) return s.get();
    return nullptr;
}

}  // namespace quilla
