/*
 * Ties the lexer, statement compiler, tables and image builder into one compilation and forwards
 * the public calls to them. Init resets the working state, CompileThrottleSource reads statements
 * into the tables, and BuildThrottleImage turns those tables into bytes, so the calls belong in
 * that order. The accessors read whatever the last step left behind.
 */
#include "throttle_compiler/throttle_compiler.h"

#include "throttle_compiler/compile_tables.h"
#include "throttle_compiler/key_sequence.h"
#include "throttle_compiler/lexer.h"
#include "throttle_compiler/macro_store.h"
#include "throttle_compiler/run_state.h"
#include "throttle_compiler/statements.h"
#include "throttle_compiler/throttle_image.h"

namespace throttle_compiler {

struct ThrottleCompiler::State {
  State(lang::ErrorReporter& r, lang::KeyPending keys, const std::string& baseDir,
        formats::ThrottleSize& size)
      : reporter(r),
        lexer(r, keys, macros, baseDir),
        keySequences(lexer, tables, r, size),
        statements(lexer, keySequences, tables, run, macros, r, keys, baseDir),
        builder(tables, run, r, size, image) {}

  // Members are constructed in declaration order, whatever the initializer list says. Keep macros
  // before lexer, lexer and tables before keySequences, and image before builder, since each is
  // handed to the later one.
  lang::ErrorReporter& reporter;
  MacroStore macros;
  ThrottleLexer lexer;
  ThrottleTables tables;
  RunState run;
  ThrottleImageBuffer image;
  KeySequenceCompiler keySequences;
  StatementCompiler statements;
  ThrottleImageBuilder builder;
};

ThrottleCompiler::ThrottleCompiler(lang::ErrorReporter& reporter, lang::KeyPending keys,
                                   std::string baseDir)
    : s_(std::make_unique<State>(reporter, keys, baseDir, size)) {}

// Defined here because unique_ptr can destroy State only where the type is complete.
ThrottleCompiler::~ThrottleCompiler() {
  // The reporter outlives the compiler; a file error recorded after unwinding keeps the line.
  s_->reporter.Detach(s_->lexer);
}

void ThrottleCompiler::Init() {
  s_->tables.Init();
  // Assigned in place, like image and size below, because the builder holds references to these
  // objects. Macros are kept.
  s_->run = RunState{};
  s_->image = ThrottleImageBuffer{};
  s_->lexer.SetSource("");
  size = formats::ThrottleSize{};
}

void ThrottleCompiler::ClearMacroStore() { s_->macros.ClearMacroStore(); }

void ThrottleCompiler::UseReferenceLexer(lang::ReferenceLexerFactory<ThrottleToken> make) {
  s_->lexer.UseReference(std::move(make));
}

void ThrottleCompiler::CompileThrottleSource(const std::string& sourceName) {
  s_->lexer.SetSource(sourceName);
  s_->statements.CompileStatements();
  if (!s_->reporter.ErrorFlag()) CompleteMtRow(s_->tables, s_->keySequences, s_->reporter);
}

void ThrottleCompiler::SetStatementObserver(lang::StatementObserver observer) {
  if (!observer) {
    s_->statements.onStatement = nullptr;
    return;
  }
  // Nothing but statements moves the estimate during the loop, so one statement starts where
  // the one before ended.
  s_->statements.onStatement = [this, observer = std::move(observer), before = ByteEstimate()](
                                   long line, bool end) mutable {
    // `before` was first read when the observer was set, so the first record includes any change
    // since then. CompleteMtRow adds its bytes after the loop, outside these records.
    const int after = ByteEstimate();
    observer({line, before, after, end});
    before = after;
  };
}

void ThrottleCompiler::BuildThrottleImage() { s_->builder.BuildThrottleImage(); }

// A view of the live buffer, not a copy: a later Init or build changes the bytes under it. It
// spans all 253 bytes even when ThrottleImageLast is 124.
std::span<const std::uint8_t, 253> ThrottleCompiler::ThrottleImage() const {
  return std::span<const std::uint8_t, 253>(s_->image.ThrottleImage);
}

int ThrottleCompiler::FillIndex() const { return s_->image.FillIndex; }
int ThrottleCompiler::GameType() const { return s_->run.GameType; }
bool ThrottleCompiler::HatUsed() const { return s_->run.HatUsed; }
long ThrottleCompiler::LineCount() const { return s_->lexer.LineCount(); }
const lang::PositionSource& ThrottleCompiler::Positions() const { return s_->lexer; }
int ThrottleCompiler::ByteEstimate() const { return s_->tables.ByteEstimate; }
long ThrottleCompiler::OverflowLine() const { return s_->tables.OverflowLine; }

}  // namespace throttle_compiler
