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

// Calls add(start, end) for each word of text[from, to): a blank ends a word, a word starts at
// `from` and after every blank but a last one. Blanks are found 16 characters at a time.
template <typename Add>
__attribute__((always_inline)) inline void ForEachWord(const char* text, long from, long to,
                                                       Add& add) {
  long start = from;
  for (long i = from; i < to; i += 16) {
    unsigned blanks = BlanksAt(text + i);
    if (to - i < 16) blanks &= (1u << (to - i)) - 1;
    for (; blanks != 0; blanks &= blanks - 1) {
      const long blank = i + std::countr_zero(blanks);
      add(start, blank);
      start = blank + 1;
    }
  }
  if (start < to) add(start, to);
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
  line_ = prepared_.get();
  lineEnd_ = 0;
  // Another compilation may hold other texts where these were.
  for (TextWords& t : texts_) t.text = nullptr;
  retired_.clear();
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
  viewPos_ = TokenPos{};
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
      // The last line is still asked where its words stood once the reader is gone, with the
      // macros that led to them: a statement that ends with the file reports on them then.
      lastRawLine_.assign(rawLine_);
      rawLine_ = lastRawLine_;
      if (file_) file_->Close();
      file_.reset();
    } else {
      retired_.clear();
      if (memos_.size() > kMemosMax) [[unlikely]] {
        memos_.resize(1);
        for (TextWords& t : texts_)
          if (t.store) GiveMemos(t);
      }
      ++lineCount_;
      rawLine_ = raw;
      sourceStart_ = 0;
      segments_.clear();
      expansions_.clear();
      nextWord_ = kFront;
      // Most lines need no preparing: their words are found as the line is looked at.
      const bool asRead =
          rules_.brackets == Brackets::Mark ? IndexRawLine<true>(raw) : IndexRawLine<false>(raw);
      if (!asRead) {
        line_ = prepared_.get();
        lineEnd_ = static_cast<long>(NormaliseLineInto(raw, rules_.brackets, prepared_.get()));
        wordCount_ = kFront + IndexLine(lineEnd_);
      }
    }
  }
  return !atEnd_;
}

const WordReader::Word& WordReader::EndWord(TokenPos& where) {
  where = TokenPos{lineCount_, -1, -1};
  static constexpr char kEof[kReadableAfterWord] = "EOF";
  endWord_.text = kEof;
  endWord_.size = 3;
  endWord_.key = WordKey::OfReadable(std::string_view(kEof, 3));
  endWord_.hash = endWord_.key.Hash();
  endWord_.offset = -1;
  endWord_.expansion = -1;
  endWord_.memo = 0;
  return endWord_;
}

std::size_t WordReader::IndexLine(long to) {
  // IndexWords for a line just read, where nothing is placed in a macro text: each word's
  // offset is where it starts.
  const char* const text = line_;
  Word* w = words_ + kFront;
  auto add = [&](long start, long end) __attribute__((always_inline)) {
    const std::size_t size = static_cast<std::size_t>(end - start);
    const WordKey key = WordKey::OfReadable(std::string_view(text + start, std::min(size, 16ul)));
    w->key.low = key.low;
    w->key.high = key.high;
    w->key.size = key.size;
    w->hash = key.Hash();
    w->text = text + start;
    w->size = static_cast<std::uint32_t>(size);
    w->offset = static_cast<std::int32_t>(start);
    w->expansion = -1;
    w->memo = 0;
    w->pos = start;
    ++w;
  };
  ForEachWord(text, 0, to, add);
  return static_cast<std::size_t>(w - (words_ + kFront));
}

std::size_t WordReader::IndexWords(long from, long to, std::size_t at) {
  const char* const text = line_;
  std::size_t count = 0;
  // Where each word stands: macro texts already passed are left behind as the words go on.
  std::size_t segment = segments_.size();
  auto add = [&](long start, long end) __attribute__((always_inline)) {
    const std::size_t size = static_cast<std::size_t>(end - start);
    const WordKey key = WordKey::OfReadable(std::string_view(text + start, std::min(size, 16ul)));
    long offset;
    int expansion;
    while (segment > 0 && segments_[segment - 1].end <= start) --segment;
    if (segment == 0) {
      offset = start - sourceStart_;
      expansion = -1;
    } else {
      offset = start - segments_[segment - 1].start;
      expansion = segments_[segment - 1].expansion;
    }
    // A field at a time: a record built whole on the stack is copied with wider loads than
    // its stores, which stalls the processor.
    Word& w = words_[at + count++];
    w.key.low = key.low;
    w.key.high = key.high;
    w.key.size = key.size;
    w.hash = key.Hash();
    w.text = text + start;
    w.size = static_cast<std::uint32_t>(size);
    w.offset = static_cast<std::int32_t>(offset);
    w.expansion = static_cast<std::int32_t>(expansion);
    w.memo = 0;
    w.pos = start;
  };
  ForEachWord(text, from, to, add);
  return count;
}

