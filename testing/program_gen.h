#pragma once
// Random programs for both languages, for holding the compilers to their plain references and
// to each other's builds: statements of every kind with their options, mostly well formed so
// that they reach deep into the statement compilers, with the words that trip lexers mixed in
// (macro names that are key names, keywords, value words or numbers, macros naming themselves
// or each other, brackets touching words, tabs, runs of blanks, REM, CR LF / LF / CR line ends,
// lines past 255 characters, words past 16 characters). A seed gives the same program on
// every machine: only the generator's own arithmetic decides.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct GeneratedFile {
  std::string name;  // as written on disk, in the source's directory
  std::string bytes;
};

struct GeneratedProgram {
  std::string sourceName;            // the DOS name to compile: "P<n>.K7R" or "P<n>.ADV"
  std::vector<GeneratedFile> files;  // the source first, then its macro files
};

enum class GenLanguage { Stick, Throttle };

class ProgramGenerator {
 public:
  ProgramGenerator(GenLanguage language, std::uint64_t seed) : lang_(language), state_(seed) {}

  GeneratedProgram Next() {
    ++count_;
    macroNames_.clear();
    keyMacros_.clear();
    stringMacros_.clear();
    // Most programs are well formed apart from what trips lexers, so they get deep into the
    // statements; the rest have mistakes anywhere.
    noisy_ = Chance(30);
    GeneratedProgram p;
    const bool stick = lang_ == GenLanguage::Stick;
    p.sourceName = "P" + std::to_string(count_) + (stick ? ".K7R" : ".ADV");
    std::vector<std::string> words;  // of the source, "\n" for a line end
    const int files = Below(3);
    std::vector<GeneratedFile> macroFiles;
    std::vector<Loaded> loads;
    for (int f = 0; f < files; ++f) {
      macroFiles.push_back(MacroFile("M" + std::to_string(f + 1)));
      loads.push_back({keyMacros_, stringMacros_});
      keyMacros_.clear();
      stringMacros_.clear();
    }
    // The macro files are loaded first, as a rule; sometimes later, or one that is missing.
    std::vector<std::string> mdefs;
    for (int f = 0; f < files; ++f) mdefs.push_back("M" + std::to_string(f + 1));
    if (noisy_ && Chance(10)) mdefs.push_back("NOFILE");
    std::size_t nextMdef = 0;
    gameType_ = Below(3);
    defined_.clear();
    thrDefined_ = false;
    if (!stick && (!noisy_ || Chance(80)))
      Add(words, {Cased("GAME"), std::to_string(gameType_), Number(), "\n"});
    const int statements = 1 + Below(12);
    for (int s = 0; s < statements; ++s) {
      if (nextMdef < mdefs.size() && (s == 0 ? Chance(80) : Chance(40))) {
        // Its macros are used from the next statement on.
        if (nextMdef < loads.size()) {
          const Loaded& l = loads[nextMdef];
          keyMacros_.insert(keyMacros_.end(), l.keys.begin(), l.keys.end());
          stringMacros_.insert(stringMacros_.end(), l.strings.begin(), l.strings.end());
        }
        Add(words, {Cased("MDEF"), mdefs[nextMdef++], "\n"});
      }
      if (Chance(10)) Add(words, {noisy_ ? Comment() : Pick({"REM a comment", "rem"}), "\n"});
      if (stick)
        StickStatement(words);
      else
        ThrottleStatement(words, s == statements - 1);
      if (Chance(70)) words.push_back("\n");
    }
    if (Chance(30)) Add(words, {Cased("EOF"), "\n"});
    if (noisy_ && Chance(20)) Add(words, {Pick(kJunk), "\n"});
    p.files.push_back({p.sourceName, Layout(words)});
    for (auto& f : macroFiles) p.files.push_back(std::move(f));
    return p;
  }

