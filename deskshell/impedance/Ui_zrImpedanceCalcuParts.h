#pragma once

#include <QBoxLayout>
#include <QCoreApplication>
#include <QSpacerItem>
#include <QString>
#include <initializer_list>

// Small steps shared by the two halves of the calculator's form (frame and
// structure pages).
namespace impedance_form {

// A horizontal spacer of 40 by 20, Expanding horizontally, Minimum vertically.
inline QSpacerItem* NewSpacer() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

template <typename T>
T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

inline void SetStretch(QBoxLayout* layout, std::initializer_list<int> factors)
{
    int index = 0;
    for (int factor : factors) layout->setStretch(index++, factor);
}

inline QString Tr(const char* text) { return QCoreApplication::translate("zrImpedanceCalcu", text, nullptr); }

}  // namespace impedance_form
