/*
 * Splits program arguments into named options and positional words, kept in the order given. One
 * parser takes a list of names that want a value and accepts whatever it meets; the other checks
 * each option against a table and throws UsageError with a hint at the likely spelling. The hints
 * come from an edit distance with tight limits, shared by option names and option values. Lookups
 * afterwards go through CommandLine, by name or by position.
 */
#include "platform/command_line.h"

#include <algorithm>

namespace platform {

bool CommandLine::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(),
                     [&](const auto& o) { return o.first == name; });
}

// The last occurrence wins. An option given without a value yields an empty string, while nullopt
// means it was not given at all.
std::optional<std::string> CommandLine::Value(std::string_view name) const {
  std::optional<std::string> v;
  for (const auto& o : options)
    if (o.first == name) v = o.second;
  return v;
}

// Counts from 1; 0 or a number past the end gives an empty string, the same as an empty argument
// would.
std::string CommandLine::Param(std::size_t n) const {
  return n >= 1 && n <= positional.size() ? positional[n - 1] : std::string();
}

namespace {

// Begins the optional tail of a choice: "evdev[:PATH]" has the base "evdev" and may be followed by
// a colon and more text.
constexpr std::string_view kRestMark = "[:";

// A bare "--" is too short to count and so ends up among the positional words.
bool IsLongOption(std::string_view a) { return a.size() > 2 && a.substr(0, 2) == "--"; }

// Edits between two words, a swap of neighbours counting as one: the usual slips of typing.
std::size_t TypingDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i letters of a into the first j of b; row and column
  // 0 are pure deletions and insertions.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // The last two letters are each other's swapped, so the pair costs 1 on top of what came
      // before it: "lnik" to "link" is 1, not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

std::string ChoiceList(std::span<const std::string_view> accepts) {
  std::string s;
  for (std::size_t i = 0; i < accepts.size(); ++i) {
    if (i > 0) s += i + 1 == accepts.size() ? " or " : ", ";
    s += accepts[i];
  }
  return s;
}

std::string Suggestion(std::string_view nearest, std::string_view prefix) {
  if (nearest.empty()) return "";
  return "; did you mean " + std::string(prefix) + std::string(nearest) + "?";
}

const OptionSpec* Find(std::span<const OptionSpec> table, std::string_view name) {
  for (const auto& o : table)
    if (o.name == name) return &o;
  return nullptr;
}

void CheckValue(const OptionSpec& spec, std::string_view value) {
  if (value.empty())
    throw UsageError("--" + std::string(spec.name) + " needs a value (" + std::string(spec.value) +
                     ")");
  // A table entry without choices takes any value that is not empty.
  if (spec.accepts.empty()) return;
  for (const auto c : spec.accepts)
    if (ChoiceAccepts(c, value)) return;
  // Hints compare only the part before the colon on both sides, so "smi:x" can still lead to
  // "sim".
  std::vector<std::string_view> bases;
  for (const auto c : spec.accepts) bases.push_back(ChoiceBase(c));
  const auto typed = value.substr(0, value.find(':'));
  // "sim:x" is near "sim" but still wrong: suggest only what would change the answer.
  const auto nearest = Nearest(typed, bases);
  throw UsageError("--" + std::string(spec.name) + " takes " + ChoiceList(spec.accepts) +
                   ", not \"" + std::string(value) + "\"" +
                   (nearest == typed ? "" : Suggestion(nearest, "")));
}

}  // namespace

std::string_view ChoiceBase(std::string_view choice) {
  return choice.substr(0, choice.find(kRestMark));
}

// "evdev[:PATH]" accepts "evdev" and "evdev:/dev/x" but not "evdev:", as at least one character
// must follow the colon. A choice without the mark matches only exactly.
bool ChoiceAccepts(std::string_view choice, std::string_view value) {
  const auto base = ChoiceBase(choice);
  if (value == base) return true;
  if (base.size() == choice.size()) return false;
  return value.size() > base.size() + 1 && value.substr(0, base.size()) == base &&
         value[base.size()] == ':';
}

