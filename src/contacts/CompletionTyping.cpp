/*
 * Connects one line edit to a completion list. The constructor filters the box's key presses and
 * runs complete() after each user edit; complete() replaces the text with the first matching entry
 * and selects the suggested tail. While such a tail is selected, the filter turns Backspace and
 * Delete into new typed text, which is completed again.
 */
#include "contacts/CompletionTyping.h"

#include "contacts/CompletionList.h"

#include <QKeyEvent>
#include <QLineEdit>

// The object becomes the box's QObject child, so it is deleted together with the box.
CompletionTyping::CompletionTyping(QLineEdit *box, const CompletionList *list)
    : QObject(box), m_box(box), m_list(list)
{
    m_box->installEventFilter(this);
    connect(m_box, &QLineEdit::textEdited, this, &CompletionTyping::complete);
}

void CompletionTyping::setTextAsTyped(const QString &text)
{
    m_box->setText(text);
    complete();
}

void CompletionTyping::complete()
{
    // textEdited fires only for user edits, not for setText, so setting the entry here does not
    // run completion again.
    const int found = m_list->findPrefix(m_box->text());
    if (found < 0)
        return;
    const int caret = m_box->cursorPosition();
    const QString entry = m_list->entries().at(found);
    if (entry == m_box->text())
        return;
    // Example: the caret is at 3 after typing "Bos" and the entry is "Boston". The selection
    // starts at 6 with length -3, so it covers "ton" and the caret stays at 3.
    m_box->setText(entry);
    // Selected backwards so the caret stays where the typing goes on.
    m_box->setSelection(static_cast<int>(entry.size()), caret - static_cast<int>(entry.size()));
}

bool CompletionTyping::tailSelected() const
{
    // A selection starting above 0 marks a suggested tail; a selection from the start of the text
    // is left for the keys to edit as usual.
    return m_box->hasSelectedText() && m_box->selectionStart() > 0;
}

bool CompletionTyping::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress || !tailSelected())
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier) {
        const int caret = m_box->selectionStart();
        // Example: with "ton" of "Boston" selected from 3, left(2) gives "Bo", which is then
        // completed again.
        setTextAsTyped(m_box->text().left(caret - 1));
        return true;
    }
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
        setTextAsTyped(QString());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
