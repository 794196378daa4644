/*
 * Merges one scheduled controller answer with the terminal's keys: ControllerAnswerAwaited sets
 * its moment, the waits treat that moment as an earlier deadline, and Read hands the answer out
 * once and clears it.
 */
#include "link/sim/sim_keys.h"

#include <algorithm>

namespace ledlink {

bool SimKeys::AnswerDue() { return answerAtUs_ && clock_.NowUs() >= *answerAtUs_; }

bool SimKeys::Pending() { return AnswerDue() || terminal_.Pending(); }

bool SimKeys::WaitPendingUntil(std::int64_t deadlineUs) {
  for (;;) {
    if (Pending()) return true;
    const std::int64_t until = answerAtUs_ ? std::min(deadlineUs, *answerAtUs_) : deadlineUs;
    if (terminal_.WaitPendingUntil(until)) return true;
    if (AnswerDue()) return true;
    // Nothing more can arrive before the deadline (or, with test keys, at all).
    if (!answerAtUs_ || clock_.NowUs() >= deadlineUs) return false;
  }
}

int SimKeys::Read() {
  for (;;) {
    if (AnswerDue()) {
      answerAtUs_.reset();
      ++answersTyped;
      return answer_;
    }
    if (terminal_.Pending()) return terminal_.Read();
    // False here means no answer is scheduled and the terminal's wait gave up, so the terminal's
    // own Read settles the outcome.
    if (!WaitPendingUntil(console::kForever)) return terminal_.Read();
  }
}

void SimKeys::ControllerAnswerAwaited() {
  terminal_.ControllerAnswerAwaited();
  if (answer_ == kNoAnswer) return;
  answerAtUs_ = clock_.NowUs() + delayUs_;
}

}  // namespace ledlink
