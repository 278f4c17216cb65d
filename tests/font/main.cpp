// main.cpp - the font test program's entry: the tests, or one failure scenario when a test runs it as a child.
#include <gtest/gtest.h>

#include "font/scenario.h"

int main(int argc, char** argv) {
  if (const char* scenario = fonttest::ScenarioAsked()) return fonttest::RunScenario(scenario);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
