/*
 * Shared helpers of the record forms: filling grids from a RecordSet through a GridModel, choosing
 * drop-down entries by item data, asking yes/no questions and showing database errors through the
 * installed Prompts, turning colour names into packed numbers, finding and raising open forms
 * among top-level and MDI windows, giving a form its first focus, and keeping list controls in
 * step with list files. Every dialog goes through Prompts::instance(), so tests can answer them.
 */
#include "shell/RecordWidgets.h"

#include "data/DataError.h"
#include "data/DataOperations.h"
#include "data/RecordFunctions.h"
#include "data/RecordSet.h"
#include "data/Values.h"
#include "shell/FormFont.h"
#include "shell/GridModel.h"
#include "shell/Prompts.h"
#include "shell/Twips.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

#include <functional>

namespace {

// --- Grids ------------------------------------------------------------------------

GridModel *GridModelOf(QTableView *grid)
{
    // A grid that already holds a GridModel keeps it, so refilling replaces the records, not the
    // model; otherwise a new GridModel owned by the grid takes the place of any other model.
    if (auto *model = qobject_cast<GridModel *>(grid->model()))
        return model;
    auto *model = new GridModel(grid);
    grid->setModel(model);
    return model;
}

// --- Questions ----------------------------------------------------------------------

bool AskQuestion(const QString &text, const QString &title)
{
    PromptMessage message;
    message.text = text;
    message.title = title;
    message.buttons = PromptButtons::YesNo;
    message.icon = PromptIcon::Question;
    // No is the default button, so Enter declines, and the result is true only for an explicit
    // Yes.
    message.defaultButton = PromptAnswer::No;
    return Prompts::instance().message(message) == PromptAnswer::Yes;
}

// --- Colours -------------------------------------------------------------------------

struct NamedColour
{
    const char *name;
    int red;
    int green;
    int blue;
};

// Each colour gives its red, green and blue parts, each from 0 to 255, which ColourByName packs
// into one number.
constexpr NamedColour kColours[] = {
    {"blue", 188, 193, 254},   {"red", 255, 231, 215},       {"green", 197, 254, 225},
    {"black", 192, 192, 192},  {"brown", 255, 192, 128},     {"yellow", 254, 251, 186},
    {"violet", 228, 180, 254}, {"turkuoise", 202, 249, 235}, {"amaranth", 250, 190, 242},
};

// --- Open windows ----------------------------------------------------------------------

// A named form and the frame that is shown, raised and closed for it: the
// form itself at top level, or its MDI sub-window.
struct OpenWindow
{
    QWidget *form;
    QWidget *frame;
};

// Visits every open window until the visitor returns true.
bool VisitOpenWindows(const std::function<bool(const OpenWindow &)> &visit)
{
    // Each visible top-level window is offered as its own form and frame; its sub-windows are
    // still searched when the top-level window is hidden.
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *top : topLevels) {
        if (!top->isHidden() && visit({top, top}))
            return true;
        const QList<QMdiSubWindow *> subWindows = top->findChildren<QMdiSubWindow *>();
        for (QMdiSubWindow *sub : subWindows) {
            if (sub->isHidden())
                continue;
            // A sub-window is offered twice, as itself and through its inner widget, so a name or
            // key set on either matches; both times the sub-window is the frame that gets raised.
            if (visit({sub, sub}))
                return true;
            if (sub->widget() && visit({sub->widget(), sub}))
                return true;
        }
    }
    return false;
}

void BringForward(QWidget *frame)
{
    // A minimised frame is restored to its normal size before it is raised.
    if (frame->isMinimized())
        frame->showNormal();
    else
        frame->show();
    frame->raise();
    // A sub-window is also made the active one of its MDI area; activateWindow then activates the
    // top-level window that holds the frame.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frame); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    frame->activateWindow();
}

bool HasRecordKey(const QWidget *form, qint32 key)
{
    const QVariant value = form->property(kRecordKeyProperty);
    // The property must pass IsNumeric and is compared as a double, so a stored 42 or 42.0 both
    // match key 42.
    return IsNumeric(value) && ToDouble(value) == key;
}

// --- Focus ---------------------------------------------------------------------------------

bool IsTextBox(const QWidget *widget)
{
    if (qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget))
        return true;
    if (!qobject_cast<const QLineEdit *>(widget))
        return false;
    // The editors inside combo boxes, spin boxes and date pickers are parts of
    // those controls, not text boxes of their own.
    const QWidget *owner = widget->parentWidget();
    return !qobject_cast<const QComboBox *>(owner) && !qobject_cast<const QAbstractSpinBox *>(owner);
}

