#pragma once
// Test support: saves a grab of a widget under build/screens/, named after the test.

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace TestSupport {

inline void SaveGrab(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(OSTREL_SCREENS_DIR));
    const QString path = QStringLiteral(OSTREL_SCREENS_DIR "/") + name + QStringLiteral(".png");
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

} // namespace TestSupport