 private:
  static constexpr std::string_view kJunk[] = {
      "XYZ", "99999",  "32767", "32768", "#00", "#1c", "#G1", "#100", "@", "ABCDEFGHIJKLMNOPQRST",
      "/X",  "REMARK", "(",     ")",     "{",   "}",   "0"};
  static constexpr std::string_view kKeys[] = {
      "a",   "b",   "c",   "q",   "Q",    "z",      "1",     "0",    "!",     "{",    "}",
      ":",   "~",   "`",   "\\",  "|",    ",",      ".",     "/",    "-",     "=",    "'",
      "\"",  "esc", "Esc", "ESC", "F12",  "f7",     "F7",    "KP/",  "kp5",   "ENT",  "bsp",
      "SPC", "TAB", "INS", "DEL", "PGUP", "SCRLCK", "scrlk", "CAPS", "KPENT", "LSFT", "RALT"};
  // Names a macro may be given: plain ones, and the ones that are something else too.
  static constexpr std::string_view kMacroNames[] = {
      "FIRE",  "GUN2", "XYZ",  "F12", "ESC", "ENT",  "KP5", "TAB",   "a",     "Q",
      "BTN",   "TRUE", "B7",   "ME",  "W1",  "GAM",  "12",  "99999", "fire",  "LongMacroNameOver16",
      "CHAIN", "LOOP", "SHOT", "DEL", "/N",  "NONE", "HM/", "H",     "RADIO", "KP/"};

  std::uint64_t Raw() {
    // splitmix64: the same numbers on every machine and library.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Raw() % static_cast<std::uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <class T, std::size_t N>
  std::string Pick(const T (&items)[N]) {
    return std::string(items[static_cast<std::size_t>(Below(static_cast<int>(N)))]);
  }
  static void Add(std::vector<std::string>& words, std::initializer_list<std::string> more) {
    words.insert(words.end(), more.begin(), more.end());
  }

  // Keywords in any case, now and then.
  std::string Cased(std::string word) {
    if (Chance(85)) return word;
    for (char& c : word)
      if (c >= 'A' && c <= 'Z' && Chance(50)) c = static_cast<char>(c - 'A' + 'a');
    return word;
  }
  std::string Number() {
    if (!noisy_) return std::to_string(1 + Below(300));
    switch (Below(10)) {
      case 0:
        return std::to_string(Below(40000));
      case 1:
        return Pick(kJunk);
      default:
        return std::to_string(Below(300));
    }
  }
  std::string Key() {
    if (noisy_) {
      if (!macroNames_.empty() && Chance(12)) return Pick(macroNames_);
      if (Chance(3)) return Pick(kJunk);
      return Pick(kKeys);
    }
    if (!keyMacros_.empty() && Chance(12)) return Pick(keyMacros_);
    // Brackets are the stick's groups, never keys.
    std::string k = Pick(kKeys);
    while (lang_ == GenLanguage::Stick && k.size() == 1 &&
           std::string_view("(){}").find(k[0]) != std::string_view::npos)
      k = Pick(kKeys);
    return k;
  }
  template <class T>
  std::string Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }
  // A key with what may stand before it; `prefix` false where only keys are taken (the keys of
  // an analog control or the lever).
  void Modified(std::vector<std::string>& w, bool prefix = true) {
    if ((prefix || noisy_) && Chance(8)) w.push_back(Cased("/N"));
    if (Chance(20)) w.push_back(Cased(Pick({"SHF", "CTL", "ALT"})));
    if (Chance(5)) w.push_back(Cased(Pick({"SHF", "CTL", "ALT"})));
    if (noisy_ && Chance(3)) w.push_back(Cased(Pick({"SHF", "CTL", "ALT", "/N"})));
    w.push_back(Key());
  }

