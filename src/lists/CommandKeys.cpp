#include "CommandKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

QList<QKeySequence> CommandKeys(const QString &commandName)
{
    // F2 edits, as in file managers and spreadsheets (Ctrl+E moves to the end
    // of a line on X11). Ctrl+R (refresh), Ctrl+Shift+S (save as) and Ctrl+T
    // (new tab) are standard keys on some desktops, so the movements take
    // Ctrl+Shift.
    static const QHash<QString, QList<QKeySequence>> keys = {
        {QStringLiteral("cmdNew"), QKeySequence::keyBindings(QKeySequence::New)},
        {QStringLiteral("cmdEdit"), {QKeySequence(Qt::Key_F2)}},
        {QStringLiteral("cmdDelete"), QKeySequence::keyBindings(QKeySequence::Delete)},
        {QStringLiteral("cmdFind"), QKeySequence::keyBindings(QKeySequence::Find)},
        {QStringLiteral("cmdReceiv"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)}},
        {QStringLiteral("cmdSend"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)}},
        {QStringLiteral("cmdTransfer"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)}},
        {QStringLiteral("cmdPrint"), QKeySequence::keyBindings(QKeySequence::Print)},
    };
    return keys.value(commandName);
}

QString ToolTipWithKey(const QString &toolTip, const QKeySequence &key)
{
    if (key.isEmpty())
        return toolTip;
    return QStringLiteral("%1 (%2)").arg(toolTip.trimmed(), key.toString(QKeySequence::NativeText));
}

void InstallCommandKeys(QWidget &window, const QHash<QString, QAbstractButton *> &buttons)
{
    for (auto entry = buttons.cbegin(); entry != buttons.cend(); ++entry) {
        const QList<QKeySequence> keys = CommandKeys(entry.key());
        if (keys.isEmpty())
            continue;
        QAbstractButton *button = entry.value();
        auto *action = new QAction(&window);
        action->setObjectName(QStringLiteral("key") + entry.key());
        action->setShortcuts(keys);
        // Only inside this window: an editor beside it has keys of its own.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, button, [button, &window] {
            if (button->isVisibleTo(&window) && button->isEnabled())
                button->click();
        });
        window.addAction(action);
        button->setToolTip(ToolTipWithKey(button->toolTip(), keys.first()));
    }
}
