/*
 * Reads a whole file in one go; text is emptied first, so a failed open leaves it empty.
 */
#include "deskshell/impedance/Utf8TextFile.h"

#include <QFile>
#include <QTextStream>

bool ReadUtf8TextFile(const QString& path, QString& text)
{
    text.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    text = in.readAll();
    return true;
}
