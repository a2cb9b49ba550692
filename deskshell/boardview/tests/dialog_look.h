#pragma once

// A dialog as the user sees it: shown, every caption fitting its control,
// and its picture saved for a look.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include "deskshell/testsupport/HangDeadline.h"

namespace dialoglook {

// Shows the dialog, checks that no label or button cuts its text and saves
// its picture as <folder>/<name>.png.
inline void Look(QWidget* dialog, const QString& folder, const QString& name) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, eventwaits::kHangMs));
    QCoreApplication::processEvents();
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->isVisibleTo(dialog))
            EXPECT_GE(l->width(), l->minimumSizeHint().width())
                << name.toStdString() << ": " << l->text().toStdString();
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(dialog))
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()))
                << name.toStdString() << ": " << b->text().toStdString();
    QDir().mkpath(folder);
    EXPECT_TRUE(dialog->grab().save(folder + "/" + name + ".png"));
}

}  // namespace dialoglook
