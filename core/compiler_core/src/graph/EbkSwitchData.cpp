/*
 * Takes over the creator's vectors and owner by move and appends the default label, so three cases
 * give four labels; container records draw their serials, from 0 upwards, from one shared counter.
 */
#include "core/compiler_core/src/graph/EbkSwitchData.h"

namespace {
std::uint32_t nextSerial = 0;
}

EbkSwitchData::EbkSwitchData(std::vector<BeLabel*> caseLabels, BeLabel* defaultLabel, std::vector<SsValue> caseValues, Extra extra)
    : labels_(std::move(caseLabels)),
      caseValues_(std::move(caseValues)),
      selectorWord_(extra.selectorWord),
      owner_(std::move(extra.owner)),
      variant_(extra.variant),
      valueA_(extra.variant ? 0 : extra.value),
      valueB_(extra.variant ? extra.value : 0),
      extra_(extra.extra) {
    labels_.push_back(defaultLabel);
}

EbkContainerRecord::EbkContainerRecord(const EbkNodeContainer* c) : container(c), serial(nextSerial++) {}
