/*
 * Runs NearestName over a small list of names, an empty string standing for no suggestion.
 */
#include "lang/nearest_name.h"

#include <gtest/gtest.h>

namespace lang {
namespace {

TEST(NearestName, OneSlipInAShortWordTwoInALongerOne) {
  const std::vector<std::string_view> names = {"ESC", "ENT", "F12", "FIRE", "KPENT", "SCRLCK"};
  // SCRXXX is three changes from SCRLCK, past the two allowed; fire matches FIRE at distance 0,
  // which is skipped.
  struct {
    const char* word;
    const char* nearest;
  } cases[] = {
      {"ESCP", "ESC"},     {"esc1", "ESC"},   {"FIER", "FIRE"},  {"fire", ""},
      {"SCRLKC", "SCRLCK"}, {"KPNET", "KPENT"}, {"ZORK", ""},      {"XY", ""},
      {"SCRXXX", ""},      {"F21", "F12"},     {"ENTT", "ENT"},
  };
  for (const auto& c : cases) EXPECT_EQ(NearestName(c.word, names), c.nearest) << c.word;
}

}  // namespace
}  // namespace lang
