#pragma once

// Numbers the tests of every library compute their expected angles and
// lengths with, defined once so that the test files of one program can
// compile as one unit.
namespace pellora_test {

constexpr double kPi = 3.14159265358979323846;

}  // namespace pellora_test