template <bool kMark>
bool WordReader::IndexRawLine(std::string_view raw) {
  // One look at each 16 characters, with the one and the two after each: a tab, a blank after
  // a blank, or an "REM" anywhere (whether it is a comment is for the preparation) needs the
  // whole preparation, and the words found so far are dropped; otherwise the blanks (and
  // brackets, which each become a word "@" and itself) are where the words end. What is read
  // past the line's end can only raise a false alarm, for the last two characters, which a
  // blank at the end raises anyway. The words are read where the file reader holds the line:
  // what a buffer just written holds is slow to read back in whole pieces.
  static_assert(platform::TextFileReader::kLineSlack >= 18);
  static constexpr char kMarks[4][kReadableAfterWord] = {"@(", "@)", "@{", "@}"};
  constexpr long kMax = static_cast<long>(platform::kShortStringMax);
  const char* const text = raw.data();
  const long n = static_cast<long>(raw.size());
  if (n > kMax || (n > 0 && (text[0] == ' ' || text[n - 1] == ' '))) return false;
  Word* w = words_ + kFront;
  long pos = 0;  // where the next word starts in the prepared line
  // `at`: where it starts in the prepared line, which is where it starts in the line itself
  // when no bracket is marked.
  auto add = [&](const char* from, std::size_t size, long at) __attribute__((always_inline)) {
    const WordKey key = WordKey::OfReadable(std::string_view(from, std::min(size, 16ul)));
    w->key.low = key.low;
    w->key.high = key.high;
    w->key.size = key.size;
    w->hash = key.Hash();
    w->text = from;
    w->size = static_cast<std::uint32_t>(size);
    w->offset = static_cast<std::int32_t>(at);
    w->expansion = -1;
    w->memo = 0;
    w->pos = at;
    ++w;
    pos = at + static_cast<long>(size) + 1;
  };
  long start = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), lower = _mm_set1_epi8(0x20);
  const __m128i r = _mm_set1_epi8('r'), e = _mm_set1_epi8('e'), m = _mm_set1_epi8('m');
  for (long i = 0; i < n; i += 16) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i blank = _mm_cmpeq_epi8(v0, space);
    const unsigned valid = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
    const __m128i tabs = _mm_cmpeq_epi8(v0, tab);
    const __m128i rs = _mm_cmpeq_epi8(_mm_or_si128(v0, lower), r);
    auto remAt = [&] {
      const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 1));
      const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 2));
      return _mm_and_si128(rs, _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(v1, lower), e),
                                             _mm_cmpeq_epi8(_mm_or_si128(v2, lower), m)));
    };
    if constexpr (kMark) {
      // The stick's words hold many an R ("/R", "RAW"): everything is looked for at once.
      const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 1));
      const __m128i twoBlanks = _mm_and_si128(blank, _mm_cmpeq_epi8(v1, space));
      const __m128i bad = _mm_or_si128(tabs, _mm_or_si128(twoBlanks, remAt()));
      if ((static_cast<unsigned>(_mm_movemask_epi8(bad)) & valid) != 0) return false;
    } else {
      // Few of the throttle's words hold an R: what follows one is looked at only then.
      if ((static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(tabs, rs))) & valid) != 0 &&
          (static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(tabs, remAt()))) & valid) != 0)
        return false;
      // A blank after a blank, the character after these sixteen included.
      const unsigned blanks = static_cast<unsigned>(_mm_movemask_epi8(blank));
      const unsigned after = blanks >> 1 | static_cast<unsigned>(text[i + 16] == ' ') << 15;
      if ((blanks & after & valid) != 0) return false;
    }
    __m128i ends = blank;
    if constexpr (kMark) {
      const __m128i round = _mm_or_si128(_mm_cmpeq_epi8(v0, _mm_set1_epi8('(')),
                                         _mm_cmpeq_epi8(v0, _mm_set1_epi8(')')));
      const __m128i curly = _mm_or_si128(_mm_cmpeq_epi8(v0, _mm_set1_epi8('{')),
                                         _mm_cmpeq_epi8(v0, _mm_set1_epi8('}')));
      ends = _mm_or_si128(ends, _mm_or_si128(round, curly));
    }
    for (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(ends)) & valid; bits != 0;
         bits &= bits - 1) {
      const long at = i + static_cast<long>(static_cast<unsigned>(std::countr_zero(bits)));
      if constexpr (kMark) {
        // Between a bracket and a blank beside it there is no word.
        if (at > start) add(text + start, static_cast<std::size_t>(at - start), pos);
        const char c = text[at];
        if (c != ' ') add(kMarks[c == '(' ? 0 : c == ')' ? 1 : c == '{' ? 2 : 3], 2, pos);
      } else {
        add(text + start, static_cast<std::size_t>(at - start), start);
      }
      start = at + 1;
    }
  }
