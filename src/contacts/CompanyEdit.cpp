/*
 * Company editor window with a General page of text boxes keyed by column name and two history
 * pages for received and shipped items. On the first show it opens the record given by pbTekKey,
 * pbCategory and pbType through m_record, fills the category and type lists and shows the values.
 * Only then does it attach completion lists and connect the change signals that enable OK. OK
 * saves and closes. Leaving the General page of a new company saves it first, so the history pages
 * have a key. Closing with unsaved changes asks whether to save, and every normal close teaches
 * the completion lists.
 */
#include "contacts/CompanyEdit.h"

#include "contacts/CompanyCard.h"
#include "contacts/CompanyHistory.h"
#include "contacts/CompanyQueries.h"
#include "contacts/CompletionTyping.h"
#include "data/CurrentUser.h"
#include "data/DataError.h"
#include "data/RecordFunctions.h"
#include "inventory/CatalogueQueries.h"
#include "inventory/EntryLists.h"
#include "inventory/MaterialEdit.h"
#include "lists/PersonListF.h"
#include "mail/MailLink.h"
#include "shell/DialogLayout.h"
#include "shell/TextContrast.h"
#include "shell/WindowFit.h"
#include "shell/FormFont.h"
#include "shell/HelpViewer.h"
#include "shell/Prompts.h"
#include "shell/RecordWidgets.h"
#include "shell/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

// Help topic shown by the Help button and by F1, also stored on the window as its helpTopic
// property.
constexpr int kHelpTopic = 1014;
// Measured in twips; TwipsToPixelsX converts it for this window before it goes to
// VendorPickerGeometry.
constexpr int kPickerOffsetTwips = 300;
const QColor kBackground(0xE7, 0xE7, 0xC5);
// Appended to the company name to form the window title once the record is open.
const QString kTitleSuffix = QStringLiteral(" - Company");

ParentPicker &InstalledPicker()
{
    // One picker is shared by every editor. setParentPicker replaces it, and while it is empty
    // chooseParent does nothing.
    static ParentPicker picker;
    return picker;
}

void Paint(QWidget *widget)
{
    QPalette colours = widget->palette();
    FixBackground(colours, QPalette::Window, kBackground);
    widget->setPalette(colours);
    // Auto-fill makes the widget paint its palette's window colour itself instead of letting the
    // parent show through.
    widget->setAutoFillBackground(true);
}

// Calls the handler on a double click into the box.
class DoubleClickWatch : public QObject
{
public:
    // Parented to the box, so the watch is deleted together with it.
    DoubleClickWatch(QWidget *box, std::function<void()> handler)
        : QObject(box), m_handler(std::move(handler))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            m_handler();
        // The base filter returns false, so the box still receives the double click after the
        // handler runs.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

// The address columns of one side with their captions and completion lists.
struct AddressLine
{
    const char *suffix;
    const char *caption;
    std::optional<CompletionKind> completion;
};

// One entry per address column of a side. Prefixed with "Billing" or "Shipp", the suffix names the
// column, the text box and, where one is set, the completion list. Entries without a caption get a
// box but no label.
const AddressLine kAddressLines[] = {
    {"Address1", nullptr, std::nullopt},
    {"Address2", nullptr, std::nullopt},
    {"Address3", nullptr, std::nullopt},
    {"Address4", nullptr, std::nullopt},
    {"City", "City:", CompletionKind::City},
    {"State", "State:", CompletionKind::State},
    {"PostalCode", "Zip:", CompletionKind::PostalCode},
    {"Country", "Country:", CompletionKind::Country},
};

} // namespace

