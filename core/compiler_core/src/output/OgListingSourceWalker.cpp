#include "core/compiler_core/src/output/OgListingSourceWalker.h"

#include "ToolUtil/console/MsMessage.h"
#include "core/compiler_core/src/output/OgMessageHandler.h"

OgListingSourceWalker::OgListingSourceWalker(std::ostream& stream, OgListingFilter& writer, bool includedLines,
                                             DiSourcePosition start, LineText text, const OgMessageHandler* messages,
                                             const OgDiagnosticWriter* diagnostics)
    : stream_(stream),
      writer_(writer),
      includedLines_(includedLines),
      start_(start),
      position_(start),
      text_(std::move(text)),
      messages_(diagnostics != nullptr ? messages : nullptr),
      diagnostics_(diagnostics) {}

void OgListingSourceWalker::ListTo(const DiSourcePosition& target) {
    DiSourcePosition line = start_;
    while (!(target < position_)) {
        if (position_.IsNone() || position_.IsEnd() || position_.IsAtEndOfSource())
            break;
        if (includedLines_ || position_.FileLevel() == 1) {
            line = position_;
            writer_.WriteSourceLine(stream_, text_(position_), position_.File(), position_.Line());
        }
        position_ = position_.Next();
        WriteDiagnostics(line, false);
    }
    // Diagnostics at the end of the source, and those without a position, follow the last line.
    if (target.IsEnd())
        WriteDiagnostics(line, true);
}

void OgListingSourceWalker::WriteDiagnostics(DiSourcePosition line, bool all) {
    if (messages_ == nullptr)
        return;
    const auto& messages = messages_->Messages();
    for (; nextDiagnostic_ < messages.size(); ++nextDiagnostic_) {
        const MsMessage& message = messages[nextDiagnostic_];
        const DiSourcePosition at = message.Range().End();
        // A diagnostic waits until the walk has passed its line: one without a column stands at
        // its line's start, which the walk reaches before it lists the line.
        if (!all && !(at < position_))
            return;
        if (!line.IsNone() && !at.IsNone() && at.File() == line.File() && at.Line() == line.Line()) {
            if (at.Column() != 0)
                writer_.WriteMarkerLine(stream_, MarkerText(text_(line), at.Column()));
            diagnostics_->UnderLine(message, stream_);
            // Further diagnostics of the line carry their own position: the first line of the
            // compilation is no exception.
            line = DiSourcePosition::None();
        } else {
            diagnostics_->WithPosition(message, stream_);
        }
    }
}

std::string OgListingSourceWalker::MarkerText(const std::string& line, std::uint32_t column) {
    if (column == 0)
        return std::string();
    std::string marker(column, ' ');
    for (std::uint32_t i = 0; i + 1 < column && i < line.size(); ++i)
        if (line[i] == '\t')
            marker[i] = '\t';
    marker.back() = '^';
    return marker;
}