#else
  // Without sixteen characters at a time, every line but an empty one is prepared.
  if (n > 0) return false;
#endif
  if (start < n) add(text + start, static_cast<std::size_t>(n - start), kMark ? pos : start);
  const std::size_t count = static_cast<std::size_t>(w - (words_ + kFront));
  // Cut at 255 like the prepared line: the words past it are gone, one across it cut short.
  const long size = count > 0 ? pos - 1 : 0;
  lineEnd_ = std::min(size, kMax);
  wordCount_ = kFront + count;
  if (kMark && size > kMax) {
    while (wordCount_ > nextWord_ && words_[wordCount_ - 1].pos >= kMax) --wordCount_;
    if (wordCount_ > nextWord_) {
      Word& last = words_[wordCount_ - 1];
      if (last.pos + static_cast<long>(last.size) > kMax) CutLastWord(last, kMax);
    }
  }
  return true;
}

void WordReader::CutLastWord(Word& w, long end) {
  // No longer the text's word.
  w.memo = 0;
  w.size = static_cast<std::uint32_t>(end - w.pos);
  w.key = WordKey::OfReadable(std::string_view(w.text, std::min(w.size, 16u)));
  w.hash = w.key.Hash();
}

void WordReader::MakeRoomBeforeNextWord() {
  const std::size_t live = wordCount_ - nextWord_;
  std::memmove(static_cast<void*>(words_ + kFront), words_ + nextWord_, live * sizeof(Word));
  nextWord_ = kFront;
  wordCount_ = kFront + live;
}

void WordReader::AddSegment(long start, long end, int expansion) {
  segments_.push_back(Segment{start, end, expansion});
}

void WordReader::SplitText(const std::string& text, TextWords& into) {
  // Once per text: a byte at a time, the text being read where it is kept. Each of the text's
  // blanks and the one after it ends a word.
  const std::size_t size = text.size();
  const std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ')) + 1;
  const std::size_t wordBytes = count * sizeof(Word);
  into.store.reset(new char[wordBytes + size + 1 + kReadableAfterWord]);
  into.words = reinterpret_cast<Word*>(into.store.get());
  char* const chars = into.store.get() + wordBytes;
  std::memcpy(chars, text.data(), size);
  chars[size] = ' ';
  std::memset(chars + size + 1, 0, kReadableAfterWord);
  into.size = size;
  into.count = count;
  into.chars = chars;
  std::size_t start = 0;
  Word* w = into.words;
  for (std::size_t i = 0; i <= size; ++i) {
    if (chars[i] != ' ') continue;
    w->text = chars + start;
    w->size = static_cast<std::uint32_t>(i - start);
    w->key = WordKey::OfReadable(std::string_view(w->text, std::min(w->size, 16u)));
    w->hash = w->key.Hash();
    w->offset = static_cast<std::int32_t>(start);
    w->expansion = 0;
    w->memo = 0;
    w->pos = static_cast<long>(start);
    ++w;
    start = i + 1;
  }
  // Only the last word can start at the blank after the text.
  into.trailingEmpty = into.words[count - 1].offset >= static_cast<std::int32_t>(size);
  into.plain = !into.trailingEmpty && size + 1 < kLineMax;
}

