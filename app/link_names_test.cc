/*
 * Compares kLinkValues with the backend table entry by entry, so the order of the two must agree
 * as well as the spelling.
 */
#include "app/link_names.h"

#include <gtest/gtest.h>

#include <string>

#include "link/link.h"

namespace app {
namespace {

TEST(LinkNames, AreTheBackendTable) {
  const auto backends = ledlink::Backends();
  ASSERT_EQ(backends.size(), kLinkValues.size());
  for (std::size_t i = 0; i < backends.size(); ++i) {
    std::string shown = backends[i].name;
    // An empty device leaves the name bare, as in "sim"; otherwise it is bracketed as optional.
    if (*backends[i].device) shown += std::string("[:") + backends[i].device + "]";
    EXPECT_EQ(shown, kLinkValues[i]);
  }
}

}  // namespace
}  // namespace app