void FocusOnce(QWidget *control)
{
    const bool enabled = control->isEnabled();
    // Qt gives no focus to a disabled widget, so the control is enabled only for the setFocus call
    // and then gets its earlier state back.
    control->setEnabled(true);
    control->setFocus(Qt::OtherFocusReason);
    control->setEnabled(enabled);
}

// --- List controls ------------------------------------------------------------------------

int EntryCount(const QListWidget *list)
{
    return list->count();
}
int EntryCount(const QComboBox *list)
{
    return list->count();
}
QString EntryText(const QListWidget *list, int index)
{
    return list->item(index)->text();
}
QString EntryText(const QComboBox *list, int index)
{
    return list->itemText(index);
}
void AddEntry(QListWidget *list, const QString &text)
{
    list->addItem(text);
}
void AddEntry(QComboBox *list, const QString &text)
{
    list->addItem(text);
}
void SelectEntry(QListWidget *list, int index)
{
    list->setCurrentRow(index);
}
void SelectEntry(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
}

template <typename List> QStringList Entries(const List *list)
{
    QStringList entries;
    for (int index = 0; index < EntryCount(list); ++index)
        entries << EntryText(list, index);
    return entries;
}

template <typename List> void LoadEntries(List *list, const QString &fileName)
{
    // Lines are appended after any entries already in the list; nothing is cleared first.
    const QStringList lines = ReadListFile(fileName);
    for (const QString &line : lines)
        AddEntry(list, line);
    if (EntryCount(list) > 0)
        SelectEntry(list, 0);
}

template <typename List> bool AddEntryAndSave(List *list, const QLineEdit *textBox, const QString &fileName)
{
    const QString text = textBox->text().trimmed();
    // Blank or all-space text adds nothing and writes no file, yet counts as success.
    if (text.isEmpty())
        return true;
    int found = -1;
    // The first entry that begins with the text, ignoring case, counts as already present: typing
    // "ab" with an entry "Abc" selects "Abc" and adds nothing.
    for (int index = 0; index < EntryCount(list) && found < 0; ++index) {
        if (EntryText(list, index).startsWith(text, Qt::CaseInsensitive))
            found = index;
    }
    if (found < 0) {
        AddEntry(list, text);
        found = EntryCount(list) - 1;
    }
    SelectEntry(list, found);
    // The whole list is written back even when nothing was added.
    return WriteListFile(fileName, Entries(list));
}

} // namespace

// --- Grids ----------------------------------------------------------------------------------

void FillGrid(RecordSet &records, QTableView *grid, bool withTime)
{
    GridModel *model = GridModelOf(grid);
    model->setRecordSet(&records, withTime);
    QHeaderView *header = grid->horizontalHeader();
    // Widths follow the form font: a field width of 1440 twips at scale 1.5 becomes 2160 twips
    // before TwipsToPixelsX turns it into pixels for the grid.
    const double scale = FormFontWidthScale(*grid);
    for (int column = 0; column < model->columnCount(); ++column)
        header->resizeSection(column,
                              TwipsToPixelsX(GridColumnWidthTwips(model->fieldType(column)) * scale, grid));
}

void FillGridRow(RecordSet &records, QTableView *grid, int row, bool withTime)
{
    auto *model = qobject_cast<GridModel *>(grid->model());
    // Nothing happens when the grid has no GridModel, as before its first FillGrid, or when the
    // record set is empty.
    if (!model || records.recordCount() == 0)
        return;
    QStringList texts;
    QVariantList values;
    // One raw value and one shown text per field, in field order; the row argument only picks
    // which grid row receives them.
    for (int column = 0; column < records.fieldCount(); ++column) {
        values << records.value(column);
        const FieldType type = records.fieldType(column);
        // Whether a cell shows as money depends on both the field type and the field name.
        texts << GridCellText(values.last(), type, withTime, IsMoneyField(type, records.fieldName(column)));
    }
    model->setRowTexts(row, texts, values);
}

// --- Drop-down lists ------------------------------------------------------------------------

int SelectByItemData(QComboBox *list, QVariant &value)
{
    // A non-numeric value is set to 0 in the caller's variant too, since it comes by reference,
    // and 0 is then looked for.
    if (!IsNumeric(value))
        value = 0;
    const double wanted = ToDouble(value);
    for (int index = 0; index < list->count(); ++index) {
        // Item data is compared as a double, and the first equal entry wins.
        if (ToDouble(list->itemData(index)) == wanted) {
            list->setCurrentIndex(index);
            return index;
        }
    }
    // No match clears the selection and returns -1.
    list->setCurrentIndex(-1);
    return -1;
}

int SelectByItemData(QComboBox *list, qint32 value)
{
    QVariant number(value);
    return SelectByItemData(list, number);
}

qint32 SelectedItemData(const QComboBox *list)
{
    const int index = list->currentIndex();
    // No selection gives 0, the same number the lookup above uses for a non-numeric value.
    return index < 0 ? 0 : ToLong(list->itemData(index));
}

