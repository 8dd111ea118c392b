/*
 * Test helpers for the company editor. Company rows are inserted and read with the inventory
 * fixture's SQL helpers. Editor owns a CompanyEdit, sets its key, category and type, and shows it.
 * PickerScript replaces the editor's parent picker with a fixed answer for as long as the script
 * lives.
 */
#pragma once

#include "InventoryFixture.h"
#include "contacts/CompanyEdit.h"

#include "ScriptedPrompts.h"
#include "TestWidgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// A company editor opened as the list opens it, driven by its controls.
namespace ContactsFixture {

using namespace InventoryFixture;

// Both names go through QuoteSql. The key comes from LastKey, so no other Company insert may come
// in between.
inline qint32 AddCompanyRow(const QString &name, const QString &fullName, qint32 parent = 0)
{
    Execute(QStringLiteral("insert into Company (CompanyName,FullName,Parent) values ('%1','%2',%3)")
                .arg(QuoteSql(name), QuoteSql(fullName))
                .arg(parent));
    return LastKey(QStringLiteral("Company"));
}

inline QVariant CompanyValue(qint32 key, const QString &column)
{
    return Scalar(QStringLiteral("select %1 from Company where PKey=%2").arg(column).arg(key));
}

class Editor
{
public:
    // The keys are assigned before show(), so they are set when the form first appears.
    explicit Editor(qint32 key = 0, qint32 category = 0, qint32 type = 0)
    {
        m_form.pbTekKey = key;
        m_form.pbCategory = category;
        m_form.pbType = type;
        m_form.show();
    }

    CompanyEdit &form() { return m_form; }
    template <typename T = QLineEdit> T *control(const QString &name) { return Control<T>(m_form, name); }
    QLineEdit *box(const QString &name) { return control<QLineEdit>(name); }
    QPushButton *button(const QString &name) { return control<QPushButton>(name); }

    // Replaces the box's text as the user would.
    void type(const QString &name, const QString &text)
    {
        QLineEdit *target = box(name);
        target->setFocus();
        // Selecting all first makes typed text replace the box's content, and Delete clears the
        // box for empty text.
        target->selectAll();
        if (text.isEmpty())
            QTest::keyClick(target, Qt::Key_Delete);
        else
            QTest::keyClicks(target, text);
    }
    void click(const QString &name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // OK; true when the editor closed after saving.
    bool ok()
    {
        click(QStringLiteral("cmdOK"));
        // A form that closed without pbOk set counts as not saved.
        return !m_form.isVisible() && m_form.pbOk;
    }

private:
    CompanyEdit m_form;
};

// Installs a picker that returns the given key and records what it was asked.
class PickerScript
{
public:
    explicit PickerScript(qint32 answer) : m_answer(answer)
    {
        // The stored callback captures this. The destructor clears it, so the picker never calls a
        // destroyed script.
        CompanyEdit::setParentPicker([this](qint32 currentParent, const QRect &geometry) {
            m_asked << currentParent;
            m_geometry = geometry;
            return m_answer;
        });
    }
    ~PickerScript() { CompanyEdit::setParentPicker({}); }
    const QList<qint32> &asked() const { return m_asked; }
    const QRect &geometry() const { return m_geometry; }

private:
    qint32 m_answer;
    QList<qint32> m_asked;
    QRect m_geometry;
};

} // namespace ContactsFixture
