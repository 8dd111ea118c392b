#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

// The up/down buttons beside a number box: each click reads the box (text
// that is not a number counts as 0), adds or subtracts 1 and writes the
// result back as a plain number. There is no lower bound. A box with its own
// rule passes it as `stepRule`: the new text from the box's text and +1 or -1.
class UpDownButtons : public QWidget
{
    Q_OBJECT

public:
    using Step = std::function<QString(const QString &text, int delta)>;

    UpDownButtons(QLineEdit *box, QWidget *parent = nullptr, Step stepRule = {});

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

private:
    void step(int delta);

    QLineEdit *m_box;
    Step m_step;
    QToolButton *m_up;
    QToolButton *m_down;
};