// Returns a view into the candidates' own text, or an empty one when none is close enough; on a
// tie the earlier candidate stays.
std::string_view Nearest(std::string_view typed, std::span<const std::string_view> candidates) {
  std::string_view best;
  std::size_t bestDistance = 0;
  // Below three letters every word is near every other.
  if (typed.size() < 3) return best;
  for (const auto c : candidates) {
    // An unfinished word counts as one slip however much is missing, so "thr" finds "throttle"
    // although five letters are absent.
    const bool prefix = typed.size() >= 3 && c.substr(0, typed.size()) == typed;
    const std::size_t d = prefix ? 1 : TypingDistance(typed, c);
    const std::size_t allowed = c.size() >= 5 ? 2 : 1;
    if (d > allowed) continue;
    if (best.empty() || d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

CommandLine ParseCommandLine(int argc, const char* const* argv,
                             std::initializer_list<std::string_view> valued) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (IsLongOption(a)) {
      a.remove_prefix(2);
      auto eq = a.find('=');
      if (eq != std::string_view::npos) {
        cl.options.emplace_back(std::string(a.substr(0, eq)), std::string(a.substr(eq + 1)));
      } else if (std::find(valued.begin(), valued.end(), a) != valued.end() && i + 1 < argc) {
        // The following word is taken even if it starts with "--", and advancing i keeps it from
        // being read again as an argument.
        cl.options.emplace_back(std::string(a), argv[++i]);
      } else {
        cl.options.emplace_back(std::string(a), std::string());
      }
      continue;
    }
    cl.positional.emplace_back(a);
  }
  return cl;
}

CommandLine ParseCommandLine(int argc, const char* const* argv, std::span<const OptionSpec> table) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // The DOS tools took any other single-dash word as a file name, and so do we.
    if (a == "-h" || a == "-?") {
      cl.options.emplace_back("help", std::string());
      continue;
    }
    if (!IsLongOption(a)) {
      cl.positional.emplace_back(a);
      continue;
    }
    a.remove_prefix(2);
    const auto eq = a.find('=');
    // Without '=', eq is npos and substr gives the whole word.
    const auto name = a.substr(0, eq);
    const OptionSpec* spec = Find(table, name);
    if (spec == nullptr) {
      std::vector<std::string_view> names;
      for (const auto& o : table) names.push_back(o.name);
      throw UsageError("unknown option --" + std::string(name) +
                       Suggestion(Nearest(name, names), "--"));
    }
    if (spec->value.empty()) {
      if (eq != std::string_view::npos)
        throw UsageError("--" + std::string(name) + " takes no value");
      cl.options.emplace_back(std::string(name), std::string());
      continue;
    }
    // An optional value counts only when joined by '='; the next word is left alone, since it may
    // be a positional argument.
    if (spec->valueOptional && eq == std::string_view::npos) {
      cl.options.emplace_back(std::string(name), std::string());
      continue;
    }
    // Stays empty when the arguments run out or another long option follows, and CheckValue then
    // throws that a value is needed.
    std::string_view value;
    if (eq != std::string_view::npos) {
      value = a.substr(eq + 1);
    } else if (i + 1 < argc && !IsLongOption(argv[i + 1])) {
      value = argv[++i];
    }
    CheckValue(*spec, value);
    cl.options.emplace_back(std::string(name), std::string(value));
  }
  // Which of two values was meant is the user's to say, not ours to guess.
  for (std::size_t i = 0; i < cl.options.size(); ++i) {
    // Compares each option with those before it. Repeating the same value passes, so "-h --help"
    // is fine, but "--link=sim --link=evdev" throws, naming both.
    for (std::size_t j = 0; j < i; ++j) {
      // Named, not bound: a lambda cannot take a structured binding with every compiler.
      const std::string& name = cl.options[i].first;
      const std::string& value = cl.options[i].second;
      if (cl.options[j].first != name || cl.options[j].second == value) continue;
      const auto form = [&name](const std::string& v) {
        return "--" + name + (v.empty() ? "" : "=" + v);
      };
      throw UsageError(form(cl.options[j].second) + " and " + form(value) + " both given; give --" +
                       name + " once");
    }
  }
  return cl;
}

}  // namespace platform
