#include "lang/word_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dos_names.h"
#include "platform/run_error.h"
#include "platform/short_string.h"

namespace lang {
namespace {

// The blanks among the 16 characters at `p`, one bit each.
unsigned BlanksAt(const char* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
#else
  unsigned bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<unsigned>(p[i] == ' ') << i;
  return bits;
#endif
}

[[noreturn]] void ThrowNotFound(const std::string& dosName, const std::string& base,
                                bool tellMissingDirectory) {
  if (tellMissingDirectory) {
    const auto sep = dosName.find_last_of("\\/");
    if (sep != std::string::npos && sep > 0 &&
        !platform::FindDosPath(dosName.substr(0, sep), base)) {
      throw platform::RunError(platform::kPathNotFound, "open " + dosName, dosName);
    }
  }
  throw platform::RunError(platform::kFileNotFound, "open " + dosName, dosName);
}

}  // namespace

void WordReader::Start(const std::string& sourceName) {
  sourceName_ = sourceName;
  file_.reset();
  opened_ = false;
  atEnd_ = false;
  restSize_ = 0;
  wordCount_ = 0;
  nextWord_ = 0;
  word_.clear();
  lineCount_ = 0;
  sourcePath_ = sourceName;
  rawLine_ = {};
  lastRawLine_.clear();
  sourceStart_ = 0;
  segments_.clear();
  expansions_.clear();
  wordPos_ = TokenPos{};
  cachedFile_ = nullptr;
  cachedText_.reset();
}

void WordReader::Open() {
  opened_ = true;
  const auto path = platform::FindDosPath(sourceName_, baseDir_);
  if (!path) ThrowNotFound(sourceName_, baseDir_, rules_.tellMissingDirectory);
  sourcePath_ = *path;
  file_ = std::make_unique<platform::TextFileReader>(*path);
}

const std::string& WordReader::NextWord() {
  const std::string_view word = NextWordView();
  if (word.data() != word_.data()) word_.assign(word);
  return word_;
}

bool WordReader::NextLine() {
  if (!opened_) Open();
  while (nextWord_ >= wordCount_ && !atEnd_) {
    std::string_view raw;
    // No file after a failed open: whoever goes on reading past that error gets the end.
    if (!file_ || !file_->ReadLineView(raw)) {
      atEnd_ = true;
      word_ = "EOF";
      // The last line is still asked where its words stood once the reader is gone.
      lastRawLine_.assign(rawLine_);
      rawLine_ = lastRawLine_;
      if (file_) file_->Close();
      file_.reset();
      segments_.clear();
      expansions_.clear();
    } else {
      const std::string_view prepared = PrepareLineView(raw, rules_.brackets, buffers_.get());
      rest_ = prepared.data();
      restSize_ = prepared.size();
      ++lineCount_;
      rawLine_ = raw;
      sourceStart_ = 0;
      segments_.clear();
      expansions_.clear();
      IndexWords();
    }
  }
  return !atEnd_;
}

const WordReader::Word& WordReader::EndWord() {
  wordPos_ = TokenPos{lineCount_, -1, -1};
  static constexpr char kEof[kReadableAfterWord] = "EOF";
  endWord_.text = kEof;
  endWord_.size = 3;
  endWord_.key = WordKey::OfReadable(std::string_view(kEof, 3));
  endWord_.hash = endWord_.key.Hash();
  endWord_.offset = -1;
  endWord_.expansion = -1;
  return endWord_;
}

void WordReader::IndexWords() {
  const char* const text = rest_;
  const std::size_t n = restSize_;
  std::size_t count = 0;
  // Where each word stands: macro texts already passed are left behind as the words go on.
  std::size_t segment = segments_.size();
  auto add = [&](std::size_t start, std::size_t end) {
    Word& w = words_[count++];
    w.text = text + start;
    w.size = static_cast<std::uint32_t>(end - start);
    w.key = WordKey::OfReadable(std::string_view(w.text, std::min(w.size, 16u)));
    w.hash = w.key.Hash();
    const long at = static_cast<long>(start);
    while (segment > 0 && segments_[segment - 1].end <= at) --segment;
    if (segment == 0) {
      w.offset = static_cast<std::int32_t>(at - sourceStart_);
      w.expansion = -1;
    } else {
      w.offset = static_cast<std::int32_t>(at - segments_[segment - 1].start);
      w.expansion = segments_[segment - 1].expansion;
    }
  };
  std::size_t start = 0;
  if (n > 0) {
    for (std::size_t i = 0; i < n; i += 16) {
      unsigned blanks = BlanksAt(text + i);
      if (n - i < 16) blanks &= (1u << (n - i)) - 1;
      for (; blanks != 0; blanks &= blanks - 1) {
        const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(blanks));
        add(start, at);
        start = at + 1;
      }
    }
    if (start < n) add(start, n);
  }
  wordCount_ = count;
  nextWord_ = 0;
}

