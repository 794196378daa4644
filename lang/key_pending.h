#pragma once
// A compile stops after the statement during which a key was found waiting, and the lexer
// folds modifier words only while none is. The compilers know nothing of the keyboard: the
// caller answers "is a key waiting?".
#include <functional>

namespace lang {

using KeyPending = std::function<bool()>;

// For callers nobody can type at (compile-only runs, benchmarks, fuzz targets).
inline bool NoKeyPending() { return false; }

// Whether `keys` is NoKeyPending, which a statement loop then need not call at every statement.
inline bool NobodyTypes(const KeyPending& keys) {
  const auto* f = keys.target<bool (*)()>();
  return f != nullptr && *f == &NoKeyPending;
}

}  // namespace lang
