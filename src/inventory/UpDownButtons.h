#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The up/down buttons beside a number box: each click reads the box (text
// that is not a number counts as 0), adds or subtracts 1 and writes the
// result back as a plain number. There is no lower bound.
class UpDownButtons : public QWidget
{
    Q_OBJECT

public:
    UpDownButtons(QLineEdit *box, QWidget *parent = nullptr);

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

private:
    void step(double delta);

    QLineEdit *m_box;
    QToolButton *m_up;
    QToolButton *m_down;
};
