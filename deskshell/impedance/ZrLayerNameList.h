#pragma once

#include <QString>
#include <QStringList>

// The copper layer names of the calculator's stack-up, in stack order (a
// core gives its two names in order): the test-layer and reference-layer
// candidates of the impedance rows.
class ZrLayerNameList {
public:
    ZrLayerNameList() = default;

    const QStringList& GetLayerNames() const { return m_names; }
    void SetLayerNames(const QStringList& names) { m_names = names; }

    // The names after the first one equal to `layer` (letter case counts),
    // into `out`; empty when `layer` does not occur. False for an empty list.
    bool GetLayersBelow(const QString& layer, QStringList& out) const;
    // The names before the first one equal to `layer`, into `out`; the
    // whole list when `layer` does not occur. False for an empty list.
    bool GetLayersAbove(const QString& layer, QStringList& out) const;

private:
    QStringList m_names;
};
