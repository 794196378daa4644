// The cards of --card as a real browser lays them out: headless Chromium loads each card with
// a small script that writes every control's frame and label boxes into the page, and the test
// reads them back from the dumped DOM. Every label must say what it should, lie inside its
// control and the page, and touch no other label. Chromium is part of the test set-up
// (scripts/deps.sh installs it): without it these tests fail, they are never skipped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/scratch_dir.h"

namespace {

using test_support::ScratchDir;

std::string BuildDir() {
  const char* build = std::getenv("LOADERS_BUILD_DIR");
  return build ? build : ".";
}

// The names are tried in order and each is looked for along the whole PATH, so a "chromium" in the
// last directory is taken before a "chromium-browser" in the first. An empty result means neither
// was found, and Measure turns that into a test failure.
std::string Chromium() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
      const std::string candidate = dir + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return {};
}

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens the string again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command; its stdout, and its exit status in `status`.
std::string Run(const std::string& command, int& status) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  char buf[65536];
  // The pipe is read to its end before pclose waits for the child; waiting first could hang on a
  // child that is blocked writing to a full pipe.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int raw = ::pclose(p);
  // A command ended by a signal has no exit status; it gives -1, so a check for 0 cannot take it
  // for a success.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// What the page reports: one line per frame and per label.
constexpr const char* kMeasure = R"(<script>
const svg = document.querySelector('svg.card');
// Measured five times its printed size: font metrics come in whole pixels, which at 96 dpi
// would make small lines taller than they print.
svg.style.width = '5000px';
svg.style.height = 'auto';
const r = b => [b.left, b.top, b.width, b.height].join('\t');
const out = ['page\t\t\t\t' + r(svg.getBoundingClientRect())];
for (const g of svg.querySelectorAll('g.control, g.group')) {
  const used = g.classList.contains('unused') ? 'unused' : 'used';
  const frame = g.querySelector(':scope > rect.frame');
  out.push(['frame', g.dataset.id, used, '', r(frame.getBoundingClientRect())].join('\t'));
  for (const t of g.querySelectorAll(':scope > text.label'))
    out.push(['label', g.dataset.id, used, t.dataset.part, r(t.getBoundingClientRect()),
              t.textContent].join('\t'));
}
const pre = document.createElement('pre');
pre.id = 'boxes';
pre.textContent = out.join('\n');
document.body.appendChild(pre);
</script>)";

// A rectangle in browser pixels as getBoundingClientRect gives it: x and y are the top left corner
// and y grows downwards. The page is measured 5000 pixels wide, so the slack of one pixel used
// below is a small part of the card.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  bool Inside(const Box& o, double slack = 1) const {
    return x >= o.x - slack && y >= o.y - slack && x + w <= o.x + o.w + slack &&
           y + h <= o.y + o.h + slack;
  }
  // Two boxes overlap only when they share more than `e` on both axes. With x from 0 to 10 against
  // a box starting at 9, 10 > 9 + 1 is false and they count as touching; starting at 8.5, 10 > 9.5
  // holds and the y axis decides.
  bool Overlaps(const Box& o) const {
    // Edges that only touch (within a fraction of a pixel) are no overlap.
    constexpr double e = 1;
    return x + w > o.x + e && o.x + o.w > x + e && y + h > o.y + e && o.y + o.h > y + e;
  }
};

// One text element of the card. A text wrapped over several lines gives several of these with the
// same control and part, which Measured::Text puts together again.
struct Label {
  std::string control, part, text;
  Box box;
};

struct Measured {
  Box page;
  // Keyed by the data-id of the element. Each "frame" line fills this map and `used` together, so
  // both have the same keys; these include the header and the "group ..." boxes, which callers
  // must leave out when they mean controls.
  std::map<std::string, Box> frames;
  std::map<std::string, bool> used;
  // In document order, the order the script visits them. Text depends on it to join the lines of a
  // part as they read on the card.
  std::vector<Label> labels;
  // The texts of one control's part, its lines joined.
  std::string Text(const std::string& control, const std::string& part) const {
    std::string s;
    // A part that is not on the card gives an empty string, which the tests use to tell a silent
    // control from one that says something.
    for (const auto& l : labels)
      if (l.control == control && l.part == part) s += (s.empty() ? "" : " ") + l.text;
    return s;
  }
};