  // A stick string: keys and the elements built of them.
  void StickString(std::vector<std::string>& w, int depth) {
    const int n = 1 + Below(4);
    for (int i = 0; i < n; ++i) {
      // Repeats and raw data cannot be repeated: a well-formed group holds keys and delays.
      const int kind = depth > 1 ? 0 : depth == 1 && !noisy_ ? Below(10) : Below(15);
      switch (kind) {
        case 8:
          w.push_back("{");
          for (int k = 1 + Below(3); k > 0; --k) Modified(w);
          if (!noisy_ || Chance(90)) w.push_back("}");
          break;
        case 9:
          Add(w, {Cased("DLY"), "(", Number(), ")"});
          break;
        case 10:
          Add(w, {Cased("RPT"), "(", Number(), ")"});
          if (Chance(50)) {
            w.push_back("(");
            StickString(w, depth + 1);
            w.push_back(")");
          } else {
            Modified(w);
          }
          break;
        case 11:
          Add(w, {Cased("RAW"), "("});
          for (int k = 1 + Below(3); k > 0; --k)
            w.push_back(!noisy_ || Chance(90) ? Pick({"#E0", "#70", "#1c", "#7F", "#aB"})
                                              : Pick(kJunk));
          w.push_back(")");
          break;
        case 12:
          w.push_back("(");
          StickString(w, depth + 1);
          if (!noisy_ || Chance(90)) w.push_back(")");
          break;
        case 13:
          if (!stringMacros_.empty()) {
            w.push_back(Pick(stringMacros_));
            break;
          }
          [[fallthrough]];
        default:
          Modified(w);
      }
    }
  }
  void PressRelease(std::vector<std::string>& w, bool stick) {
    if (Chance(15)) w.push_back(Cased("/P"));
    stick ? StickString(w, 0) : ThrottleKeys(w);
    if (Chance(30)) {
      w.push_back(Cased("/R"));
      stick ? StickString(w, 0) : ThrottleKeys(w);
    }
  }
  void Toggle(std::vector<std::string>& w, bool stick) {
    const int states = Chance(70) || (!stick && !noisy_) ? 2 : (noisy_ ? 1 : 3) + Below(3);
    for (int i = 0; i < states; ++i) {
      w.push_back(Cased("/T"));
      PressRelease(w, stick);
    }
  }
  void Part(std::vector<std::string>& w, bool stick) {
    Chance(30) ? Toggle(w, stick) : PressRelease(w, stick);
  }

  void StickStatement(std::vector<std::string>& w) {
    static constexpr std::string_view kControls[] = {
        "TG1", "TG2", "S1",  "S2",  "S3",   "S4",   "S5",  "S6", "H1U", "H2D",
        "H3L", "H4R", "H1M", "H4M", "H2UR", "H3DL", "A1",  "A5", "A24", "T1",
        "T7",  "T8",  "T10", "T16", "MT",   "UU4",  "JSX", "XYZ"};
    const int kind = Below(noisy_ ? 20 : 19);
    if (kind < 12) {
      std::string control = Pick(kControls);
      while (!noisy_ && (control == "UU4" || control == "JSX" || control == "XYZ"))
        control = Pick(kControls);
      Add(w, {Cased("BTN"), Cased(control)});
      const bool stickButton =
          control == "TG1" || control == "S2" || control == "S3" || control == "S4";
      if ((noisy_ || stickButton) && Chance(10)) w.push_back(Cased("/A"));
      // MT takes one press string and its release.
      switch (control == "MT" && !noisy_ ? 7 : Below(8)) {
        case 0:
          w.push_back(Cased("/H"));
          if (noisy_)
            StickString(w, 0);
          else
            Modified(w);
          if (Chance(40)) {
            w.push_back(Cased("/R"));
            StickString(w, 0);
          }
          break;
        case 1:
          Toggle(w, true);
          break;
        case 2: {
          const bool outerFirst = Chance(50);
          w.push_back(Cased(outerFirst ? "/O" : "/I"));
          Part(w, true);
          if (!noisy_ || Chance(90)) w.push_back(Cased(outerFirst ? "/I" : "/O"));
          if (!noisy_ || Chance(90)) Part(w, true);
        } break;
        case 3:
          w.push_back(Cased("/U"));
          Part(w, true);
          if (!noisy_ || Chance(90)) Add(w, {Cased("/M")});
          Part(w, true);
          if (!noisy_ || Chance(90)) Add(w, {Cased("/D")});
          Part(w, true);
          break;
        default:
          PressRelease(w, true);
      }
    } else if (kind < 15) {
      static constexpr std::string_view kAnalog[] = {"JSX",  "JSY", "LBRK", "RBRK",
                                                     "RDDR", "THR", "ANT",  "RNG"};
      const std::string control = Pick(kAnalog);
      if (noisy_) {
        Add(w, {Cased(control), std::to_string(Below(4))});
        for (int n = Below(3); n > 0; --n)
          w.push_back(Chance(80) ? std::to_string(Below(12)) : Number());
        for (int n = Below(9); n > 0; --n) Modified(w);
      } else {
        Analog(w, control);
      }
    } else if (kind == 15) {
      Add(w, {Cased("RATE"), Number()});
    } else if (kind == 16) {
      static constexpr std::string_view kOptions[] = {"FCLK",    "XIO",   "NOXIO", "ZRK", "HBX",
                                                      "NOMOUSE", "NOTHR", "MTYPE", "XYZ"};
      w.push_back(Cased("USE"));
      const std::string option(kOptions[Below(noisy_ ? 9 : 8)]);
      w.push_back(Cased(option));
      if (option == "MTYPE")
        w.push_back(noisy_ ? Pick({"A1", "A5", "B3", "B10", "C1", "C10", "NONE", "TRUE", "D1"})
                           : Pick({"A1", "A5", "B3", "B10", "C1", "C10"}));
    } else if (kind == 17) {
      w.push_back(Cased("SWAPTG"));
    } else if (kind == 18 && !macroNames_.empty()) {
      // A button whose whole string is made of macros.
      Add(w, {Cased("BTN"), Cased(Pick({"S1", "S5", "T1", "H1U"}))});
      for (int n = 1 + Below(3); n > 0; --n)
        w.push_back(Pick(noisy_                                 ? macroNames_
                         : Chance(50) && !stringMacros_.empty() ? stringMacros_
                         : keyMacros_.empty()                   ? macroNames_
                                                                : keyMacros_));
    } else {
      w.push_back(Pick(kJunk));
    }
  }

