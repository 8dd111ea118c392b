#pragma once

#include <QString>
#include <QWidget>

#include <cstdlib>

// The control of a window by its objectName. A missing control stops the test
// program with its name: every later step would fail on it anyway.
template <typename T> T *Control(QWidget &window, const QString &name)
{
    T *control = window.findChild<T *>(name);
    if (!control)
        qFatal("no control %s", qPrintable(name));
    return control;
}