// --- Questions --------------------------------------------------------------------------------

bool AskDelete()
{
    return AskQuestion(QStringLiteral("Are you sure you want to delete this record?"),
                       QStringLiteral("Close without save "));
}

bool AskYesNo(const QString &question)
{
    return AskQuestion(question, QStringLiteral("Save or not "));
}

bool AskSave()
{
    return AskQuestion(QStringLiteral("Save or don't save?"), QStringLiteral("Save or not "));
}

void ShowDbErrors()
{
    const QStringList errors = CurrentConnectionErrors();
    // With no errors it throws DataError rather than showing an empty box.
    if (errors.isEmpty())
        throw DataError(QStringLiteral("There are no database errors to show: the last query succeeded."));
    QString text;
    for (const QString &error : errors)
        text += error + QLatin1Char('\n');
    PromptMessage message;
    message.text = text;
    // A plain message: one Ok button, no icon and no title of its own.
    Prompts::instance().message(message);
}

// --- Colours ------------------------------------------------------------------------------------

qint32 ColourByName(const QString &name)
{
    for (const NamedColour &colour : kColours) {
        // Names match ignoring case; red goes in the low byte, so red 1, green 2, blue 3 give 1 +
        // 512 + 196608 = 197121, and an unknown name gives 0.
        if (name.compare(QLatin1String(colour.name), Qt::CaseInsensitive) == 0)
            return colour.red + 256 * colour.green + 65536 * colour.blue;
    }
    return 0;
}

QColor ColourOfValue(qint32 value)
{
    // Reverses ColourByName's packing: 197121 gives red 197121 & 0xff = 1, green 2 and blue 3;
    // bits above the third byte are ignored.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// --- Open windows ------------------------------------------------------------------------------

bool IsFormOpenWithTag(const QString &name, const QString &tag)
{
    return VisitOpenWindows([&](const OpenWindow &window) {
        return window.form->objectName() == name &&
               window.form->property(kWindowTagProperty).toString() == tag;
    });
}

bool ShowOpenEditor(const QString &name, qint32 key)
{
    return VisitOpenWindows([&](const OpenWindow &window) {
        // Both the object name and the record key must match; the first such window is brought
        // forward and the search stops, so false means none is open.
        if (window.form->objectName() != name || !HasRecordKey(window.form, key))
            return false;
        BringForward(window.frame);
        return true;
    });
}

void FocusFirstControls(QWidget *window)
{
    const QList<QComboBox *> lists = window->findChildren<QComboBox *>();
    // Each visible combo box takes focus once in turn, then the first visible text box in
    // findChildren order keeps it; without one, the last visible combo box keeps focus.
    // isVisibleTo judges visibility within the form, so this also works before the form is shown.
    for (QComboBox *list : lists) {
        if (list->isVisibleTo(window))
            FocusOnce(list);
    }
    const QList<QWidget *> controls = window->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (IsTextBox(control) && control->isVisibleTo(window)) {
            FocusOnce(control);
            return;
        }
    }
}

// --- List controls backed by files ----------------------------------------------------------------

void LoadListFile(QListWidget *list, const QString &fileName)
{
    LoadEntries(list, fileName);
}

void LoadListFile(QComboBox *list, const QString &fileName)
{
    LoadEntries(list, fileName);
}

bool AddToListFile(QListWidget *list, const QLineEdit *textBox, const QString &fileName)
{
    return AddEntryAndSave(list, textBox, fileName);
}

bool AddToListFile(QComboBox *list, const QLineEdit *textBox, const QString &fileName)
{
    return AddEntryAndSave(list, textBox, fileName);
}

bool SaveItemDataFile(const QString &fileName, const QListWidget *list)
{
    // An empty list writes nothing and counts as success, so the file keeps what it held.
    if (list->count() == 0)
        return true;
    QList<qint32> numbers;
    for (int index = 0; index < list->count(); ++index)
        numbers << ToLong(list->item(index)->data(Qt::UserRole));
    return WriteItemDataFile(fileName, numbers);
}

void LoadItemDataFile(const QString &fileName, QListWidget *list, const QStringList &captions)
{
    // The list is emptied first, so loading replaces its entries, unlike LoadListFile.
    list->clear();
    // The bound passed to ReadItemDataFile is the index of the last caption.
    const QList<qint32> numbers = ReadItemDataFile(fileName, static_cast<int>(captions.size()) - 1);
    for (qint32 number : numbers) {
        // Each number picks its caption by index and is kept as the entry's user data, the value
        // SaveItemDataFile writes back.
        auto *entry = new QListWidgetItem(captions.at(number), list);
        entry->setData(Qt::UserRole, number);
    }
}
