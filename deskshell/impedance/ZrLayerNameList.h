#pragma once

#include <QStringList>

// The copper layer names of the calculator's stack-up, in stack order: the
// reference-layer candidates of the impedance rows.
class ZrLayerNameList {
public:
    const QStringList& GetLayerNames() const { return m_names; }
    void SetLayerNames(const QStringList& names) { m_names = names; }

private:
    QStringList m_names;
};
