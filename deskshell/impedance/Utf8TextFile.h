#pragma once

#include <QString>

// Reads the whole file `path` as UTF-8 text into `text`, CR LF read as LF
// and a leading byte-order mark dropped; false when it cannot be opened.
bool ReadUtf8TextFile(const QString& path, QString& text);
