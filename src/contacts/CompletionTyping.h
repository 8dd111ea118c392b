#pragma once

#include <QObject>

class CompletionList;
class QLineEdit;

// Completes a text box from a completion list while the user types: the first
// entry beginning with the typed text replaces it, with the suggested tail
// selected so that typing on replaces it. While a tail is selected, Backspace
// removes the tail and the last typed character, and Delete empties the box.
class CompletionTyping : public QObject
{
    Q_OBJECT

public:
    // The list must outlive the box's typing.
    CompletionTyping(QLineEdit *box, const CompletionList *list);

    // Sets the text as if the user had typed it, so it is completed too.
    void setTextAsTyped(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void complete();
    bool tailSelected() const;

    QLineEdit *m_box;
    const CompletionList *m_list;
};
