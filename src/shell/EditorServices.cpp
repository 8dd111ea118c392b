/*
 * Keeps the editor openers per record kind in a function-local hash: Install replaces or removes a
 * kind's entry, and the other calls look it up by kind.
 */
#include "shell/EditorServices.h"

#include <QHash>

namespace {

QHash<QString, EditorOpeners> &InstalledOpeners()
{
    static QHash<QString, EditorOpeners> openers;
    return openers;
}

} // namespace

void InstallEditorOpeners(const QString &kind, EditorOpeners openers)
{
    // Only a pair with both functions empty removes the kind; with one function set, HasEditor
    // stays true and the missing call does nothing or gives a default outcome.
    if (!openers.open && !openers.runModal)
        InstalledOpeners().remove(kind);
    else
        InstalledOpeners().insert(kind, std::move(openers));
}

bool HasEditor(const QString &kind)
{
    return InstalledOpeners().contains(kind);
}

void OpenEditor(const QString &kind, const EditorRequest &request)
{
    const auto found = InstalledOpeners().constFind(kind);
    if (found != InstalledOpeners().constEnd() && found->open)
        found->open(request);
}

EditorOutcome RunEditorModal(const QString &kind, const EditorRequest &request)
{
    const auto found = InstalledOpeners().constFind(kind);
    if (found != InstalledOpeners().constEnd() && found->runModal)
        return found->runModal(request);
    return {};
}
