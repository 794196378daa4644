/*
 * Fills a map from KeyNameTable at construction; Find answers by exact match, with nullopt for an
 * unknown name.
 */
#include "stick_compiler/key_names.h"

namespace stick_compiler {

KeyNames::KeyNames() {
  for (const auto& k : KeyNameTable) byName_.emplace(k.name, k.code);
}

std::optional<std::uint8_t> KeyNames::Find(const std::string& upperName) const {
  auto it = byName_.find(upperName);
  if (it == byName_.end()) return std::nullopt;
  return it->second;
}

}  // namespace stick_compiler
