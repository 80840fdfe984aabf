#include "core/compiler_core/src/output/OgListingSourceWalker.h"

OgListingSourceWalker::OgListingSourceWalker(std::ostream& stream, OgListingFilter& writer, bool includedLines,
                                             DiSourcePosition start, LineText text)
    : stream_(stream), writer_(writer), includedLines_(includedLines), position_(start), text_(std::move(text)) {}

void OgListingSourceWalker::ListTo(const DiSourcePosition& target) {
    while (!(target < position_)) {
        if (position_.IsNone() || position_.IsEnd() || position_.IsAtEndOfSource())
            return;
        if (includedLines_ || position_.FileLevel() == 1)
            writer_.WriteSourceLine(stream_, text_(position_), position_.File(), position_.Line());
        position_ = position_.Next();
    }
}
