#include "deskshell/shell/ZrCommandText.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <string>

bool ReadCommandNumber(const QString& part, double& value) {
    const std::string text = part.trimmed().toStdString();
    value = 0.0;
    if (text.empty()) return true;
    // from_chars reads the C format only and refuses a leading "+".
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+') ++first;
    double read = 0.0;
    const auto result = std::from_chars(first, last, read);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(read)) return false;
    value = read;
    return true;
}

ZrCommandPair ParseCommandPair(const QString& text) {
    ZrCommandPair pair;
    const QStringList byComma = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    const QStringList byBlank = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (byComma.size() != 2 && byBlank.size() != 2) return pair;
    // The parts come from the comma split unless it left the text whole, so
    // "1,2,3 4" (a pair by its blank) reads x from "1" and y from "2".
    const QStringList& parts = byComma.size() == 1 ? byBlank : byComma;
    pair.isPair = true;
    pair.valid = true;
    double* values[2] = {&pair.x, &pair.y};
    for (int i = 0; i < 2; ++i) {
        if (ReadCommandNumber(parts[i], *values[i])) continue;
        pair.valid = false;
        pair.x = pair.y = 0.0;
        pair.badPart = parts[i];
        break;
    }
    return pair;
}
