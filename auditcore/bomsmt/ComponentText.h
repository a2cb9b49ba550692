#pragma once

#include <functional>
#include <string>

#include "auditcore/bomsmt/BomText.h"

// Free-text component descriptions: what a text speaks of (capacitor,
// resistor, inductor) and the value, tolerance and voltage tokens in it.
//
// The patterns are written with their literal UTF-8 characters ("电容",
// "电阻", "电感", the Greek "μ", "ω" and "Ω") and matched over the UTF-8
// bytes of the text, each compiled once per process on first use (the
// compilation of a function-local static is thread-safe). Classifier
// patterns are case-sensitive over the lowered text; the parsers' patterns
// are case-insensitive for the ASCII letters. A parser takes the text by
// value, answers true when it took a token into value, and leaves value
// alone for an empty text; a failure inside the regular expression engine
// reads as "not found".

// Broad classification (designator words such as " c12" count).
ComponentKind GetComponentKind(std::string text);
// Stricter classification (values with units count, loose designators not).
ComponentKind GetComponentKindStrict(std::string text);

bool ParseCapacitance(std::string text, std::string& value);
bool ParseInductance(std::string text, std::string& value);
// acceptUnitless: a number without an ohm unit ("4K7", "SMD 0603") is taken.
bool ParseResistance(std::string text, bool acceptUnitless, std::string& value);
bool ParseTolerance(std::string text, std::string& value);
bool ParseVoltage(std::string text, std::string& value);

// Every "-", "=", "(", ")", "_", "±", ";", "'" and ">" becomes one blank.
void SeparatorsToBlanks(std::string& text);

// Finds a package name in a text (the process-wide package table answers
// this): true with the name as it stands in the text.
using PackageMatcher = std::function<bool(const std::string& text, std::string& name)>;

// Reads a part-number text as a description of a component of the kind:
// a capacitor's capacitance, tolerance and voltage; a resistor's resistance
// (unitless numbers accepted) and tolerance; an inductor's inductance and
// tolerance; nothing for another kind. Then, for every kind, the case size
// is the package that matchPackage finds in the text (empty when it finds
// none or there is no matcher). Nothing at all for an empty text.
void DescribeByText(ComponentKind kind, std::string& caseSize, std::string& value, std::string& voltage,
                    std::string& tolerance, const std::string& text, const PackageMatcher& matchPackage = {});
