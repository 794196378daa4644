#pragma once
// A second reading of a source, token for token. The lexers are built for speed; the tests hold
// them to plain ones written straight from the language's rules, and a lexer given one of these
// hands every request to it, so the same statement compilers run on the plain tokens.
#include <functional>
#include <memory>
#include <string>

#include "lang/diagnostics.h"
#include "lang/key_pending.h"
#include "lang/macro_store.h"
#include "lang/source_position.h"

namespace lang {

template <class Token>
class TokenReference {
 public:
  virtual ~TokenReference() = default;
  virtual void GetNextToken(Token& token) = 0;
  virtual void PutTokenBack() = 0;
  virtual long LineCount() const = 0;
  virtual Location Resolve(const TokenPos& pos) const = 0;
};

// What a reference lexer reads from: the same source, macro store, reporter and keys as the
// lexer it stands in for.
struct ReferenceSetup {
  const std::string& sourceName;
  const std::string& baseDir;
  const MacroStore& macros;
  ErrorReporter& reporter;
  KeyPending keys;
};

template <class Token>
using ReferenceLexerFactory =
    std::function<std::unique_ptr<TokenReference<Token>>(const ReferenceSetup&)>;

}  // namespace lang