void WordReader::ExpandMacro(const std::string& text, const MacroOrigin* origin) {
  // Built in the buffer the line is not in, which then becomes the line: no allocation per
  // macro use.
  constexpr std::size_t kMax = platform::kShortStringMax;
  char* const joined = rest_ == buffers_.get() ? buffers_.get() + kBuffer : buffers_.get();
  // Where the rest of the line starts: at the next word, or at the end.
  const std::size_t restPos =
      nextWord_ < wordCount_ ? static_cast<std::size_t>(words_[nextWord_].text - rest_) : restSize_;
  std::size_t n = std::min(text.size(), kMax);
  std::memcpy(joined, text.data(), n);
  if (n < kMax) joined[n++] = ' ';
  if (n < kMax && restPos < restSize_) {
    const std::size_t more = std::min(restSize_ - restPos, kMax - n);
    std::memcpy(joined + n, rest_ + restPos, more);
    n += more;
  }
  rest_ = joined;
  restSize_ = n;
  // Macro texts read through hold no word to come: dropped, so a macro whose text names itself
  // at its end keeps one place here, not one per use.
  std::erase_if(segments_,
                [restPos](const Segment& s) { return s.end <= static_cast<long>(restPos); });
  // Everything after the text moved by the same amount.
  const long shift = static_cast<long>(text.size()) + 1 - static_cast<long>(restPos);
  sourceStart_ += shift;
  for (Segment& s : segments_) {
    s.start += shift;
    s.end += shift;
  }
  expansions_.push_back(Expansion{origin, wordPos_});
  segments_.push_back(
      Segment{0, static_cast<long>(text.size()), static_cast<int>(expansions_.size()) - 1});
  IndexWords();
}

int WordReader::OlderColumn(const TokenPos& pos) const {
  const auto line = ReadLineOf(sourcePath_, pos.line);
  return line ? ColumnAt(*line, rules_.brackets, pos.offset) : 0;
}

int WordReader::ColumnOf(const TokenPos& pos) const {
  if (pos.expansion < 0) return ColumnAt(rawLine_, rules_.brackets, pos.offset);
  const MacroOrigin* o = expansions_[static_cast<std::size_t>(pos.expansion)].origin;
  if (!o || !o->file) return 0;
  // A macro naming itself asks for one line many times over.
  if (cachedFile_ != o->file || cachedLine_ != o->line) {
    cachedFile_ = o->file;
    cachedLine_ = o->line;
    cachedText_ = ReadLineOf(*o->file, o->line);
  }
  if (!cachedText_) return 0;
  return ColumnAt(*cachedText_, o->brackets, static_cast<long>(o->textOffset) + pos.offset);
}

Location WordReader::Resolve(const TokenPos& pos) const {
  Location loc;
  loc.at.file = sourcePath_;
  loc.at.line = pos.line;
  if (pos.line == 0) return loc;
  if (pos.line != lineCount_) {
    // An older line is read again; a word from a macro on it keeps its line alone.
    if (pos.expansion < 0) loc.at.column = OlderColumn(pos);
    return loc;
  }
  if (pos.expansion >= static_cast<int>(expansions_.size())) return loc;
  // From the word out to the source word that started the first expansion.
  std::vector<const Expansion*> chain;
  for (int e = pos.expansion; e >= 0; e = expansions_[static_cast<std::size_t>(e)].use.expansion)
    chain.push_back(&expansions_[static_cast<std::size_t>(e)]);
  loc.at.column = ColumnOf(chain.empty() ? pos : chain.back()->use);
  std::vector<Note> notes;
  for (std::size_t i = chain.size(); i-- > 0;) {
    const MacroOrigin* o = chain[i]->origin;
    if (!o) continue;
    const TokenPos& inner = i == 0 ? pos : chain[i - 1]->use;
    notes.push_back(MacroNote(*o, o->file ? ColumnOf(inner) : 0));
  }
  loc.notes = TidyMacroNotes(std::move(notes));
  return loc;
}

Note MacroNote(const MacroOrigin& o, int column) {
  return Note{FilePlace{o.file ? *o.file : std::string(), o.line, o.file ? column : 0},
              "in macro " + (o.name ? *o.name : std::string()) + " defined here"};
}

std::vector<Note> TidyMacroNotes(std::vector<Note> chain) {
  std::vector<Note> notes;
  // A macro that names itself repeats one note: it is said once, with the count.
  long repeats = 0;
  auto endRun = [&] {
    if (repeats > 0) notes.back().text += ", " + std::to_string(repeats + 1) + " times";
    repeats = 0;
  };
  for (Note& note : chain) {
    if (!notes.empty()) {
      const Note& last = notes.back();
      if (last.place.file == note.place.file && last.place.line == note.place.line &&
          last.place.column == note.place.column && last.text == note.text) {
        ++repeats;
        continue;
      }
    }
    endRun();
    notes.push_back(std::move(note));
  }
  endRun();
  // Macros that call each other in turn: the first and last few say where it went.
  constexpr std::size_t kNotesKept = 4;
  if (notes.size() > 2 * kNotesKept + 1) {
    const std::size_t dropped = notes.size() - 2 * kNotesKept;
    Note more{notes[kNotesKept].place,
              "in " + std::to_string(dropped) + " more macro expansions from here"};
    notes.erase(notes.begin() + static_cast<long>(kNotesKept),
                notes.end() - static_cast<long>(kNotesKept));
    notes.insert(notes.begin() + static_cast<long>(kNotesKept), std::move(more));
  }
  return notes;
}

}  // namespace lang
