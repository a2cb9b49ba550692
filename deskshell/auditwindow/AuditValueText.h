#pragma once

#include <QString>

// How the result panel writes an item's value; the headless run's summary
// writes it the same way. Qt Core only.

// A length of `mm` millimetres: two decimals and "mm", or in mil and "mil".
QString auditLengthText(double mm, bool inMm);

// The value of a result that is not a length: the prefix alone without a
// value (-1), else prefix and value (mm, or mil) in six significant digits
// with " mm" or " mil".
QString auditValueText(const QString& prefix, float value, bool mil);
