#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QListWidget;
class QTableView;
class QWidget;
class RecordSet;

// Record functions that work on widgets: grids, drop-down lists, the standard
// questions, named colours, open windows and list controls backed by files.

// --- Grids ----------------------------------------------------------------------
// The grid shows the record set through a GridModel (see GridModel.h for the
// cell texts); the record set must stay alive while the grid shows it.

// Shows every field as a column headed by its name and every record as a row;
// columns of numbers and dates are 1200 twips wide, the others 1700. Throws
// DataError for a record set that is not open.
void FillGrid(RecordSet &records, QTableView *grid, bool withTime);

// Shows the current record of the set in grid row `row` (0-based, as the
// view counts), when the set has records. For a record re-read after an edit.
void FillGridRow(RecordSet &records, QTableView *grid, int row, bool withTime);

// --- Drop-down lists --------------------------------------------------------------
// Each entry carries a number as its item data (Qt::UserRole); an entry
// without one counts as 0.

// Selects the first entry carrying the value and returns its index; clears
// the selection and returns -1 when none does. A value that is not a number
// is replaced by 0 first, in the caller's variable too.
int SelectByItemData(QComboBox *list, QVariant &value);
int SelectByItemData(QComboBox *list, qint32 value);

// The number of the selected entry; 0 when nothing is selected.
qint32 SelectedItemData(const QComboBox *list);

// --- Questions -----------------------------------------------------------------------
// Yes/No with the question icon and No as the default; only Yes gives true.

bool AskDelete();
bool AskYesNo(const QString &question);
bool AskSave();

// Shows the errors of the last failed query or statement, one per line, with
// an OK button. Throws DataError when no errors are held.
void ShowDbErrors();

// --- Colours -------------------------------------------------------------------------------

// The colour value (red + 256 * green + 65536 * blue) of a named background
// colour, the name compared without regard to case; 0 for an unknown name.
qint32 ColourByName(const QString &name);
QColor ColourOfValue(qint32 value);

// --- Open windows ------------------------------------------------------------------------
// A window is a visible top-level widget or MDI sub-window, or the widget an
// MDI sub-window holds; its name is its objectName. Its tag is the text of
// the property "tag", its record key the property "pbTekKey" (a Q_PROPERTY
// of the editor classes, or a dynamic property).

inline constexpr char kWindowTagProperty[] = "tag";
inline constexpr char kRecordKeyProperty[] = "pbTekKey";

bool IsFormOpenWithTag(const QString &name, const QString &tag);

// Brings the open window with that name and record key forward (restored,
// raised, made the active sub-window); false when there is none.
bool ShowOpenEditor(const QString &name, qint32 key);

// Gives the focus once to every visible drop-down list of the window in
// order, briefly enabling a disabled one, and ends in the first visible text
// box.
void FocusFirstControls(QWidget *window);

// --- List controls backed by files ---------------------------------------------------------
// A relative file name is taken in the program folder; see RecordFunctions.h.

// Adds every line of the file as an entry and selects the first entry. A
// missing or unreadable file adds nothing.
void LoadListFile(QListWidget *list, const QString &fileName);
void LoadListFile(QComboBox *list, const QString &fileName);

// When the box's text, trimmed, is not empty: selects the first entry that
// begins with it (ignoring case) or else adds it, then rewrites the file with
// every entry. False only when the file could not be written.
bool AddToListFile(QListWidget *list, const QLineEdit *textBox, const QString &fileName);
bool AddToListFile(QComboBox *list, const QLineEdit *textBox, const QString &fileName);

// Writes the numbers of the entries to the program folder + "/" + fileName
// when the list has entries (an empty list leaves the file alone). False only
// when the file could not be written.
bool SaveItemDataFile(const QString &fileName, const QListWidget *list);

// Clears the list, then adds for every number n of the file from 1 to the
// last index of captions the entry captions[n] carrying n.
void LoadItemDataFile(const QString &fileName, QListWidget *list, const QStringList &captions);
