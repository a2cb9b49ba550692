#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <QVector>

// Key texts of the shortcut table. A file holds a key either with commas
// ("Ctrl,B", "A,G") or with plus signs ("Ctrl+B", "A+G"); the manager keeps
// one normalised form, in which "+" joins modifiers to a key and "," parts
// the keys of a multi-key sequence.
namespace zrshortcut {

// The normalised form of `text`: every "," becomes "+"; when the result
// names no modifier (Ctrl, Shift, Alt or Meta), every "+" becomes "," again.
// So Ctrl,B -> Ctrl+B, Ctrl,+ -> Ctrl++, A+G -> A,G, Alt,X -> Alt+X.
QString NormaliseKeyText(const QString& text);

// The key sequence of a normalised text, parsed in native format.
QKeySequence SequenceOf(const QString& normalised);

// The settings page's form of a key text: every "," becomes "+" (A,G -> A+G).
QString PageForm(const QString& text);

// True when the two key texts, in either form, give the same non-empty
// sequence.
bool SameSequence(const QString& a, const QString& b);

// One clash found among key texts: the entry `later` holds the sequence that
// the entry `earlier` (smaller index) already holds.
struct KeyClash {
    int later = -1;
    int earlier = -1;
};

// The clashes among `texts` (one key text per action, in table order): the
// first entry of a sequence keeps it, every later entry with the same
// non-empty sequence is reported against that first one.
QVector<KeyClash> FindClashes(const QStringList& texts);

}  // namespace zrshortcut
