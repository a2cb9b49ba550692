#pragma once

// The tolerance the tests of the board checks compare measured lengths and
// positions with, defined once so that the test files of one program can
// compile as one unit.
namespace pellora_test {

constexpr double kEps = 1e-6;

}  // namespace pellora_test
