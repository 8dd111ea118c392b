#pragma once

#include "contacts/CompanyCompletions.h"
#include "contacts/CompanyRecord.h"

#include <QDialog>
#include <QHash>

#include <functional>

class CompanyHistory;
class CompletionTyping;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// Runs the company picker modally: gets the current parent's key and the
// picker's place on the screen, returns the chosen company's key (0 or less
// for none). The same shape as the item editor's vendor picker.
using ParentPicker = std::function<qint32(qint32 currentParent, const QRect &geometry)>;

// The company editor: shows one company (or a new one), saves it, lists the
// items received from it and shipped to it and prints its card. Shown as a
// child window of the main window or modally from the picker; the caller sets
// the pb inputs before showing it and reads pbOk, pbTekKey, pbCategory and
// pbType afterwards.
class CompanyEdit : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(qint32 pbTekKey MEMBER pbTekKey)

public:
    explicit CompanyEdit(QWidget *parent = nullptr);
    ~CompanyEdit() override;

    qint32 pbTekKey = 0;     // in: the company, 0 = new; out: the saved company
    qint32 pbCategory = 0;   // in: category of a new company; out: as saved
    qint32 pbType = 0;       // in: type of a new company; out: as saved
    QString pbLastKey;       // the company list's selected node, handed back to it
    qint32 pbTopRow = 0;     // the company list grid's top row, handed back to it
    bool pbOk = false;       // out: the company was saved
    bool pbOkAction = false; // out: a movement was saved from a history page

    // Installs the company picker the "..." button of the parent runs (the
    // program installs the list's picker); empty removes it.
    static void setParentPicker(ParentPicker picker);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildGeneralPage(QWidget *page);
    QLineEdit *textBox(const QString &column, QWidget *parent);
    void attachCompletion(const QString &column, CompletionKind kind);

    void openCompany();
    void showValues(const CompanyValues &values);
    CompanyValues shownValues() const;
    void fillLists();
    void changed();
    void parentTicked(bool ticked);
    void chooseParent();
    void copyBillingToShipping();
    void tabChanged(int index);
    void autoSaveNew();
    void print();
    bool save(bool closeAfter);
    bool refuse(const CompanyProblem &problem);
    void learnCompletions();

    CompanyRecord m_record;
    CompanyCompletions m_completions;
    QHash<QString, QLineEdit *> m_textBoxes;     // by column
    QHash<QString, CompletionTyping *> m_typing; // by column
    QLineEdit *m_name = nullptr;
    QCheckBox *m_parentTick = nullptr;
    QLineEdit *m_parent = nullptr;
    qint32 m_parentKey = 0;
    QPushButton *m_parentButton = nullptr;
    QLineEdit *m_creditLimit = nullptr;
    QPlainTextEdit *m_comments = nullptr;
    QComboBox *m_category = nullptr;
    QComboBox *m_type = nullptr;
    QCheckBox *m_inActive = nullptr;
    qint32 m_contactKey = 0;
    qint32 m_altContactKey = 0;
    QTabWidget *m_tabs = nullptr;
    CompanyHistory *m_received = nullptr;
    CompanyHistory *m_shipped = nullptr;
    int m_shownTab = 0;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_opened = false;
    bool m_closing = false;
    bool m_focusedOnce = false;
};
