#pragma once
// A compile stops after the statement during which a key was found waiting, and the lexer
// folds modifier words only while none is. The compilers know nothing of the keyboard: the
// caller answers "is a key waiting?".
#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace lang {

// For callers nobody can type at (compile-only runs, benchmarks, fuzz targets).
inline bool NoKeyPending() { return false; }

// "Is a key waiting?", asked by the lexers at every modifier word: NoKeyPending, which the
// compile-only callers pass, is answered in place rather than called through the function.
class KeyPending {
 public:
  // Nobody types.
  KeyPending() : KeyPending(&NoKeyPending) {}
  template <class F>
  requires(!std::same_as<std::remove_cvref_t<F>, KeyPending> && std::invocable<F&>)
      KeyPending(F ask)
      : ask_(ask) {
    if constexpr (std::is_same_v<F, bool (*)()>) nobody_ = ask == &NoKeyPending;
  }

  bool operator()() const { return !nobody_ && ask_(); }
  // The function pointer or object asked, as std::function::target gives it.
  template <class T>
  const T* target() const {
    return ask_.target<T>();
  }

 private:
  std::function<bool()> ask_;
  bool nobody_ = false;
};

}  // namespace lang
