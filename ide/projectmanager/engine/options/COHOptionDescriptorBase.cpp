/*
 * Answers control-id lookups and writes and checks the one-byte format mark of a descriptor's
 * information block; derived kinds run the check before reading their own further fields.
 */
#include "ide/projectmanager/engine/options/COHOptionDescriptorBase.h"

#include <algorithm>
#include <cstdio>

#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/CGuByteStream.h"

bool COHOptionDescriptorBase::HasControl(int controlId) const
{
    return std::find(controls_.begin(), controls_.end(), controlId) != controls_.end();
}

void COHOptionDescriptorBase::WriteInfo(CGuByteStream& stream) const { stream.WriteUChar(1); }

void COHOptionDescriptorBase::CheckFormatVersion(CGuByteStream& stream, bool loading, uint8_t expected) const
{
    if (!loading)
        return;
    uint8_t format = stream.ReadUChar();
    if (format == expected)
        return;
    char text[512];
    // The byte is shown as a signed number, so 200 appears as -56; snprintf cuts an overlong name
    // to fit the buffer.
    std::snprintf(text, sizeof text, "Should not happen: Unsupported option descriptor format version %d for '%s'",
                  static_cast<int>(static_cast<int8_t>(format)), name_.c_str());
    ThrowMessageException(text);
}
