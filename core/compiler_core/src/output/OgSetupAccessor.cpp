/*
 * Holds the parts of the output generator's settings that check or filter their input before
 * storing it. The constructor loads the default directive words, which SetDirectiveWord may later
 * replace one at a time. Repeated calls build up state: attribute marks and format revisions are
 * only ever added, and a list file path is kept once.
 */
#include "core/compiler_core/src/output/OgSetupAccessor.h"

#include <ostream>

#include "ToolUtil/check/GeAssert.h"

namespace {

// Indexed by OgDirective, so the words must stay in the order of that enum.
constexpr const char* kDirectiveWords[kOgDirectiveCount] = {
    "NAME",    "MODULE", "END",    "ENDMOD",   "RSEG",     "ASEGN",   "COMMON",   "ORG",
    "RTMODEL", "EXTERN", "PUBLIC", "PUBWEAK",  "MULTWEAK", "SYMBOL",  "BLOCK",    "FUNCTION",
    "FUNCALL", "ARGFRAME", "LOCFRAME", "EQU",  "CFI",      "ERROR",
};

}  // namespace

// Letters stand for switches that are on, so a default object writes "de".
void OgAssemblerListFlags::WriteFlags(std::ostream& stream) const {
    const std::pair<std::uint8_t, char> letters[] = {{assembledOnly, 'a'},    {listing, 'd'},
                                                     {macroExpansion, 'e'},   {macroDefinitions, 'm'},
                                                     {severalLines, 'o'},     {crossReference, 'x'}};
    for (const auto& [on, letter] : letters)
        if (on != 0)
            stream << letter;
}

OgSettingsConcrete::OgSettingsConcrete() : directiveWords(kDirectiveWords, kDirectiveWords + kOgDirectiveCount) {}

void OgSettingsConcrete::MarkAttribute(int table, std::uint16_t attribute) {
    GeAssert(table >= 0 && table < 4, "OgSettings -- attribute table %d", table);
    if (attribute < 256)
        attributeTables[static_cast<std::size_t>(table)][attribute] = 1;
}

void OgSettingsConcrete::SetObjectFormatLevel(int level) {
    if (level < 0 || level > 3) {
        GeAssert(false, "Unexpected TAVRO version");
        return;
    }
    // Level 2 sets revision1 and revision2; a later call with level 1 leaves both set.
    revision1 = revision1 || level >= 1;
    revision2 = revision2 || level >= 2;
    revision3 = revision3 || level >= 3;
}

void OgSettingsConcrete::SetDirectiveWord(std::uint8_t index, const std::string& word) {
    GeAssert(index < kOgDirectiveCount, "OgSettings -- directive word %u", static_cast<unsigned>(index));
    if (index < kOgDirectiveCount)
        directiveWords[index] = word;
}

void OgSettingsConcrete::AddListFile(const std::string& path, const OgListFlags& flags) {
    // The first request for a path wins, even when the later one has other flags.
    for (const OgListFileRequest& request : listFiles)
        if (request.fileName == path)
            return;
    listFiles.push_back({path, flags});
}
