// check_selftest.cpp - the check harness itself: a known difference that does not show, or one that shows where none is marked, counts as a failure.
#include <windows.h>

#include <stdio.h>

#include "check.h"

namespace {

// Runs the harness's own checks with outcomes known beforehand and compares what the harness did
// with what each table row promises. A row's lambda makes one check; ConformanceMain copies the
// shared counters before the call and takes the difference after it, so one row's failures do not
// leak into the next. Many rows fail by design, so the exit code comes from the number of wrong
// rows and not from Summary(). The expected values hold where Running() gives OURS: on Wine, for
// example, a row marked WINE would come out the other way round.
struct Row {
  const char* name;
  bool (*run)();
  bool expectedResult;  // what the check returns
  int failures;         // failures it adds
  int differences;      // known differences it adds
};

const Row ROWS[] = {
    {"holds", [] { return CHECK(1 + 1 == 2); }, true, 0, 0},
    {"does not hold", [] { return CHECK(1 + 1 == 3); }, false, 1, 0},
    {"equal", [] { return CHECK_EQ(2 + 2, 4); }, true, 0, 0},
    {"not equal", [] { return CHECK_EQ(2 + 2, 5); }, false, 1, 0},
    {"marked here, fails as marked", [] { return CHECK_DIVERGES(OURS, false, "as marked"); }, true, 0, 1},
    {"marked here, holds after all", [] { return CHECK_DIVERGES(OURS, true, "no longer differs"); }, false, 1, 0},
    {"marked elsewhere, holds here", [] { return CHECK_DIVERGES(WINE, true, "Wine only"); }, true, 0, 0},
    {"marked elsewhere, fails here", [] { return CHECK_DIVERGES(WINE, false, "Wine only"); }, false, 1, 0},
    {"marked for both, fails here", [] { return CHECK_DIVERGES(OURS | WINE, false, "both"); }, true, 0, 1},
    {"values marked here, differ", [] { return CHECK_EQ_DIVERGES(OURS, 1, 2, "as marked"); }, true, 0, 1},
    {"values marked here, equal", [] { return CHECK_EQ_DIVERGES(OURS, 2, 2, "no longer differs"); }, false, 1, 0},
    {"values marked by a table's 0", [] { return CHECK_EQ_DIVERGES(0u, 2, 2, ""); }, true, 0, 0},
    {"only here, holds", [] { return CHECK_ON(OURS, true); }, true, 0, 0},
    {"only here, fails", [] { return CHECK_ON(OURS, false); }, false, 1, 0},
    {"only elsewhere, would fail", [] { return CHECK_ON(WINE, false); }, true, 0, 0},
};

}  // namespace

// Runs on our layer only: the harness is the same on every side.
int ConformanceMain() {
  printf("check_selftest: the FAIL lines below are made on purpose; the last line says whether the harness counted them right\n");
  int wrong = 0;
  for (const Row& row : ROWS) {
    // A copy, not a reference: the check raises the same static counters, so a reference would
    // show no difference afterwards.
    conformance::Counts before = conformance::State();
    bool result = row.run();
    const conformance::Counts& after = conformance::State();
    // For "does not hold" this gives 1 failure and 0 differences, which is what its row asks for.
    int failures = after.failed - before.failed, differences = after.diverged - before.diverged;
    if (result != row.expectedResult || failures != row.failures || differences != row.differences) {
      printf("harness wrong for \"%s\": returned %d, %d failures, %d known differences\n", row.name, result, failures,
             differences);
      ++wrong;
    }
  }
  printf("check_selftest: %d of %d rows as expected\n", static_cast<int>(sizeof(ROWS) / sizeof(ROWS[0])) - wrong,
         static_cast<int>(sizeof(ROWS) / sizeof(ROWS[0])));
  // State().failed is above zero here even when the harness works, so it cannot decide the result.
  return wrong ? 1 : 0;
}
