/*
 * Rebuilds source lines as they were written and keeps them in a map by front-end sequence number,
 * so that listings can show them later. Include events move a depth counter, and a line is stored
 * just while that counter is 0. Lookup by position then chooses between this map and the front
 * end's own text. The map and the counter outlive a compilation, so the reset has to come before
 * the next one's first line.
 */
#include "core/compiler_core/src/output/PaRawLines.h"

#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "ToolUtil/console/MsConsole.h"

#include <map>

namespace {

std::map<std::uint32_t, std::string>& Store() {
    static std::map<std::uint32_t, std::string> store;
    return store;
}

std::int32_t includeDepth = 0;

}  // namespace

bool PaRawListingWanted(const OgOutput* output) {
    if (output == nullptr)
        return false;
    for (const auto& [path, flags] : output->Settings().listFiles) {
        if (flags.kind >= 2 || flags.mixed)
            return true;
    }
    return false;
}

void PaResetRawLines() {
    Store().clear();
    includeDepth = 0;
}

// Other characters leave the depth as it is.
void PaTrackIncludeDepth(char event) {
    if (event == '1')
        ++includeDepth;
    else if (event == '2')
        --includeDepth;
}

// Rebuilds the physical lines from the front end's modified text and its list of trigraph
// replacements and line splices, in order of their place in that text.
void PaRawListingLine(bool on) {
    if (!on || includeDepth != 0)
        return;
    const fe::CurrentLine line = fe::CurrentLineForListing();
    const std::string_view text = line.modifiedText;
    std::string buffer;
    std::uint32_t sequence = line.sequence;
    std::size_t start = 0;
    // Copies the modified text from `start` up to `place`, capped at the end of the text, and
    // moves `start` there even when nothing was copied.
    const auto copyUpTo = [&](std::size_t place) {
        if (place > text.size())
            place = text.size();
        if (place > start)
            buffer.append(text.substr(start, place - start));
        start = place;
    };
    const std::vector<fe::LineModification> none;
    const std::vector<fe::LineModification>& modifications = line.modifications ? *line.modifications : none;
    for (std::size_t i = 0; i < modifications.size(); ++i) {
        const fe::LineModification& m = modifications[i];
        copyUpTo(m.place);
        if (m.kind == fe::LineModificationKind::Trigraph) {
            buffer += "??";
            buffer += m.trigraphThird;
            // A trigraph that stands for the backslash of a splice ends the physical line.
            const bool endsLine = i + 1 < modifications.size() &&
                                  modifications[i + 1].kind == fe::LineModificationKind::Splice &&
                                  modifications[i + 1].place == m.place;
            if (endsLine) {
                Store()[sequence] = buffer;
                buffer.clear();
                sequence = modifications[++i].nextSequence;
                start = std::min<std::size_t>(m.place + 1, text.size());
                continue;
            }
            start = std::min<std::size_t>(m.place + 1, text.size());
        } else if (m.kind == fe::LineModificationKind::Splice) {
            // Copying resumes at the same place after a splice: `intx` spliced at 3 stores `int\`
            // under the current sequence and `x` under the next.
            buffer += '\\';
            Store()[sequence] = buffer;
            buffer.clear();
            sequence = m.nextSequence;
        } else {
            MsConsole::Instance().InternalError("Front end",
                                                "gen_raw_listing_output_for_curr_line: bad orig_modif_list entry kind");
            return;
        }
    }
    copyUpTo(text.size());
    Store()[sequence] = buffer;
}

// The reference points into the store, so a reset ends its life; copy the text to keep it longer.
const std::string& PaRawLine(std::uint32_t sequence) {
    static const std::string empty;
    const auto found = Store().find(sequence);
    return found != Store().end() ? found->second : empty;
}

std::string PaSourceLineText(const DiSourcePosition& position) {
    const fe::Position where = PaFrontEndPosition(position);
    if (where.sequence == 0)
        return std::string();
    if (position.Depth() == 1)
        return PaRawLine(where.sequence);
    return std::string(fe::LineText(where.sequence));
}
