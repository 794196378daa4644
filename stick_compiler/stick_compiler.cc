/*
 * Wires the parts of one compilation together and runs them in steps. Construction builds and
 * resets the parts, FetchNext reads a source through the statement loop into the block table, and
 * BuildStickImage lays the blocks out as the bytes that Image exposes. The statement compilers,
 * the loop and the image builder share one context with the rate, the flags and the error state.
 * InitCompiler clears what one run would otherwise leave in blocks, flags and estimate for the
 * next.
 */
#include "stick_compiler/stick_compiler.h"

#include "stick_compiler/analog_statement.h"
#include "stick_compiler/block_table.h"
#include "stick_compiler/button_statement.h"
#include "stick_compiler/compile_context.h"
#include "stick_compiler/key_sequence.h"
#include "stick_compiler/keywords.h"
#include "stick_compiler/lexer.h"
#include "stick_compiler/macro_store.h"
#include "stick_compiler/source_reader.h"
#include "stick_compiler/statement_loop.h"
#include "stick_compiler/stick_image.h"

namespace stick_compiler {

// Members are built in the order of their declarations, whatever the initializer list says, and
// later ones take earlier ones: the lexer needs reader, keywords and macros, the image builder
// needs blocks and statements. Moving a declaration can hand out a part that is not built yet.
struct StickCompiler::State {
  State(StickCompiler& owner, lang::ErrorReporter& reporter, lang::KeyPending keySource,
        config::ToolConfig& config, const std::string& baseDir)
      : reporter(reporter),
        ctx{reporter, config, {owner.HbxThrottle, owner.ZrkThrottle, owner.ThrottleDigital}},
        reader(baseDir),
        macros(keywords, reporter, baseDir),
        lexer(reader, keywords, macros, reporter, keySource),
        blocks(ctx, lexer),
        keys(lexer, blocks, ctx),
        buttons(lexer, blocks, keys, ctx),
        analog(lexer, blocks, keys, ctx),
        statements(lexer, blocks, keys, buttons, analog, macros, reader, keySource, ctx),
        image(blocks, blocks.estimate, statements, ctx) {}

  lang::ErrorReporter& reporter;
  CompileContext ctx;
  KeywordIndex keywords;
  SourceReader reader;
  MacroStore macros;
  Lexer lexer;
  BlockBuilder blocks;
  KeySequence keys;
  ButtonStatement buttons;
  AnalogStatement analog;
  StatementLoop statements;
  StickImageBuilder image;
};

StickCompiler::StickCompiler(lang::ErrorReporter& reporter, lang::KeyPending keys,
                             config::ToolConfig& stickConfig, std::string baseDir)
    : s_(std::make_unique<State>(*this, reporter, keys, stickConfig, baseDir)) {
  InitCompiler();
}

// Defined here because unique_ptr needs the complete State to delete it. The body runs before s_
// is destroyed, so the lexer still exists while it is detached.
StickCompiler::~StickCompiler() {
  // The reporter outlives the compiler in the tools; it keeps the last line and position.
  s_->reporter.Detach(s_->lexer);
}

// The macro store is left alone until ClearMacroStore; reader and lexer are restarted by FetchNext
// instead.
void StickCompiler::InitCompiler() {
  State& s = *s_;
  s.blocks.Reset();
  s.image.Reset();
  s.blocks.estimate.Reset();
  s.buttons.Reset();
  s.ctx.Rate = 1;
  s.ctx.ImageFlags = 0;
  s.ctx.ButtonFlags = 0;
  s.ctx.EndOfSource = false;
  s.reporter.EndCompile();
  HbxThrottle = ZrkThrottle = ThrottleDigital = false;
}

void StickCompiler::ClearMacroStore() { s_->macros.ClearMacroStore(); }

void StickCompiler::UseReferenceLexer(lang::ReferenceLexerFactory<Token> make) {
  s_->lexer.UseReference(std::move(make));
}

void StickCompiler::FetchNext(const std::string& sourceName) {
  s_->reader.Start(sourceName);
  s_->lexer.Reset();
  s_->statements.FetchNext();
}

void StickCompiler::SetStatementObserver(lang::StatementObserver observer) {
  if (!observer) {
    s_->statements.onStatement = nullptr;
    return;
  }
  // Nothing but statements moves the estimate during the loop, so one statement starts where
  // the one before ended.
  s_->statements.onStatement = [state = s_.get(), observer = std::move(observer),
                                before = s_->blocks.estimate.ByteEstimate](long line,
                                                                           bool end) mutable {
    // If BTN S1 a comes first, the estimate goes from 122 to 123, and 123 is the next statement's
    // start. The first value is taken when the observer is set, so set it after InitCompiler.
    const int after = state->blocks.estimate.ByteEstimate;
    observer({line, before, after, end});
    before = after;
  };
}

void StickCompiler::BuildStickImage() { s_->image.BuildStickImage(); }

int StickCompiler::ByteEstimate() const { return s_->blocks.estimate.ByteEstimate; }

int StickCompiler::FillIndex() const { return s_->image.FillIndex; }

// A view into the builder's own array: it ends with this object, and InitCompiler or another build
// changes the bytes under it.
std::span<const std::uint8_t> StickCompiler::Image() const {
  return {s_->image.StickImage.data(), static_cast<std::size_t>(s_->image.FillIndex)};
}

long StickCompiler::LineCount() const { return s_->lexer.LineCount(); }

const lang::PositionSource& StickCompiler::Positions() const { return s_->lexer; }

}  // namespace stick_compiler