void WordReader::GiveMemos(TextWords& t) {
  const std::size_t first = memos_.size();
  memos_.resize(first + t.count);
  for (std::size_t i = 0; i < t.count; ++i) t.words[i].memo = static_cast<std::uint32_t>(first + i);
}

void WordReader::ExpandMacro(const std::string& text, const MacroOrigin* origin) {
  TextWords once;
  SplitText(text, once);
  Expand(once, origin, viewPos_);
  retired_.push_back(std::move(once.store));
}

void WordReader::ExpandNewText(const std::string& text, const MacroOrigin* origin,
                               std::uint64_t generation, std::size_t slot, const TokenPos& use) {
  if (slot >= texts_.size()) texts_.resize(slot + 1);
  TextWords& t = texts_[slot];
  if (t.text != &text || t.generation != generation) {
    // The words of the line may still point into the text this one replaces.
    if (t.store) retired_.push_back(std::move(t.store));
    SplitText(text, t);
    GiveMemos(t);
    t.text = &text;
    t.generation = generation;
  }
  Expand(t, origin, use);
}

void WordReader::ExpandAny(const TextWords& text, const MacroOrigin* origin, long restPos,
                           const TokenPos& at) {
  constexpr long kMax = static_cast<long>(platform::kShortStringMax);
  const long size = static_cast<long>(text.size);
  expansions_.push_back(Expansion::Of(origin, at));
  const int expansion = static_cast<int>(expansions_.size()) - 1;
  if (size >= kMax - 1) {
    // The text fills the line by itself: nothing of the rest is left. The places still count
    // the old rest as standing after the text.
    // Every older text now stands past the line's end: none of them holds a word.
    segments_.clear();
    sourceStart_ += size + 1 - restPos;
    long n = std::min(size, kMax);
    std::memcpy(filled_.get(), text.chars, static_cast<std::size_t>(n));
    if (n < kMax) filled_[n++] = ' ';
    line_ = filled_.get();
    lineEnd_ = n;
    AddSegment(0, size, expansion);
    nextWord_ = kFront;
    wordCount_ = kFront + IndexWords(0, n, kFront);
    return;
  }
  const long begin = restPos - size - 1;
  const long end = begin + std::min(kMax, size + 1 + (lineEnd_ - restPos));
  if (end < lineEnd_) {
    // Cut at 255: the words past it are gone, one across it is cut short.
    while (wordCount_ > nextWord_ && words_[wordCount_ - 1].pos >= end) --wordCount_;
    if (wordCount_ > nextWord_) {
      Word& last = words_[wordCount_ - 1];
      if (last.pos + static_cast<long>(last.size) > end) CutLastWord(last, end);
    }
    // Macro texts read through hold no word to come, and those cut away past 255 none either:
    // dropped, so a macro whose text names itself keeps a line's worth of places here, not one
    // per use, wherever in its text it names itself.
    segments_.EraseFrom(std::remove_if(
        segments_.begin(), segments_.end(),
        [restPos, end](const Segment& s) { return s.end <= restPos || s.start >= end; }));
  } else {
    // Nothing is cut away, and every text still here starts before the line's end: only those
    // read through go. Each text is put before the rest, so it ends before every older one
    // still here does (the ends fall along segments_): those read through are the last ones.
    while (!segments_.empty() && segments_.back().end <= restPos) segments_.pop_back();
  }
  lineEnd_ = end;
  AddSegment(begin, begin + size, expansion);
  const std::size_t count = text.count;
  if (nextWord_ < count) MakeRoomBeforeNextWord();
  nextWord_ -= count;
  Word* const to = words_ + nextWord_;
  CopyTextWords(text, to, begin, expansion);
  // An empty word where the blank after the text stands belongs to what follows it.
  if (text.trailingEmpty) {
    Word& w = to[count - 1];
    std::size_t segment = segments_.size();
    while (segment > 0 && segments_[segment - 1].end <= w.pos) --segment;
    if (segment == 0) {
      w.offset = static_cast<std::int32_t>(w.pos - sourceStart_);
      w.expansion = -1;
    } else {
      w.offset = static_cast<std::int32_t>(w.pos - segments_[segment - 1].start);
      w.expansion = segments_[segment - 1].expansion;
    }
  }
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
