#pragma once
#include <cstdint>
#include <memory>

#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "ToolUtil/console/MsMessage.h"
#include "ToolUtil/console/MsMessageId.h"

// Turns every diagnostic of the C front end into a console message: the front end's number
// becomes a "Pe" identifier (a "Pa" one from 1055 on), its severity a console level, its
// position a source range; supplementary parts are gathered into one message, which is issued
// when the front end says no more parts follow.
class PaDiagnosticsBridge final : public fe::DiagnosticSink {
public:
    static PaDiagnosticsBridge& Instance();
    void Deliver(const fe::DiagnosticPart& part) override;

private:
    std::unique_ptr<MsMessage> current_;
};

// The console identifier of a front-end message number.
MsMessageId PaMessageIdOf(std::uint32_t number);
// The text the console holds for a front-end message number.
const char* PaFrontEndMessageText(std::uint32_t number);
// The text of the message pragma, shown as a message of the compilation.
void PaMessagePragmaText(const char* text);
// Reports one front-end diagnostic of the adaptor's own (pragmas, hooks) at a position.
void PaReportFrontEndDiagnostic(std::uint32_t number, fe::Severity severity, const fe::Position& position,
                                const char* string1 = nullptr, const char* string2 = nullptr);
