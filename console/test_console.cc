/*
 * Plays a scripted keyboard on virtual time: keys queue by arrival moment, and a wait or read
 * moves the clock to that moment instead of really sleeping.
 */
#include "console/test_console.h"

#include <algorithm>

namespace console {

void ScriptedKeys::Type(int code, std::int64_t afterUs) {
  std::int64_t base = clock_.NowUs();
  if (!keys_.empty()) base = std::max(base, keys_.back().atUs);
  keys_.push_back({base + afterUs, code});
}

void ScriptedKeys::TypeText(const std::string& text, std::int64_t afterUs) {
  // The delay applies to each character: "ab" typed at time 0 with 100 arrives at 100 and 200.
  for (char c : text) Type(static_cast<unsigned char>(c), afterUs);
}

void ScriptedKeys::TypeAt(int code, std::int64_t atUs) {
  Key k{atUs, code};
  // upper_bound places a key behind those due at the same moment, so ties are read in the order
  // they were scheduled.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), k,
                             [](const Key& a, const Key& b) { return a.atUs < b.atUs; });
  keys_.insert(it, k);
}

bool ScriptedKeys::Pending() { return !keys_.empty() && keys_.front().atUs <= clock_.NowUs(); }

bool ScriptedKeys::WaitPendingUntil(std::int64_t deadlineUs) {
  if (!keys_.empty() && keys_.front().atUs <= deadlineUs) {
    clock_.SleepUntilUs(keys_.front().atUs);
    return true;
  }
  // An endless wait leaves the clock where it is, since jumping to kForever would spoil later
  // times.
  if (deadlineUs != kForever) clock_.SleepUntilUs(deadlineUs);
  return false;
}

int ScriptedKeys::Read() {
  if (keys_.empty()) throw std::logic_error("ScriptedKeys: the tool waits for a key nobody types");
  clock_.SleepUntilUs(keys_.front().atUs);
  int code = keys_.front().code;
  keys_.pop_front();
  return code;
}

void ScriptedKeys::ControllerAnswerAwaited() {
  ++controllerAnswersAwaited;
  if (onControllerAnswer) onControllerAnswer();
}

std::vector<int> ToneRecorder::Tones() const {
  std::vector<int> out;
  for (const auto& e : events)
    if (e.hz) out.push_back(e.hz);
  return out;
}

}  // namespace console