std::string Unescaped(std::string s) {
  // The ampersand must come last: "&amp;lt;" stands for the text "&lt;", and decoding "&amp;"
  // first would make a "<" of it.
  const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : kEntities)
    for (std::size_t p; (p = s.find(from)) != std::string::npos;) s.replace(p, strlen(from), to);
  return s;
}

// Loads `card` (an SVG document or an HTML page) with the measuring script in Chromium.
Measured Measure(const std::string& card, const ScratchDir& dir) {
  std::string page = card;
  // An XML declaration may stand only at the start of an XML document, so it is cut off through
  // the first newline before the SVG is placed inside an HTML body.
  if (page.rfind("<?xml", 0) == 0) page = page.substr(page.find('\n') + 1);
  // An HTML card has a body of its own and gets the script just before its closing tag; a bare SVG
  // is wrapped in a page. Either way the script comes after the card, because it runs as soon as
  // it is parsed and must find the svg element by then.
  const auto body = page.find("</body>");
  if (body == std::string::npos)
    page = "<!DOCTYPE html><html><body>" + page + kMeasure + "</body></html>";
  else
    page.insert(body, kMeasure);
  const std::string harness = dir.Write("harness.html", page);
  const std::string browser = Chromium();
  // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void. The
  // caller gets an empty Measured instead, and LayoutFaults reports that as a page without a size.
  EXPECT_FALSE(browser.empty())
      << "chromium is not installed: scripts/deps.sh installs it (apt-get install chromium)";
  Measured m;
  if (browser.empty()) return m;
  // The profile is kept in the scratch directory, so the run neither reads nor changes the user's
  // own browser profile and does not clash with a browser that is already open.
  std::string command = Quoted(browser) +
                        " --headless --disable-gpu --disable-quic --no-first-run"
                        " --disable-background-networking --disable-component-update"
                        " --disable-sync --hide-scrollbars --window-size=1200,900"
                        " --user-data-dir=" +
                        Quoted(dir.Path("profile"));
  // The sandbox needs an unprivileged user; as root Chromium will not start with it.
  if (::geteuid() == 0) command += " --no-sandbox";
  // --dump-dom prints the document after its scripts have run, so the boxes the script added are
  // in it. The browser's messages go to a file, to keep them out of the DOM text and to show them
  // when the run fails.
  command +=
      " --dump-dom " + Quoted("file://" + harness) + " 2>" + Quoted(dir.Path("chromium.err"));
  int status = 0;
  const std::string dom = Run(command, status);
  EXPECT_EQ(status, 0) << dir.Read("chromium.err");
  // The dump also holds the source of the measuring script. That source makes the element with
  // createElement and never spells out this tag, so the first match is the real list of boxes.
  const auto start = dom.find("<pre id=\"boxes\">");
  const auto end = dom.find("</pre>", start);
  EXPECT_NE(start, std::string::npos) << "no boxes in the page:\n" << dom.substr(0, 2000);
  if (start == std::string::npos || end == std::string::npos) return m;
  // 16 is the length of the opening tag searched for above. The entities are decoded before the
  // split, because the serialized DOM escapes characters such as & and < in the label texts.
  std::istringstream lines(Unescaped(dom.substr(start + 16, end - start - 16)));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    // The columns are 0 kind, 1 control, 2 used or unused, 3 part, 4 to 7 left, top, width and
    // height, and 8 the text. The script leaves columns empty where a kind has no value, so the
    // numbers stand at the same place in every kind of line.
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    if (f.size() < 8) continue;
    const Box b{std::stod(f[4]), std::stod(f[5]), std::stod(f[6]), std::stod(f[7])};
    if (f[0] == "page") {
      m.page = b;
    } else if (f[0] == "frame") {
      m.frames[f[1]] = b;
      m.used[f[1]] = f[2] == "used";
    } else if (f[0] == "label") {
      // getline yields no field after a trailing tab, so a label with an empty text arrives with 8
      // fields and not 9; it is kept with an empty text.
      m.labels.push_back({f[1], f[3], f.size() > 8 ? f[8] : "", b});
    }
  }
  return m;
}

