/*
 * Tests the step runner and Error. RunSteps runs steps in order and, when one raises, asks a
 * handler whose answer chooses retry, next or leave; PassOver runs each step regardless and counts
 * failures. Flaky supplies a middle step that fails a set number of times, and the tests check the
 * recorded run order, the completion flag and that Err() holds the last error.
 */
#include "platform/runtime/err.h"

#include <gtest/gtest.h>

using namespace rt;

namespace {

// A procedure of three steps whose middle one fails a given number of times.
struct Flaky {
  // Tested then decremented on each run of step 2, which raises while the tested value is
  // positive.
  int failuresLeft;
  std::vector<int> ran;
  // The steps capture this, so the Flaky must outlive the returned list.
  std::vector<Step> steps() {
    return {[this] { ran.push_back(1); },
            [this] {
              ran.push_back(2);
              if (failuresLeft-- > 0) Raise(kErrOverflow);
            },
            [this] { ran.push_back(3); }};
  }
};

}  // namespace

TEST(StepRunner, AnswersDecideRetryNextOrLeave) {
  struct Case {
    std::vector<int> answers;
    int failures;
    bool completed;
    std::vector<int> ran;
  } cases[] = {
      {{kRetry}, 1, true, {1, 2, 2, 3}},  // retry re-runs only the failing step
      {{kNext}, 1, true, {1, 2, 3}},      // next passes over it
      {{kLeave}, 1, false, {1, 2}},       // anything else leaves
      {{99}, 1, false, {1, 2}},          {{kRetry, kRetry, kNext}, 5, true, {1, 2, 2, 2, 3}},
  };
  for (const auto& c : cases) {
    Flaky f{c.failures, {}};
    size_t asked = 0;
    // Answers are used in order; at() throws if the runner asks more times than the case supplies,
    // as with five failures answered retry, retry, next.
    bool done = RunSteps(f.steps(), [&](const Error& e) {
      EXPECT_EQ(e.Number(), kErrOverflow);
      return c.answers.at(asked++);
    });
    EXPECT_EQ(done, c.completed);
    EXPECT_EQ(f.ran, c.ran);
    // Err() still holds the last raised error even after a retry or next lets the run complete.
    EXPECT_EQ(Err().Number, kErrOverflow);
  }
}

TEST(StepRunner, ProgramEndIsNeverCaught) {
  // The throwing terminator makes End surface as ProgramEnded for the test to catch; it is reset
  // at the end so later tests see no terminator.
  ThrowingTerminator t;
  SetTerminator(&t);
  bool asked = false;
  EXPECT_THROW(RunSteps({[] { End(2); }},
                        [&](const Error&) {
                          asked = true;
                          return kNext;
                        }),
               ProgramEnded);
  EXPECT_THROW(PassOver({[] { End(2); }}), ProgramEnded);
  // The handler is never consulted for a program end.
  EXPECT_FALSE(asked);
  SetTerminator(nullptr);
}

TEST(StepRunner, PassOverRunsEveryStep) {
  int ran = 0;
  int failed = PassOver({[&] {
                           ++ran;
                           Raise(5);
                         },
                         [&] { ++ran; },
                         [&] {
                           ++ran;
                           Raise(9, "x");
                         }});
  EXPECT_EQ(ran, 3);
  // PassOver returns the number of failing steps, here 2 of 3, and Err() keeps the second error.
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(Err().Number, 9);
  EXPECT_EQ(Err().Description, "x");
}

TEST(ErrorObject, StandardTextsAndSource) {
  // The empty second argument lets Description fall back to the standard text for the number.
  Error e(kErrSubscript, {}, "modulo");
  EXPECT_EQ(e.Description(), "Subscript out of range");
  EXPECT_EQ(e.Source(), "modulo");
  EXPECT_EQ(Error(3021).Number(), 3021);
}
