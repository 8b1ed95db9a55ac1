#pragma once
// Keys sent where the focus is, as a user types them: a test that types after a click
// finds out where the click left the focus.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

inline void typeAtFocus(const QString& text)
{
    for (const QChar ch : text) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "no focus for " << ch.toLatin1();
        QTest::keyClick(w, ch.toLatin1());
    }
}

inline void pressAtFocus(Qt::Key key)
{
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key);
}
