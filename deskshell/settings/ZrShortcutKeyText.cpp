/*
 * Brings key texts to one form and compares them as parsed key sequences, not as strings.
 * SameSequence and FindClashes both run NormaliseKeyText first and SequenceOf second, so "A,G" and
 * "A+G" count as equal.
 */
#include "deskshell/settings/ZrShortcutKeyText.h"

#include <QHash>

namespace zrshortcut {

namespace {

// Looks for the names anywhere in the text and with exact case.
bool NamesModifier(const QString& text) {
    static const char* const kModifiers[] = {"Ctrl", "Shift", "Alt", "Meta"};
    for (const char* modifier : kModifiers)
        if (text.contains(QLatin1String(modifier))) return true;
    return false;
}

}  // namespace

QString NormaliseKeyText(const QString& text) {
    QString result = text;
    result.replace(QLatin1Char(','), QLatin1Char('+'));
    if (!NamesModifier(result)) result.replace(QLatin1Char('+'), QLatin1Char(','));
    return result;
}

QKeySequence SequenceOf(const QString& normalised) {
    return QKeySequence(normalised, QKeySequence::NativeText);
}

QString PageForm(const QString& text) {
    QString result = text;
    result.replace(QLatin1Char(','), QLatin1Char('+'));
    return result;
}

bool SameSequence(const QString& a, const QString& b) {
    const QKeySequence first = SequenceOf(NormaliseKeyText(a));
    // The emptiness test keeps two actions without a key from counting as the same.
    return !first.isEmpty() && first == SequenceOf(NormaliseKeyText(b));
}

QVector<KeyClash> FindClashes(const QStringList& texts) {
    QVector<KeyClash> clashes;
    // Portable text of each sequence seen -> index of its first holder.
    QHash<QString, int> firstHolder;
    // The first holder is never replaced: "A,G", "", "A+G", "A,G" gives the clashes 2 against 0
    // and 3 against 0, and none between 3 and 2.
    for (int i = 0; i < texts.size(); ++i) {
        const QKeySequence sequence = SequenceOf(NormaliseKeyText(texts[i]));
        if (sequence.isEmpty()) continue;
        const QString id = sequence.toString(QKeySequence::PortableText);
        const auto found = firstHolder.constFind(id);
        if (found == firstHolder.constEnd())
            firstHolder.insert(id, i);
        else
            clashes.push_back(KeyClash{i, found.value()});
    }
    return clashes;
}

}  // namespace zrshortcut