  // An analog statement with the numbers and keys its type takes.
  void Analog(std::vector<std::string>& w, const std::string& control) {
    const bool bipolar =
        control == "JSX" || control == "JSY" || control == "RDDR" || control == "ANT";
    const bool lever = control == "THR";
    const int type = bipolar ? 1 + Below(3) : 1 + Below(2);
    Add(w, {Cased(control), std::to_string(type)});
    int keys = 0;
    if (lever) {
      const int n1 = 1 + Below(4), n2 = 1 + Below(3);
      Add(w, {std::to_string(n1), std::to_string(n2)});
      keys = type == 1 ? 6 : n1 + n2;
    } else if (bipolar) {
      const int n = 2 * (1 + Below(3));
      if (type != 3) w.push_back(std::to_string(n));
      keys = type == 2 ? n : 3;
    } else {
      const int n = 1 + Below(5);
      w.push_back(std::to_string(n));
      keys = type == 1 ? 2 : n;
    }
    for (int k = 0; k < keys; ++k) Modified(w, false);
  }

  void ThrottleKeys(std::vector<std::string>& w) {
    for (int n = 1 + Below(4); n > 0; --n) Modified(w);
  }
  // `last`: a well-formed program for the lever gets its THR by then.
  void ThrottleStatement(std::vector<std::string>& w, bool last) {
    static constexpr std::string_view kControls[] = {
        "HM", "HU", "HR", "HD", "HL", "UP",  "DN",  "W1", "W2", "W3", "W4", "W5",  "W6",
        "1",  "4",  "LB", "MB", "UB", "REV", "BRK", "SD", "TG", "SU", "MT", "THR", "XYZ"};
    if (!noisy_) {
      ThrottleWellFormed(w, last);
      return;
    }
    const int kind = Below(16);
    if (kind < 11) {
      Add(w, {Cased(Chance(85) ? "BTN" : "RKR"), Cased(Pick(kControls))});
      if (Chance(10)) w.push_back(Cased("/A"));
      if (Chance(20)) {
        w.push_back(Cased("/U"));
        Part(w, false);
        if (!noisy_ || Chance(90)) w.push_back(Cased("/M"));
        Part(w, false);
        if (!noisy_ || Chance(90)) w.push_back(Cased("/D"));
        Part(w, false);
      } else {
        Part(w, false);
      }
    } else if (kind < 13) {
      Add(w, {Cased("THR"), std::to_string(Below(4)), std::to_string(Below(4))});
      for (int n = Below(9); n > 0; --n) Modified(w, false);
    } else if (kind == 13) {
      Add(w, {Cased("GAME"), std::to_string(Below(4)), Number()});
    } else if (kind == 14 && !macroNames_.empty()) {
      for (int n = 1 + Below(3); n > 0; --n) w.push_back(Pick(macroNames_));
    } else {
      w.push_back(Pick(kJunk));
    }
  }

