#pragma once
// The terminal's keys plus the simulated controller's answers: when the tool starts waiting for
// the controller, the answer becomes pending a little later, as if its button were pressed.
// Waits sleep on the terminal's keys with that moment as the deadline, so nothing spins.
// With kNoAnswer the controller's button is never pressed: the tool waits at its prompt until
// the user types the answer (or the run is ended).
#include <cstdint>
#include <optional>

#include "console/ports.h"

namespace ledlink {

inline constexpr int kNoAnswer = -1;

class SimKeys : public console::KeySource {
 public:
  // `answer` is the key the controller types (ENTER or BACKSPACE), or kNoAnswer.
  SimKeys(console::Clock& clock, console::KeySource& terminal, int answer, std::int64_t delayUs)
      : clock_(clock), terminal_(terminal), answer_(answer), delayUs_(delayUs) {}

  bool Pending() override;
  bool WaitPendingUntil(std::int64_t deadlineUs) override;
  int Read() override;
  void ControllerAnswerAwaited() override;

  int answersTyped = 0;

 private:
  bool AnswerDue();

  console::Clock& clock_;
  console::KeySource& terminal_;
  int answer_;
  std::int64_t delayUs_;
  std::optional<std::int64_t> answerAtUs_;
};

}  // namespace ledlink
