/*
 * Splits the ordered names around the first match: for B in A, B, C that gives A above and C
 * below. out is cleared even when false is returned.
 */
#include "deskshell/impedance/ZrLayerNameList.h"

bool ZrLayerNameList::GetLayersBelow(const QString& layer, QStringList& out) const
{
    out.clear();
    if (m_names.isEmpty()) return false;
    const int at = m_names.indexOf(layer);
    if (at >= 0) out = QStringList(m_names.mid(at + 1));
    return true;
}

bool ZrLayerNameList::GetLayersAbove(const QString& layer, QStringList& out) const
{
    out.clear();
    if (m_names.isEmpty()) return false;
    const int at = m_names.indexOf(layer);
    out = at >= 0 ? QStringList(m_names.mid(0, at)) : m_names;
    return true;
}