CompanyEdit::CompanyEdit(QWidget *parent)
    : QDialog(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)
{
    setObjectName(QStringLiteral("CompanyEdit"));
    setProperty("helpTopic", kHelpTopic);
    // Closing hides the editor without deleting it, so pbOk, pbTekKey and the other fields can
    // still be read afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Paint(this);

    m_tabs = Named(new QTabWidget(this), QStringLiteral("TabStrip1"));
    m_tabs->setUsesScrollButtons(false);
    auto *general = Named(new QWidget, QStringLiteral("general"));
    Paint(general);
    buildGeneralPage(general);
    m_tabs->addTab(ScrollingFields(general), QStringLiteral("General"));
    m_received = Named(new CompanyHistory(CompanyHistory::Kind::Received), QStringLiteral("receiving"));
    m_shipped = Named(new CompanyHistory(CompanyHistory::Kind::Shipped), QStringLiteral("shipping"));
    m_tabs->addTab(m_received, QStringLiteral("Received Items from this company"));
    m_tabs->addTab(m_shipped, QStringLiteral("Shipped items to this company"));
    for (CompanyHistory *history : {m_received, m_shipped})
        connect(history, &CompanyHistory::movementSaved, this, [this] { pbOkAction = true; });

    m_ok = MakeDialogButton(*this, QStringLiteral("cmdOK"), QStringLiteral("&OK"), true);
    m_cancel = MakeDialogButton(*this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    auto *help = MakeDialogButton(*this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    auto *print = MakeDialogButton(*this, QStringLiteral("cmdPrint"), QStringLiteral("&Print"));
    // OK stays disabled until a field changes; openCompany disables it again after loading.
    m_ok->setEnabled(false);
    connect(print, &QPushButton::clicked, this, &CompanyEdit::print);

    // Tab goes along the button row from the left.
    setTabOrder(print, help);
    setTabOrder(help, m_ok);
    setTabOrder(m_ok, m_cancel);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    // OK calls save(true), which accepts only when the save succeeds.
    connect(m_ok, &QPushButton::clicked, this, [this] { save(true); });
    connect(m_cancel, &QPushButton::clicked, this, &CompanyEdit::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
    // Several editors can be open side by side in the main window: each
    // answers F1 only while the focus is inside it.
    auto *helpKey = new QShortcut(QKeySequence::HelpContents, this);
    helpKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(helpKey, &QShortcut::activated, this, [] { ShowHelpTopic(kHelpTopic); });
    connect(m_tabs, &QTabWidget::currentChanged, this, &CompanyEdit::tabChanged);
}

CompanyEdit::~CompanyEdit() = default;

void CompanyEdit::setParentPicker(ParentPicker picker)
{
    InstalledPicker() = std::move(picker);
}

QLineEdit *CompanyEdit::textBox(const QString &column, QWidget *parent)
{
    auto *box = Named(new QLineEdit(parent), QStringLiteral("txt") + column);
    m_textBoxes.insert(column, box);
    return box;
}

void CompanyEdit::buildGeneralPage(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    // Columns 1 and 3 hold the boxes and take the spare width, while columns 0 and 2 hold the
    // captions.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    m_name = Named(new QLineEdit(page), QStringLiteral("txtCompanyName"));
    grid->addWidget(
        Caption(QStringLiteral("lblCompanyName"), QStringLiteral("Company / Person Name"), m_name, page), 0,
        0);
    grid->addWidget(m_name, 0, 1, 1, 3);

    m_parentTick = Named(new QCheckBox(QStringLiteral("Parent Company"), page), QStringLiteral("chkParent"));
    Paint(m_parentTick);
    m_parent = Named(new QLineEdit(page), QStringLiteral("txtParent"));
    m_parent->setReadOnly(true);
    // The parent box only displays the name chosen through the button. Both controls stay disabled
    // until Parent Company is ticked.
    m_parent->setEnabled(false);
    m_parentButton = Named(new QPushButton(QStringLiteral("..."), page), QStringLiteral("cmdParent"));
    m_parentButton->setAutoDefault(false);
    m_parentButton->setEnabled(false);
    auto *parentRow = new QHBoxLayout;
    parentRow->addWidget(m_parent);
    parentRow->addWidget(m_parentButton);
    grid->addWidget(m_parentTick, 1, 0);
    grid->addLayout(parentRow, 1, 1, 1, 3);

    // Billing on the left, shipping on the right, row by row.
    const struct
    {
        const char *side;
        const char *caption;
        const char *phone;
        int column;
    } sides[] = {{"Billing", "Billing Address", "Phone1", 0}, {"Shipp", "Shipping Address", "Phone2", 2}};
    for (const auto &side : sides) {
        const QString prefix = QString::fromLatin1(side.side);
        auto *heading = new QHBoxLayout;
        heading->addWidget(Named(new QLabel(QString::fromLatin1(side.caption), page),
                                 QStringLiteral("lbl") + prefix + QStringLiteral("Address")));
        // Only the shipping side gets the copy button, placed in front of its heading.
        if (side.column == 2) {
            auto *copy = Named(new QPushButton(QStringLiteral("=>"), page), QStringLiteral("cmdCopy"));
            copy->setAutoDefault(false);
            connect(copy, &QPushButton::clicked, this, &CompanyEdit::copyBillingToShipping);
            heading->insertWidget(0, copy);
        }
        heading->addStretch();
        grid->addLayout(heading, 2, side.column, 1, 2);
        // Address rows start at 3, below the name, parent and heading rows. The eight address
        // lines fill rows 3 to 10, which puts the phone on row 11.
        int row = 3;
        for (const AddressLine &line : kAddressLines) {
            const QString column = prefix + QString::fromLatin1(line.suffix);
            QLineEdit *box = textBox(column, page);
            if (line.caption)
                grid->addWidget(
                    Caption(QStringLiteral("lbl") + column, QString::fromLatin1(line.caption), box, page),
                    row, side.column);
            grid->addWidget(box, row, side.column + 1);
            ++row;
        }
        const QString phone = QString::fromLatin1(side.phone);
        QLineEdit *phoneBox = textBox(phone, page);
        grid->addWidget(Caption(QStringLiteral("lbl") + phone, QStringLiteral("Phone:"), phoneBox, page), row,
                        side.column);
        grid->addWidget(phoneBox, row, side.column + 1);
    }

    // Trade data, two to a row.
    const struct
    {
        const char *column;
        const char *caption;
    } trade[] = {{"Fax", "FAX"},
                 {"Email", "Email:"},
                 {"Webpage", "Web:"},
                 {"ResaleNumber", "Resale No."},
                 {"CreditLimit", "Credit Limit"},
                 {"PaymentTerm", "Payment term"},
                 {"AccountNumber", "Account No"},
                 {"Bank", "Bank"}};
    // Row 12 follows the phone row. The eight trade fields fill rows 12 to 15, two per row, which
    // leaves row at 16 for category and type and 17 for comments.
    int row = 12;
    int side = 0;
    for (const auto &field : trade) {
        const QString column = QString::fromLatin1(field.column);
        QLineEdit *box = nullptr;
        // The credit limit gets its own member and right alignment and is kept out of m_textBoxes.
        // It is therefore read and written as values.creditLimit, not through texts.
        if (column == QLatin1String("CreditLimit")) {
            box = m_creditLimit = Named(new QLineEdit(page), QStringLiteral("txtCreditLimit"));
            box->setAlignment(Qt::AlignRight);
        } else {
            box = textBox(column, page);
        }
        grid->addWidget(
            Caption(QStringLiteral("lbl") + column, QString::fromLatin1(field.caption), box, page), row,
            side);
        grid->addWidget(box, row, side + 1);
        // Alternates between the left pair (columns 0 and 1) and the right pair (columns 2 and 3),
        // moving down a row after each right pair.
        side = side == 0 ? 2 : 0;
        if (side == 0)
            ++row;
    }

    m_category = EditableList(QStringLiteral("cmbCategory"), page);
    m_type = EditableList(QStringLiteral("cmbCompanyType"), page);
    grid->addWidget(Caption(QStringLiteral("lblCategory"), QStringLiteral("Category"), m_category, page), row,
                    0);
    grid->addWidget(m_category, row, 1);
    grid->addWidget(Caption(QStringLiteral("lblCompanyType"), QStringLiteral("Type:"), m_type, page), row, 2);
    grid->addWidget(m_type, row, 3);
    ++row;

    m_comments = Named(new QPlainTextEdit(page), QStringLiteral("txtComments"));
    m_comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the comments box instead of typing a tab character into it.
    m_comments->setTabChangesFocus(true);
    grid->addWidget(Caption(QStringLiteral("lblComments"), QStringLiteral("Comments:"), m_comments, page),
                    row, 0, Qt::AlignTop);
    grid->addWidget(m_comments, row, 1, 1, 3);

    // Kept and written back unchanged, printed on the card; never shown.
    for (const char *hidden : {"Contact", "AltContact"})
        textBox(QString::fromLatin1(hidden), page)->hide();
    m_inActive = Named(new QCheckBox(QStringLiteral("Inactive"), page), QStringLiteral("chkInActive"));
    Paint(m_inActive);
    m_inActive->hide();

    connect(m_parentTick, &QCheckBox::toggled, this, &CompanyEdit::parentTicked);
    connect(m_parentButton, &QPushButton::clicked, this, &CompanyEdit::chooseParent);
    // A double click in the e-mail box hands its current text to OpenMailMessage.
    new DoubleClickWatch(m_textBoxes.value(QStringLiteral("Email")), [this] {
        OpenMailMessage(m_textBoxes.value(QStringLiteral("Email"))->text(), QStringLiteral("From"),
                        QString());
    });
}

void CompanyEdit::attachCompletion(const QString &column, CompletionKind kind)
{
    // One CompletionTyping is kept per column, so copyBillingToShipping can reach it by the target
    // column name.
    m_typing.insert(column, new CompletionTyping(m_textBoxes.value(column), &m_completions.list(kind)));
}

void CompanyEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Opening waits for the first show, so the caller can set pbTekKey, pbCategory and pbType
    // after construction.
    if (!m_opened) {
        m_opened = true;
        openCompany();
    }
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        // Focus goes to the name only on the first show, not each time the window is shown again.
        m_name->setFocus();
    }
}

void CompanyEdit::openCompany()
{
    pbOk = false;
    try {
        m_record.open(pbTekKey, pbCategory, pbType);
        fillLists();
        showValues(m_record.values());
    } catch (const DataError &error) {
        // The error is reported and m_closing makes done skip the save question and the completion
        // learning. The reject is queued, so it runs after showEvent returns.
        ShowMessage(error.description());
        m_closing = true;
        QTimer::singleShot(0, this, &CompanyEdit::reject);
        return;
    }
    setWindowTitle(m_name->text() + kTitleSuffix);

    // The lists are loaded after the fields, so the stored values are shown
    // as stored and not completed.
    m_completions.load();
    for (const char *side : {"Billing", "Shipp"}) {
        const QString prefix = QString::fromLatin1(side);
        for (const AddressLine &line : kAddressLines) {
            if (line.completion)
                attachCompletion(prefix + QString::fromLatin1(line.suffix), *line.completion);
        }
    }
    attachCompletion(QStringLiteral("Bank"), CompletionKind::Bank);
    attachCompletion(QStringLiteral("PaymentTerm"), CompletionKind::PaymentTerm);

    ApplyFormFont(*this);
    // Change signals are connected only after the values are shown, so loading them does not
    // enable OK.
    for (QLineEdit *box : std::as_const(m_textBoxes))
        connect(box, &QLineEdit::textChanged, this, &CompanyEdit::changed);
    connect(m_name, &QLineEdit::textChanged, this, &CompanyEdit::changed);
    connect(m_creditLimit, &QLineEdit::textChanged, this, &CompanyEdit::changed);
    connect(m_comments, &QPlainTextEdit::textChanged, this, &CompanyEdit::changed);
    // Category reacts only to a choice from its list, while type also reacts to edited text.
    connect(m_category, &QComboBox::activated, this, &CompanyEdit::changed);
    connect(m_type, &QComboBox::activated, this, &CompanyEdit::changed);
    connect(m_type, &QComboBox::editTextChanged, this, &CompanyEdit::changed);
    connect(m_parentTick, &QCheckBox::toggled, this, &CompanyEdit::changed);
    // OK starts disabled, whatever happened while loading.
    m_ok->setEnabled(false);
}

void CompanyEdit::fillLists()
{
    FillEntries(m_category, CatalogueTree(QStringLiteral("CompanyGroup")));
    FillEntries(m_type, CatalogueTree(QStringLiteral("CompanyType")));
}

void CompanyEdit::showValues(const CompanyValues &values)
{
    m_name->setText(values.name);
    // Each box shows its column's value; a column missing from values.texts leaves the box empty.
    for (auto box = m_textBoxes.cbegin(); box != m_textBoxes.cend(); ++box)
        box.value()->setText(values.texts.value(box.key()));
    m_comments->setPlainText(values.texts.value(QStringLiteral("Comments")));
    m_creditLimit->setText(values.creditLimit);
    m_contactKey = values.contactKey;
    m_altContactKey = values.altContactKey;
    // Any non-zero stored value ticks Inactive; shownValues writes it back as 1 or 0.
    m_inActive->setChecked(values.inActive != 0);
    SelectByItemData(m_category, values.category);
    SelectByItemData(m_type, values.type);
    m_parentKey = values.parentKey;
    // Ticking emits toggled, which runs parentTicked and enables the parent box and button before
    // the name is filled in.
    m_parentTick->setChecked(values.parentTicked);
    m_parent->setText(values.parentName);
}

CompanyValues CompanyEdit::shownValues() const
{
    CompanyValues values;
    values.name = m_name->text();
    for (auto box = m_textBoxes.cbegin(); box != m_textBoxes.cend(); ++box)
        values.texts.insert(box.key(), box.value()->text());
    values.texts.insert(QStringLiteral("Comments"), m_comments->toPlainText());
    values.creditLimit = m_creditLimit->text();
    values.contactKey = m_contactKey;
    values.altContactKey = m_altContactKey;
    values.category = ChoiceOf(m_category).key;
    values.type = ChoiceOf(m_type).key;
    values.inActive = m_inActive->isChecked() ? 1 : 0;
    values.parentTicked = m_parentTick->isChecked();
    values.parentName = m_parent->text();
    values.parentKey = m_parentKey;
    return values;
}

void CompanyEdit::changed()
{
    m_ok->setEnabled(true);
}

void CompanyEdit::parentTicked(bool ticked)
{
    m_parent->setEnabled(ticked);
    m_parentButton->setEnabled(ticked);
    // Unticking clears the shown name and sets the key to 0, so a save records no parent.
    if (!ticked) {
        m_parent->clear();
        m_parentKey = 0;
    }
}

void CompanyEdit::chooseParent()
{
    // Without an installed picker the button does nothing.
    if (!InstalledPicker())
        return;
    // The global rectangles of the editor and the parent box, plus the free screen area, are what
    // VendorPickerGeometry takes to place the picker.
    const QRect editor(mapToGlobal(QPoint(0, 0)), size());
    const QRect box(m_parent->mapToGlobal(QPoint(0, 0)), m_parent->size());
    const QRect screenRect = screen() ? screen()->availableGeometry() : QRect();
    const qint32 chosen =
        InstalledPicker()(m_parentKey, VendorPickerGeometry(editor, box, screenRect, CompanyPickerSize(this),
                                                            WindowFrameMargins(this),
                                                            TwipsToPixelsX(kPickerOffsetTwips, this)));
    // OK is enabled even when the picker returns nothing or the choice is refused below.
    changed();
    // A result of 0 or less, or the company's own key, leaves the parent unchanged.
    if (chosen <= 0 || chosen == m_record.key())
        return;
    try {
        // Refuses a parent that lies under this company, which would make the company tree loop.
        if (IsCompanyOrDescendant(chosen, m_record.key())) {
            ShowMessage(QStringLiteral("A company cannot belong to one of its own member companies. Choose "
                                       "another parent company."));
            return;
        }
        const std::optional<QString> name = CompanyDisplayName(chosen);
        // A company with no name, or one that is not found, is not taken as the parent.
        if (name && !name->isEmpty()) {
            m_parent->setText(*name);
            m_parentKey = chosen;
        }
    } catch (const DataError &error) {
        ShowMessage(error.description());
    }
}

void CompanyEdit::copyBillingToShipping()
{
    for (const AddressLine &line : kAddressLines) {
        const QString suffix = QString::fromLatin1(line.suffix);
        const QString text = m_textBoxes.value(QStringLiteral("Billing") + suffix)->text();
        const QString target = QStringLiteral("Shipp") + suffix;
        // Boxes with completion attached take the text through their CompletionTyping, and the
        // others are set directly. Only the address lines are copied, not the phone.
        if (CompletionTyping *typing = m_typing.value(target))
            typing->setTextAsTyped(text);
        else
            m_textBoxes.value(target)->setText(text);
    }
}

void CompanyEdit::tabChanged(int index)
{
    // The page being left is remembered before the switch, because currentChanged reports only the
    // new index.
    const int left = m_shownTab;
    m_shownTab = index;
    // Only leaving the General page of an unsaved company triggers the save. A refusal moves back
    // to page 0 through refuse, which runs this handler again with index 0.
    if (left == 0 && index != 0 && m_record.isNew()) {
        autoSaveNew();
        if (m_tabs->currentIndex() != index)
            return; // refused: back on the first page
    }
    auto *history = qobject_cast<CompanyHistory *>(m_tabs->widget(index));
    // Each history page loads once, on its first visit, with the current record key.
    if (history && !history->isLoaded())
        history->load(m_record.key());
}

void CompanyEdit::print()
{
    try {
        // Printing follows the shown page. A history page prints its list under the company name,
        // and the General page shows the card of the values as currently typed, saved or not.
        if (auto *history = qobject_cast<CompanyHistory *>(m_tabs->currentWidget()))
            history->print(m_name->text());
        else
            CompanyCard(shownValues()).show(this);
    } catch (const DataError &error) {
        ShowMessage(error.description());
    }
}

// Leaving the first page of a new company saves it when the user may edit
// companies, so its history pages have a key to show.
void CompanyEdit::autoSaveNew()
{
    // For users without company edit rights the new company stays unsaved, and the page change
    // still goes ahead.
    if (CurrentUser.CompanyEdit != 1) {
        pbOk = false;
        return;
    }
    const CompanyValues values = shownValues();
    const CompanyProblem problem = m_record.problem(values);
    if (problem.exists()) {
        refuse(problem);
        return;
    }
    try {
        m_record.saveNew(values, CurrentUser.UserKey);
        // The new key and choices are copied back so they match what a full save would leave for
        // the caller.
        pbTekKey = m_record.key();
        pbCategory = values.category;
        pbType = values.type;
    } catch (const DataError &error) {
        ShowMessage(error.description());
    }
}

// Shows why the values cannot be saved and focuses the control concerned; an
// empty name also disables OK until the next change.
bool CompanyEdit::refuse(const CompanyProblem &problem)
{
    ShowMessage(problem.message);
    if (m_tabs->currentIndex() != 0)
        m_tabs->setCurrentIndex(0);
    // problem.control is looked up as the object name of a child widget; a name that matches
    // nothing just skips the focus.
    if (QWidget *control = findChild<QWidget *>(problem.control))
        control->setFocus();
    // The message text is compared with kCompanyNameEmpty to pick out the empty-name case.
    if (problem.message == kCompanyNameEmpty)
        m_ok->setEnabled(false);
    pbOk = false;
    return false;
}

bool CompanyEdit::save(bool closeAfter)
{
    const CompanyValues values = shownValues();
    const CompanyProblem problem = m_record.problem(values);
    // refuse always returns false, so invalid values report a failed save.
    if (problem.exists())
        return refuse(problem);
    try {
        m_record.save(values);
    } catch (const DataError &error) {
        ShowMessage(error.description());
        pbOk = false;
        return false;
    }
    pbTekKey = m_record.key();
    pbCategory = values.category;
    pbType = values.type;
    // When a company list window is open, AfterEdit receives the previous and new keys and the top
    // row.
    if (PersonListF *list = PersonListF::openWindowOfKind(QStringLiteral("Company")))
        list->AfterEdit(pbLastKey, pbTekKey, pbTopRow, false);
    // OK goes disabled again because the shown values are now the saved ones, so done asks nothing
    // more.
    m_ok->setEnabled(false);
    pbOk = true;
    if (closeAfter)
        accept();
    return true;
}

void CompanyEdit::learnCompletions()
{
    // Every column read here was created by textBox in buildGeneralPage, so value() finds a box
    // for each one.
    const auto text = [this](const char *column) {
        return m_textBoxes.value(QString::fromLatin1(column))->text();
    };
    AddressValues values;
    values.billingCity = text("BillingCity");
    values.billingState = text("BillingState");
    values.billingPostalCode = text("BillingPostalCode");
    values.billingCountry = text("BillingCountry");
    values.shippCity = text("ShippCity");
    values.shippState = text("ShippState");
    values.shippPostalCode = text("ShippPostalCode");
    values.shippCountry = text("ShippCountry");
    values.bank = text("Bank");
    values.paymentTerm = text("PaymentTerm");
    m_completions.learn(values);
}

void CompanyEdit::done(int result)
{
    // Once closing has started, or after a failed open, the dialog closes without asking to save
    // or learning completions.
    if (m_closing) {
        QDialog::done(result);
        return;
    }
    // A cancel clears pbOk, so a save made earlier does not turn the cancel into acceptance; only
    // a save made in answer to the question below does.
    if (result == QDialog::Rejected)
        pbOk = false;
    if (m_ok->isEnabled()) {
        // Inside the main window's MDI area the editor is first brought to the front, so the user
        // sees which window is asking.
        if (auto *subWindow = qobject_cast<QMdiSubWindow *>(parentWidget()))
            subWindow->mdiArea()->setActiveSubWindow(subWindow);
        raise();
        activateWindow();
        // Closing goes on when the user declines, when the save succeeds, or when it fails with an
        // empty name. Only a failed save with a name keeps the editor open.
        if (AskSave() && !save(false) && !m_name->text().trimmed().isEmpty())
            return; // the save failed for a reason the user can mend: stay open
    }
    m_closing = true;
    learnCompletions();
    // After a save made in answer to the question, the close reports Accepted even though it began
    // as a cancel.
    QDialog::done(pbOk ? QDialog::Accepted : result);
}
