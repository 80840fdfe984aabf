/*
 * Passes front-end diagnostics to the console. A message arrives in parts: the first creates it in
 * current_, later ones add to it, and it is issued once no more parts are announced. Numbers,
 * severities, positions and types are translated on the way, and internal errors go to the console
 * directly.
 */
#include "core/compiler_core/src/ir/PaDiagnosticsBridge.h"

#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "ToolUtil/console/MsConsole.h"

namespace {

MsConsole::Level LevelOf(fe::Severity severity) {
    switch (severity) {
    case fe::Severity::Remark:
        return MsConsole::Level::Remark;
    case fe::Severity::Warning:
        return MsConsole::Level::Warning;
    case fe::Severity::Error:
        return MsConsole::Level::Error;
    case fe::Severity::FixedError:
        return MsConsole::Level::FixedError;
    default:
        // Severities without a case of their own, Failure among them, count as fatal.
        return MsConsole::Level::Fatal;
    }
}

}  // namespace

MsMessageId PaMessageIdOf(std::uint32_t number) {
    // Large numbers are complete message codes already and are taken over unchanged.
    if (number >= 0x10000)
        return MsMessageId::FromCode(number);
    // Smaller numbers split at 1055: 1054 becomes Pe 1054, 1055 becomes Pa 1 and 1200 becomes Pa
    // 146. As they are below 0x10000, the casts lose nothing.
    if (number < 1055)
        return MsMessageId("Pe", static_cast<std::uint16_t>(number));
    return MsMessageId("Pa", static_cast<std::uint16_t>(number - 1054));
}

const char* PaFrontEndMessageText(std::uint32_t number) {
    return MsConsole::Instance().MessageText(PaMessageIdOf(number));
}

PaDiagnosticsBridge& PaDiagnosticsBridge::Instance() {
    static PaDiagnosticsBridge bridge;
    return bridge;
}

// Parts must arrive in order, since the unfinished message is kept in the bridge between calls.
void PaDiagnosticsBridge::Deliver(const fe::DiagnosticPart& part) {
    MsConsole& console = MsConsole::Instance();
    const MsMessageId id = PaMessageIdOf(part.number);
    const DiSourceRange range = PaRange(&part.position, &part.position);
    MsMessageArguments arguments;
    // A std::string must not be assigned a null pointer, so missing texts leave the argument as it
    // was made.
    if (part.string1 != nullptr)
        arguments.string1 = part.string1;
    if (part.string2 != nullptr)
        arguments.string2 = part.string2;
    // The front end's types as the type model shows them, for "%t".
    arguments.type1 = part.type1 != nullptr ? quillc::PaAllTypesEDG::Create(part.type1) : nullptr;
    arguments.type2 = part.type2 != nullptr ? quillc::PaAllTypesEDG::Create(part.type2) : nullptr;
    arguments.position = PaPosition(part.position2);
    arguments.object = part.further;
    arguments.literal = part.severity == fe::Severity::Failure;

    if (part.newMessage) {
        const int severity = static_cast<int>(part.severity);
        // Tested before LevelOf, whose default would turn an unlisted severity into Fatal.
        if (severity <= 1) {
            console.InternalError("norvik_diag_message", "Unexpected severity", range);
            return;
        }
        if (part.severity == fe::Severity::InternalCheck) {
            console.InternalError("Front end", part.string1 != nullptr ? part.string1 : "", range);
            return;
        }
        current_ = console.CreateMessage(LevelOf(part.severity), id, range, arguments);
    } else if (current_ && part.moreParts) {
        console.FillMessage(*current_, id, range, arguments, part.indent);
    }
    if (current_ && !part.moreParts)
        console.IssueMessage(std::move(current_));
}

void PaMessagePragmaText(const char* text) {
    if (text != nullptr && *text != '\0')
        MsConsole::Instance().SendMessageText(text);
}

void PaReportFrontEndDiagnostic(std::uint32_t number, fe::Severity severity, const fe::Position& position,
                                const char* string1, const char* string2) {
    // The fields not set here keep their initial values; among them, newMessage and moreParts
    // decide whether Deliver creates and issues the message.
    fe::DiagnosticPart part;
    part.number = number;
    part.severity = severity;
    part.position = position;
    part.string1 = string1;
    part.string2 = string2;
    PaDiagnosticsBridge::Instance().Deliver(part);
}