  // One control defined once each, the lever's THR once where the game type has one, with the
  // keys its counts call for.
  void ThrottleWellFormed(std::vector<std::string>& w, bool last) {
    // The names of one control share its number: HM is 0, W1 and 1 are one button...
    static constexpr std::string_view kControls[][2] = {
        {"HM", "HM"}, {"HU", "HU"},  {"HR", "HR"},  {"HD", "HD"}, {"HL", "HL"}, {"UP", "UP"},
        {"DN", "DN"}, {"W1", "1"},   {"W2", "2"},   {"W3", "3"},  {"W4", "4"},  {"W5", "5"},
        {"W6", "6"},  {"LB", "REV"}, {"MB", "BRK"}, {"UB", "SD"}, {"TG", "SU"}, {"MT", "MT"}};
    const bool lever = gameType_ != 0;
    if (lever && !thrDefined_ && (last || Chance(15))) {
      thrDefined_ = true;
      const int steps = Below(4), ab = Below(4);
      Add(w, {Cased("THR"), std::to_string(steps), std::to_string(ab)});
      const int keys = gameType_ == 1 ? 6 : steps + ab;
      for (int k = 0; k < keys; ++k) Modified(w, false);
      return;
    }
    int c = Below(18);
    for (int tries = 0; tries < 18 && (defined_.count(c) || (c == 17 && !lever)); ++tries)
      c = (c + 1) % 18;
    if (defined_.count(c) || (c == 17 && !lever)) return;
    defined_.insert(c);
    Add(w, {Cased(Chance(85) ? "BTN" : "RKR"), Cased(std::string(kControls[c][Below(2)]))});
    if (c >= 13 && c <= 15 && Chance(20)) w.push_back(Cased("/A"));
    if (c == 0) {
      ThrottleKeys(w);  // the hat's middle: one press string
    } else if (c == 17 || c == 5 || c == 6) {
      PressRelease(w, false);
    } else if (Chance(20)) {
      Add(w, {Cased("/U")});
      Part(w, false);
      Add(w, {Cased("/M")});
      Part(w, false);
      Add(w, {Cased("/D")});
      Part(w, false);
    } else {
      Part(w, false);
    }
  }

  std::string Comment() {
    switch (Below(4)) {
      case 0:
        return "REM a comment BTN S1 x";
      case 1:
        return "rem";
      case 2:
        return "REMARK";
      default:
        return "x REM y";
    }
  }

