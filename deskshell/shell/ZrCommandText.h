#pragma once

#include <QString>

// The coordinate pair typed into the document window's command box.
//
// A text is a pair when splitting it at "," (keeping empty parts) gives
// exactly two parts, or else splitting it at " " does. x and y are the first
// two parts of the comma split, or of the blank split when the text has no
// comma. Each part is a number
// read in the C locale whatever the desktop locale, spaces around it
// ignored; an empty or blank part reads as 0. A non-empty part that is not a
// number makes the pair invalid: the command box then clicks nowhere.
struct ZrCommandPair {
    bool isPair = false;
    // True when both parts are numbers (or empty).
    bool valid = false;
    double x = 0.0;
    double y = 0.0;
    // The first part that is not a number, as typed.
    QString badPart;
};

ZrCommandPair ParseCommandPair(const QString& text);

// Reads one part of a pair: true with the value for a number or an empty or
// blank part (0), false for anything else (also infinities and NaN).
bool ReadCommandNumber(const QString& part, double& value);
