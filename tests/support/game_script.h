// game_script.h - a script of stages played from inside the real game's own message loop.
//
// A thread timer started before WinMain runs the script: every step it
// captures the frame the game presented last and runs the current stage,
// which looks at the game's state and that frame and either waits, passes
// (the next stage begins) or fails. Every stage has a bound on its steps, so
// a game that never does what the script waits for ends with the reason
// instead of hanging; the test then asserts on what the script recorded.
// Keys reach the game as SDL events, as from the keyboard SDL sees.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/frame_reader.h"

namespace gamescript {

// Milliseconds between two steps of a script.
constexpr UINT STEP_MS = 20;
// Steps one stage may wait: a few seconds of script, more than any stage
// needs, the first target tick (800 ms) included.
constexpr int STAGE_STEP_LIMIT = 300;

// have == want, or a failure that says what is which.
inline testing::AssertionResult Is(const char* what, long have, long want) {
  if (have == want) return testing::AssertionSuccess();
  return testing::AssertionFailure() << what << " is " << have << ", not " << want;
}

// A key pressed and let go on the keyboard SDL sees.
inline void PressKey(SDL_Scancode code) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
  }
}

// The outcome of one step of a stage.
struct Outcome {
  enum Kind { WAIT, DONE, FAIL } kind;
  std::string why;
};
inline Outcome Done() { return {Outcome::DONE, ""}; }
inline Outcome Fail(std::string why) { return {Outcome::FAIL, std::move(why)}; }

using Check = std::function<testing::AssertionResult()>;
// DONE when every check holds; else WAIT with the first that does not.
inline Outcome Until(std::initializer_list<Check> checks) {
  for (const Check& c : checks) {
    testing::AssertionResult r = c();
    if (!r) return {Outcome::WAIT, r.message()};
  }
  return Done();
}

struct Stage {
  std::string name;
  std::function<void()> enter;    // once, at the stage's first step
  std::function<Outcome()> step;  // every step, the first one included
};

// The last stage of a script: Esc, then nothing more is done, as the loop ends.
inline Stage EscEndsTheGame() {
  return {"Esc ends the game", [] { PressKey(SDL_SCANCODE_ESCAPE); },
          [] { return Outcome{Outcome::WAIT, "the game goes on after Esc"}; }};
}

class Script {
 public:
  void Add(Stage s) { stages_.push_back(std::move(s)); }

  // One step, run by the thread timer from the game's own message loop.
  void Step() {
    if (over_) return;
    screen_.Capture();
    if (next_ == stages_.size()) return Stop("script ran past its last stage");
    Stage& s = stages_[next_];
    if (stageSteps_ == 0 && s.enter) s.enter();
    ++stageSteps_;
    Outcome o = s.step();
    if (o.kind == Outcome::DONE) {
      passed_.push_back(s.name + " (" + std::to_string(stageSteps_) + " steps)");
      ++next_;
      stageSteps_ = 0;
    } else if (o.kind == Outcome::FAIL) {
      Stop(s.name + ": " + o.why);
    } else if (stageSteps_ >= STAGE_STEP_LIMIT) {
      Stop(s.name + ": still waiting after " + std::to_string(stageSteps_) + " steps: " + o.why);
    }
  }

  // The frame captured at the start of the current step.
  framereader::ShownFrame& View() { return screen_; }
  const std::string& Failure() const { return failure_; }
  size_t StageCount() const { return stages_.size(); }
  const std::vector<std::string>& Passed() const { return passed_; }

  // Plays the game through WinMain with this script's steps; returns WinMain's exit code.
  int Play() {
    Current() = this;
    UINT_PTR timer = SetTimer(nullptr, 0, STEP_MS, StepCurrent);
    if (!timer) {
      Current() = nullptr;
      failure_ = "no thread timer for the script";
      return -1;
    }
    char commandLine[] = "";
    int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
    KillTimer(nullptr, timer);
    Current() = nullptr;
    return exitCode;
  }

 private:
  static Script*& Current() {
    static Script* current = nullptr;
    return current;
  }
  static void CALLBACK StepCurrent(HWND, UINT, UINT_PTR, DWORD) {
    if (Current()) Current()->Step();
  }

  // Ends the game the way it ends itself, so that WinMain returns.
  void Stop(std::string why) {
    failure_ = std::move(why);
    over_ = true;
    PostQuitMessage(0);
  }

  std::vector<Stage> stages_;
  size_t next_ = 0;
  int stageSteps_ = 0;
  bool over_ = false;
  std::string failure_;
  std::vector<std::string> passed_;
  framereader::ShownFrame screen_;
};

}  // namespace gamescript
