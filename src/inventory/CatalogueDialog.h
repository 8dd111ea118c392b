#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The small dialog in which the user names a catalogue entry and chooses its
// parent. It writes nothing: the caller stores pbName and pbParent when pbOk
// is true. Every showing starts afresh from the inputs.
class CatalogueDialog : public QDialog
{
    Q_OBJECT

public:
    qint32 tekKey = 0;   // in: the entry to edit; 0 or less = a new entry
    bool pbOk = false;   // out: true after OK
    QString pbName;      // out: the typed name, trimmed
    qint32 pbParent = 0; // out: the chosen parent, 0 when none

    void reject() override;

protected:
    CatalogueDialog(const QString &objectName, const QString &designCaption, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    // Fills the dialog from the inputs.
    virtual void load() = 0;
    // The parent list and the name of the entry tekKey of the table, under
    // the title "New..." or "Edit...".
    void openEntry(const QString &table, const QString &newTitle, const QString &editTitle);
    void showParent(bool shown);

    QLineEdit *m_name;
    QLabel *m_parentLabel;
    QComboBox *m_parent;
    QPushButton *m_ok;

private:
    void okClicked();

    QPushButton *m_cancel;
};