// Everything wrong with the layout, one line each.
std::vector<std::string> LayoutFaults(const Measured& m) {
  // The order matters to CardCheck, which reads the first fault: page, then frames, then each
  // label on its own, then the pairs. For one label, leaving its control is reported before
  // leaving the page.
  std::vector<std::string> faults;
  // An empty Measured has no frames or labels, so none of the loops below would find anything;
  // this line is what makes a failed measurement count as a fault.
  if (m.page.w < 100 || m.page.h < 100) faults.push_back("the page has no size");
  for (const auto& [id, frame] : m.frames)
    if (!frame.Inside(m.page)) faults.push_back(id + ": frame leaves the page");
  for (const auto& l : m.labels) {
    const auto frame = m.frames.find(l.control);
    // Without a frame there is nothing to compare the label with, so its other checks are skipped;
    // it still takes part in the overlap check below.
    if (frame == m.frames.end()) {
      faults.push_back(l.control + ": label without a frame");
      continue;
    }
    if (l.box.w <= 0 || l.box.h <= 0) faults.push_back(l.control + ": empty label " + l.text);
    if (!l.box.Inside(frame->second))
      faults.push_back(l.control + ": label '" + l.text + "' leaves its control");
    if (!l.box.Inside(m.page))
      faults.push_back(l.control + ": label '" + l.text + "' leaves the page");
  }
  // Each pair is compared once, across all controls. Lines of the same wrapped text are compared
  // too, so lines set too close together are also found.
  for (std::size_t i = 0; i < m.labels.size(); ++i)
    for (std::size_t j = i + 1; j < m.labels.size(); ++j)
      if (m.labels[i].box.Overlaps(m.labels[j].box))
        faults.push_back(m.labels[i].control + " '" + m.labels[i].text + "' overlaps " +
                         m.labels[j].control + " '" + m.labels[j].text + "'");
  return faults;
}

// The card may break a text at any blank, and Text joins the lines with blanks, so comparing
// without blanks keeps the expectations independent of where the lines break.
std::string Squeezed(const std::string& s) {
  std::string out;
  for (const char c : s)
    if (c != ' ') out += c;
  return out;
}

// A label cut short ends in an ellipsis and is the start of what it had to say.
bool SaysOrStarts(const std::string& shown, const std::string& want) {
  // The ellipsis character in UTF-8 is three bytes long, hence the 3 in the length check below.
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::string s = Squeezed(shown), w = Squeezed(want);
  // "press Sh" with an ellipsis passes for "press Shift+M": squeezed and without the ellipsis it
  // is "pressSh", a prefix of "pressShift+M". A lone ellipsis does not pass, since an empty start
  // would match every text. The size is tested first so that the subtraction cannot wrap around.
  if (s.size() >= ellipsis.size() &&
      s.compare(s.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0)
    return w.rfind(s.substr(0, s.size() - ellipsis.size()), 0) == 0 && s.size() > 3;
  return s == w;
}

struct Tool {
  const char* program;  // under the build directory
  const char* extension;
};
const Tool kStick{"stick/k7rload", ".K7R"}, kThrottle{"throttle/svqload", ".ADV"};

// Compiles `name` in `dir` to a card; its text.
std::string MakeCard(const Tool& tool, const ScratchDir& dir, const std::string& name,
                     const std::string& cardName, const std::string& extra = "") {
  int status = 0;
  // The tool runs inside the scratch directory, so the plain file names given here and in the
  // source are found there. `extra` is left unquoted so that the shell splits "--memory 256" into
  // two words. Error messages are joined to the output, which is shown if the tool fails.
  const std::string out =
      Run("cd " + Quoted(dir.path()) + " && " + Quoted(BuildDir() + "/" + tool.program) +
              " --card " + Quoted(name) + " --output " + Quoted(cardName) + " " + extra + " 2>&1",
          status);
  EXPECT_EQ(status, 0) << out;
  return dir.Read(cardName);
}

// The controls a source defines, read from its lines the simple way: the word after BTN or
// RKR (the throttle's aliases and numbers as their controls), and the analog keywords.
std::set<std::string> SourceControls(const Tool& tool, const std::string& text) {
  std::set<std::string> controls;
  std::istringstream lines(text);
  // Statements may use either name but the card's ids are the second one: "BTN 4" counts as W4 and
  // "RKR SD" as UB. Without this map the comparison with the drawn ids would report both names as
  // differences.
  const std::map<std::string, std::string> aliases{
      {"REV", "LB"}, {"BRK", "MB"}, {"SD", "UB"}, {"SU", "TG"}, {"1", "W1"},
      {"2", "W2"},   {"3", "W3"},   {"4", "W4"},  {"5", "W5"},  {"6", "W6"}};
  // This compares pointers, not text. It works because callers pass kStick itself or kThrottle; a
  // new Tool for the stick would need another test here.
  const bool stick = tool.program == kStick.program;
  const std::set<std::string> analog =
      stick ? std::set<std::string>{"JSX", "JSY", "LBRK", "RBRK", "RDDR", "THR", "ANT", "RNG"}
            : std::set<std::string>{"THR"};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    std::transform(first.begin(), first.end(), first.begin(), ::toupper);
    std::transform(second.begin(), second.end(), second.begin(), ::toupper);
    // What follows EOF is not counted as part of the program, so controls named there must not be
    // expected on the card.
    if (first == "EOF") break;
    if (first == "BTN" || (!stick && first == "RKR")) {
      // A set, so a control that several statements define is counted once, just as it has one
      // frame on the card.
      controls.insert(!stick && aliases.count(second) ? aliases.at(second) : second);
    } else if (analog.count(first)) {
      controls.insert(first);
    }
  }
  return controls;
}

