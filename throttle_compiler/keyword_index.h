#pragma once
// KeywordID answered by one hash probe: the table text searched for every word was the
// throttle lexer's largest cost.
#include <string_view>

#include "throttle_compiler/keywords.h"

namespace throttle_compiler {

// The same answer as KeywordID(upperWord).
KeywordMatch LookUpKeyword(std::string_view upperWord);

}  // namespace throttle_compiler
