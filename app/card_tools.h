#pragma once
// The two controllers' cards: each image read back through its formats/ reader, every control
// placed in its group, joined with the statements that defined them.
#include <cstdint>
#include <string>
#include <vector>

#include "app/card.h"
#include "app/card_source.h"

namespace app {

// The words that start a statement in each language, for CardLanguage.
std::set<std::string> StickStatementWords();
std::set<std::string> ThrottleStatementWords();

// Empty optional-free contract: an image the reader refuses gives a card whose header says so
// and whose controls are all dimmed; --card only ever hands over images that just compiled.
Card StickCard(const std::vector<std::uint8_t>& image, const std::string& sourceName,
               const std::string& summary, const CardSource& source);
Card ThrottleCard(const std::vector<std::uint8_t>& image, const std::string& sourceName,
                  const std::string& summary, const CardSource& source);

}  // namespace app