// ---------------------------------------------------------------------------------------------
// Every example: the layout holds, and exactly the controls its source defines are drawn in use.

struct Example {
  const char* file;
  const Tool* tool;
  const char* card;  // .svg or .html
  const char* extra = "";
};

// GoogleTest finds this by its name and argument type and uses it to show the parameter in
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const Example& e, std::ostream* os) { *os << e.file; }

class ExampleCard : public testing::TestWithParam<Example> {};

TEST_P(ExampleCard, LaysOutEveryControlInsideItsBox) {
  const Example& e = GetParam();
  ScratchDir dir("card_example");
  // The whole directory is copied, not just the one source, so that a macro file the source names
  // lies beside it.
  for (const auto& entry : std::filesystem::directory_iterator(LOADERS_SOURCE_DIR "/examples"))
    std::filesystem::copy_file(entry.path(), dir.Path(entry.path().filename().string()));
  const Measured m = Measure(MakeCard(*e.tool, dir, e.file, e.card, e.extra), dir);
  const auto faults = LayoutFaults(m);
  EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);

  const auto defined = SourceControls(*e.tool, dir.Read(e.file));
  std::set<std::string> drawn;
  // The header and the group boxes carry frames as well but are no controls, so they never appear
  // in SourceControls' result and are left out here.
  for (const auto& [id, used] : m.used)
    if (used && id != "header" && id.rfind("group ", 0) != 0) drawn.insert(id);
  // Equality of the sets checks both ways: a control defined but drawn dim fails, and so does one
  // drawn in use that the source does not mention.
  EXPECT_EQ(drawn, defined);
  EXPECT_NE(m.Text("header", "summary").find(" Available Bytes"), std::string::npos);
  // A control in use names itself and says what it sends; one left alone says nothing.
  for (const auto& [id, used] : m.used) {
    if (id == "header" || id.rfind("group ", 0) == 0) continue;
    // The name is asked of every control, in use or not; only the text of what it sends depends on
    // use.
    EXPECT_FALSE(m.Text(id, "name").empty()) << id;
    EXPECT_EQ(m.Text(id, "sends").empty(), !used) << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleCard,
                         testing::Values(Example{"JET1.K7R", &kStick, "jet1.svg"},
                                         Example{"HELO.K7R", &kStick, "helo.html"},
                                         Example{"JET1.ADV", &kThrottle, "jet1.html"},
                                         Example{"CARRIER.ADV", &kThrottle, "carrier.svg",
                                                 "--memory 256"},
                                         Example{"HELI.ADV", &kThrottle, "heli.svg"},
                                         Example{"RACER.ADV", &kThrottle, "racer.svg"}),
                         [](const testing::TestParamInfo<Example>& info) {
                           // Test names may hold only letters, digits and underscores, so JET1.K7R
                           // becomes JET1_K7R. Keeping the extension tells it apart from JET1.ADV.
                           std::string name = info.param.file;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// ---------------------------------------------------------------------------------------------
// Hard cases: each source with what some of its controls must say.

struct HardCase {
  // Also used unchanged as the name of the test, so it must be unique and made of letters, digits
  // or underscores.
  const char* name;
  const Tool* tool;
  std::string source;
  std::map<std::string, std::string> macroFiles;  // file name -> text
  // control -> part -> text (a cut label must be its start and end in an ellipsis)
  std::map<std::string, std::map<std::string, std::string>> want;
  std::string extra;          // more options
  bool everyControl = false;  // the source uses every control the card draws
};

// Every word is followed by a blank, the last one too; Squeezed drops it on the expecting side.
// The 127-byte case thus wants 126 times "Space," and a final "Space", one for each SPC of its
// source.
std::string Repeated(const std::string& word, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += word + " ";
  return s;
}

// Defines all 93 controls of the stick card: 36 hat ways, 8 triggers and S buttons, 24 A, 16 T, MT
// and 8 analog ones. The hat ways also get long captions to crowd their boxes. A control added to
// the card must be added here, or the everyControl check fails.
std::string EveryStickControl() {
  std::string s;
  const char* dirs[] = {"U", "D", "L", "R", "UL", "UR", "DL", "DR", "M"};
  for (int h = 1; h <= 4; ++h)
    for (const char* d : dirs)
      s += "REM hat " + std::to_string(h) + " " + d +
           " does a longer thing than it needs to\nBTN H" + std::to_string(h) + d + " CTL ALT F" +
           std::to_string(h) + "\n";
  for (const char* b : {"TG1", "TG2", "S1", "S2", "S3", "S4", "S5", "S6"})
    s += std::string("BTN ") + b + " /T SHF a /T CTL b\n";
  for (int a = 1; a <= 24; ++a) s += "BTN A" + std::to_string(a) + " PGUP /R PGDN\n";
  for (int t = 1; t <= 16; ++t) s += "BTN T" + std::to_string(t) + " KP5 DLY (300)\n";
  s += "BTN MT F10 /R F11\nJSX 1 10 a b c\nJSY 3 a b c\nLBRK 1 5 a b\nRBRK 2 2 a b\n"
       "RDDR 2 2 a b\nTHR 1 3 4 a b c d e f\nANT 1 10 a b c\nRNG 2 1 a\n";
  return s;
}

std::vector<HardCase> HardCases() {
  return {
      {"EveryStickForm",
       &kStick,
       "REM plain with release\nBTN S1 SHF m /R CTL m\nBTN S2 /H x y /R z\n"
       "BTN S3 /T a /T b\nBTN S4 /T a /T b /T c\nBTN S5 /O a /I b\nBTN S6 /I b /O a\n"
       "BTN TG1 /U /O a /I b /M c /D d\nBTN TG2 a DLY (10) b\nBTN H1U RPT (3) a\n"
       "BTN H1D RAW (#E0 #70)\nBTN H1M x\nBTN A1 { LSFT a } b\nBTN A2 /N ESC\n"
       "BTN A3 RPT (2) ( a b )\nBTN T1 ( a b )\nBTN MT F10 /R F11\nJSX 1 10 a b c\n"
       "JSY 2 4 a b c d\nTHR 1 3 4 a b c d e f\nLBRK 1 5 a B\nUSE HBX\nUSE MTYPE 7\nRATE 35\n",
       {},
       {{"S1", {{"sends", "press Shift+M release Ctrl+M"}, {"caption", "plain with release"}}},
        {"S2", {{"sends", "hold x, y release z"}}},
        {"S3", {{"sends", "toggle 1: a toggle 2: b"}}},
        {"S4", {{"sends", "toggle 1: a toggle 2: b toggle 3: c"}}},
        {"S5", {{"sends", "outer: a inner: b"}}},
        {"S6", {{"sends", "outer: a inner: b"}}},
        {"TG1", {{"sends", "up: outer a, inner b middle: c down: d"}}},
        {"TG2", {{"sends", "a, wait 10, b"}}},
        {"H1U", {{"sends", "3 x a"}}},
        {"H1D", {{"sends", "raw E0 70"}}},
        {"H1M", {{"sends", "x"}}},
        {"A1", {{"sends", "LShift+a, b"}}},
        {"A2", {{"sends", "/N Esc"}}},
        {"A3", {{"sends", "2 x (a, b)"}}},
        {"T1", {{"sends", "(a, b)"}}},
        {"MT", {{"sends", "press F10 release F11"}}},
        {"JSX", {{"sends", "type 1, 10: a, b, c"}}},
        {"JSY", {{"sends", "type 2: a, b, c, d"}}},
        {"THR", {{"sends", "type 1, 3 and 4: a, b, c, d, e, f"}}},
        {"LBRK", {{"sends", "type 1, 5: a, Shift+B"}}},
        {"header", {{"header", "rate 3 (RATE 35) options: HBX throttle, mouse driver 7"}}}},
       ""},
      {"Button127Bytes",
       &kStick,
       "REM " + Repeated("a caption that goes on", 12) + "\nBTN S1 " + Repeated("SPC", 127) + "\n",
       {},
       {{"S1", {{"sends", Repeated("Space,", 126) + "Space"}}}},
       ""},
      {"MacroChain",
       &kStick,
       "MDEF CHAIN\nBTN S1 SALVO\nBTN S2 FIRE\n",
       {{"CHAIN.M7R", "FIRE = CTL f\nSALVO = a FIRE FIRE\n"}},
       {{"S1", {{"sends", "a, Ctrl+F, Ctrl+F"}, {"macro", "SALVO = a FIRE FIRE FIRE = CTL f"}}},
        {"S2", {{"sends", "Ctrl+F"}, {"macro", "FIRE = CTL f"}}}},
       ""},
      {"EveryStickControl",
       &kStick,
       EveryStickControl(),
       {},
       {{"H4M", {{"sends", "Ctrl+Alt+F4"}}},
        {"A24", {{"sends", "press PgUp release PgDn"}}},
        {"T16", {{"sends", "Num 5, wait 300"}}},
        {"RNG", {{"sends", "type 2, 1: a"}}}},
       "",
       true},
      {"EveryThrottleForm",
       &kThrottle,
       "GAME 2 40\nBTN HM F9\nBTN HU /N a\nBTN W1 /U m /M SHF m /D CTL m\nBTN W2 /T g /T SHF g\n"
       "BTN W3 /U /T a /T b /M c /D d\nBTN UP TAB\nBTN DN a b\nRKR SD /A b /R b\nBTN 4 ALT f\n"
       "REM the lever\nTHR 3 2 1 2 3 4 5\nBTN MT e /R SHF e\n",
       {},
       {{"HM", {{"sends", "F9"}}},
        {"HU", {{"sends", "/N a"}}},
        {"W1", {{"sends", "up: m middle: Shift+M down: Ctrl+M"}}},
        {"W2", {{"sends", "toggle 1: g toggle 2: Shift+G"}}},
        {"W3", {{"sends", "up: toggle 1: a; toggle 2: b middle: c down: d"}}},
        {"UP", {{"sends", "Tab"}}},
        {"DN", {{"sends", "a, b"}}},
        {"UB", {{"sends", "press b release b"}, {"name", "UB (SD) /A line 9"}}},
        {"W4", {{"sends", "Alt+F"}}},
        {"THR",
         {{"sends", "3 throttle steps: 1, 2, 3 2 afterburner steps: 4, 5"},
          {"caption", "the lever"}}},
        {"MT", {{"sends", "press e release Shift+E"}}},
        {"header", {{"header", "game type 2 rate 28 (GAME 2 40) 256-byte throttle"}}}},
       "--memory 256"},
      {"EveryThrottleControl",
       &kThrottle,
       "GAME 1 40\nBTN HM a\nBTN HU b\nBTN HR c\nBTN HD d\nBTN HL e\nBTN UP f\nBTN DN g\n"
       "BTN W1 h\nBTN W2 i\nBTN W3 j\nBTN W4 k\nBTN W5 l\nBTN W6 m\nBTN LB n\nBTN MB o\n"
       "BTN UB p\nBTN TG q\nTHR 2 3 1 2 3 4 5 6\nBTN MT r\n",
       {},
       {{"THR", {{"sends", "2 throttle steps, 3 afterburner steps keys 1, 2, 3, 4, 5, 6"}}},
        {"MT", {{"sends", "r"}}},
        {"TG", {{"sends", "q"}}}},
       "",
       true},
  };
}

void PrintTo(const HardCase& c, std::ostream* os) { *os << c.name; }

class HardCard : public testing::TestWithParam<HardCase> {};

TEST_P(HardCard, SaysWhatEachControlSendsInsideItsBox) {
  const HardCase& c = GetParam();
  ScratchDir dir("card_hard");
  const std::string name = std::string("CASE") + c.tool->extension;
  dir.Write(name, c.source);
  for (const auto& [file, text] : c.macroFiles) dir.Write(file, text);
  const Measured m = Measure(MakeCard(*c.tool, dir, name, "case.svg", c.extra), dir);
  const auto faults = LayoutFaults(m);
  EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
  // A misspelt control or part in `want` gives an empty text and so fails; it cannot pass
  // unnoticed.
  for (const auto& [control, parts] : c.want)
    for (const auto& [part, text] : parts)
      EXPECT_TRUE(SaysOrStarts(m.Text(control, part), text))
          << control << " " << part << " says '" << m.Text(control, part) << "', want '" << text
          << "'";
  if (!c.everyControl) return;
  // Only the group boxes are excused. This fails when the card draws a control that the case's
  // source forgets, which keeps the crowded cards complete.
  for (const auto& [id, used] : m.used) EXPECT_TRUE(used || id.rfind("group ", 0) == 0) << id;
}

INSTANTIATE_TEST_SUITE_P(Hard, HardCard, testing::ValuesIn(HardCases()),
                         [](const testing::TestParamInfo<HardCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(HardCard, EmptyProgramDimsEveryControl) {
  ScratchDir dir("card_empty");
  dir.Write("EMPTY.K7R", "EOF\n");
  const Measured m = Measure(MakeCard(kStick, dir, "EMPTY.K7R", "empty.svg"), dir);
  const auto faults = LayoutFaults(m);
  EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
  // The loop would pass without checking anything if the card drew no controls, so they are
  // counted and compared with the 93 the stick has.
  std::size_t controls = 0;
  for (const auto& [id, used] : m.used) {
    if (id == "header" || id.rfind("group ", 0) == 0) continue;
    ++controls;
    EXPECT_FALSE(used) << id;
  }
  // 4 hats of 9 ways, TG1, TG2, S1-S6, MT, 8 analog controls, A1-A24, T1-T16.
  EXPECT_EQ(controls, 36u + 2 + 6 + 1 + 8 + 24 + 16);
}

// The check itself: a card whose label has been moved out of its box must fail it.
TEST(CardCheck, CatchesALabelMovedOutOfItsBox) {
  ScratchDir dir("card_fault");
  for (const auto& entry : std::filesystem::directory_iterator(LOADERS_SOURCE_DIR "/examples"))
    std::filesystem::copy_file(entry.path(), dir.Path(entry.path().filename().string()));
  std::string card = MakeCard(kStick, dir, "JET1.K7R", "jet1.svg");
  // The x must follow the part directly in the card's text for this to match. If the card writer
  // orders its attributes differently, the assertion below stops the test before anything is
  // replaced.
  const std::string mark = "data-part=\"sends\" x=\"";
  const auto at = card.find(mark);
  ASSERT_NE(at, std::string::npos);
  const auto start = at + mark.size(), end = card.find('"', start);
  // Moves the first "sends" label 40 of the card's own units to the right, turning an x of 12 into
  // 52.000000. Its frame stays where it was.
  card.replace(start, end - start, std::to_string(std::stod(card.substr(start, end - start)) + 40));
  const auto faults = LayoutFaults(Measure(card, dir));
  // ASSERT, because front() on an empty vector is undefined. Since page and frames are untouched
  // and ExampleCard holds the unchanged card to have no faults, the first fault must come from the
  // moved label.
  ASSERT_FALSE(faults.empty());
  EXPECT_NE(faults.front().find("leaves its control"), std::string::npos) << faults.front();
}

}  // namespace
