#pragma once
// What the throttle statements set besides the item table.
namespace throttle_compiler {

struct RunState {
  int GameType = 0;
  int Rate = 1;
  int ThrottleStepCount = 0;
  int AbStepCount = 0;
  bool HatUsed = false;
  bool UbWithA = false;
  bool LbMbWithA = false;
  bool UbWithoutA = false;
  bool LbMbWithoutA = false;
  bool EndOfSource = false;
};

}  // namespace throttle_compiler