  GeneratedFile MacroFile(const std::string& base) {
    const bool stick = lang_ == GenLanguage::Stick;
    std::vector<std::string> lines;
    for (int n = 1 + Below(6); n > 0; --n) {
      std::string name = Pick(kMacroNames);
      while (!noisy_ && (Reserved(name) || IsNumber(name) || name == "/N"))
        name = Pick(kMacroNames);
      if (Chance(20)) name += std::to_string(Below(10));
      std::vector<std::string> text;
      // A macro for one key may stand wherever a key does; a string macro only where a string
      // goes on, since it may hold groups, delays and more keys.
      const bool oneKey = !noisy_ && Chance(60);
      // A key's name given to a string macro would put a string wherever the key stands.
      if (!oneKey && !noisy_ && IsKeyName(name)) name += "S";
      if (noisy_ && Chance(15)) {
        text.push_back(name);  // names itself, first or later
        if (Chance(50)) text.insert(text.begin(), Key());
      }
      if (oneKey)
        Modified(text);
      else if (stick)
        StickString(text, Chance(50) ? 0 : 1);
      else
        ThrottleKeys(text);
      // Chains: a text that names a macro defined before it, first or later in the text (a
      // macro name first in a text is the word itself, its text after it).
      if (!oneKey && !stringMacros_.empty() && Chance(30))
        text.insert(text.begin() + Below(2),
                    Pick(!keyMacros_.empty() && Chance(50) ? keyMacros_ : stringMacros_));
      if (noisy_ && Chance(10)) text.insert(text.begin(), Cased("BTN"));
      std::string joined;
      for (const auto& t : text) joined += (joined.empty() ? "" : " ") + t;
      if (joined.size() > 80 && !noisy_) joined = Pick(kKeys);
      if (joined.empty()) joined = Key();
      if (noisy_ && Chance(5)) joined += std::string(80, 'x');
      const std::string eq = Chance(85) ? "="
                             : noisy_   ? Pick({" = ", "==", "= ", "\t=\t"})
                                        : Pick({" = ", "= ", "\t=\t"});
      lines.push_back(name + eq + joined);
      if (Chance(8))
        lines.push_back(noisy_ ? Pick({"NOEQUALS", "NAME=", "=TEXT", "REM X=Y", ""})
                               : Pick({"NOEQUALS", "NAME=", "REM X=Y", ""}));
      const std::string use = Chance(20) ? Lower(name) : name;
      if (!noisy_ && Reserved(Upper(use))) continue;
      // A name defined again keeps its first text: the use goes with the kind first given.
      bool known = false;
      for (const auto& m : keyMacros_) known = known || Upper(m) == Upper(use);
      for (const auto& m : stringMacros_) known = known || Upper(m) == Upper(use);
      if (!known) (oneKey ? keyMacros_ : stringMacros_).push_back(use);
      macroNames_.push_back(use);
    }
    GeneratedFile f;
    f.name = base + (stick ? ".M7R" : ".MDF");
    const std::string end = LineEnd();
    for (const auto& l : lines) f.bytes += l + end;
    return f;
  }
  static bool IsKeyName(const std::string& w) {
    for (auto k : kKeys)
      if (Upper(std::string(k)) == Upper(w)) return true;
    return false;
  }
  static bool IsNumber(const std::string& w) {
    return !w.empty() && w.find_first_not_of("0123456789") == std::string::npos;
  }
  // Names the languages refuse for a macro (a keyword, a value word, a piece of the throttle's
  // keyword text), as far as the names above go.
  bool Reserved(const std::string& name) const {
    static constexpr std::string_view kStick[] = {"BTN", "TRUE", "B7", "NONE", "H", "A"};
    static constexpr std::string_view kThrottle[] = {"BTN", "ME", "W1", "GAM", "HM/", "H", "A"};
    if (name.size() <= 1) return true;
    if (lang_ == GenLanguage::Stick) {
      for (auto r : kStick)
        if (name == r) return true;
      return false;
    }
    for (auto r : kThrottle)
      if (name == r) return true;
    return false;
  }
  static std::string Upper(std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
  }
  static std::string Lower(std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  }

  std::string LineEnd() {
    switch (Below(5)) {
      case 0:
        return "\r\n";
      case 1:
        return "\r";
      default:
        return "\n";
    }
  }
  // The words on lines, with the blanks, tabs and brackets a person might write.
  std::string Layout(const std::vector<std::string>& words) {
    std::string out, line;
    const std::string end = LineEnd();
    const bool mixed = Chance(10);
    auto flush = [&] {
      if (Chance(3)) line += " REM " + std::string(static_cast<std::size_t>(Below(300)), 'r');
      if (Chance(noisy_ ? 5 : 1))
        line = std::string(static_cast<std::size_t>(200 + Below(100)), ' ') + line;
      out += line + (mixed ? LineEnd() : end);
      line.clear();
    };
    for (const auto& w : words) {
      if (w == "\n") {
        flush();
        if (Chance(5)) flush();
        continue;
      }
      const bool bracket =
          w.size() == 1 && std::string_view("(){}").find(w[0]) != std::string_view::npos;
      if (!line.empty()) {
        if (bracket && Chance(50)) {
        } else {
          switch (Below(12)) {
            case 0:
              line += "\t";
              break;
            case 1:
              line += "   ";
              break;
            default:
              line += " ";
          }
        }
      }
      line += w;
      if (Chance(2)) flush();
    }
    if (!line.empty()) {
      if (Chance(70))
        flush();
      else
        out += line;  // a last line without its end
    }
    return out;
  }

  GenLanguage lang_;
  std::uint64_t state_;
  int count_ = 0;
  std::vector<std::string> macroNames_;
  std::vector<std::string> keyMacros_, stringMacros_;
  struct Loaded {
    std::vector<std::string> keys, strings;
  };
  bool noisy_ = false;
  // The throttle's game type and what a well-formed program has defined so far.
  int gameType_ = 0;
  std::set<int> defined_;
  bool thrDefined_ = false;
};

}  // namespace test_support
