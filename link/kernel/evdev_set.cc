/*
 * Makes several LED devices act as one by passing each call on to them in order. Save keeps every
 * keyboard's own LEDs in saved_, at the same index as the keyboard, and Restore reads them from
 * there.
 */
#include "link/kernel/evdev_set.h"

#include <algorithm>
#include <exception>

namespace ledlink {

EvdevSet::EvdevSet(std::vector<std::unique_ptr<KernelLedDevice>> keyboards)
    : keyboards_(std::move(keyboards)) {}

std::string EvdevSet::Name() const {
  std::string name;
  // Later names lose their first word: "evdev A" and "evdev B" become "evdev A + B".
  for (const auto& k : keyboards_)
    name += name.empty() ? k->Name() : " + " + k->Name().substr(k->Name().find(' ') + 1);
  return name;
}

KernelLedDevice::Saved EvdevSet::Save() {
  saved_.clear();
  for (const auto& k : keyboards_) saved_.push_back(k->Save());
  // Needs at least one keyboard; front() of an empty vector is undefined.
  return saved_.front();
}

void EvdevSet::ShowLeds(std::uint8_t state, LedPath path) {
  // An exception from one keyboard leaves those after it without this state.
  for (const auto& k : keyboards_) k->ShowLeds(state, path);
}

// A keyboard that fails (unplugged) keeps none of the others from getting its LEDs back.
void EvdevSet::Restore(const Saved& saved) {
  std::exception_ptr first;
  for (std::size_t i = 0; i < keyboards_.size(); ++i) {
    try {
      // The caller's state serves only keyboards for which Save stored none.
      keyboards_[i]->Restore(i < saved_.size() ? saved_[i] : saved);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

void EvdevSet::Grab(bool on) {
  for (const auto& k : keyboards_) k->Grab(on);
}

bool EvdevSet::WholeFrames() const {
  // One keyboard that may split a state is enough to ask for the wider spacing for all.
  return std::all_of(keyboards_.begin(), keyboards_.end(),
                     [](const auto& k) { return k->WholeFrames(); });
}

}  // namespace ledlink
