/*
 * A modal dialog that shows one stock movement held by StockMovement and hands the user's entry
 * back to it. Each showing by the caller resets the outputs, maps pbRegim to a kind, fills the
 * lists for that kind, opens the movement from the pb inputs and copies its form into the widgets.
 * OK sends the widgets to submit and Return asks returnRent; the outcome decides whether the
 * dialog closes with pbOk set or stays open. A scanned bar code picks the item, and F1 shows the
 * kind's help topic.
 */
#include "inventory/frmMatAction.h"

#include "data/BarCodeQueries.h"
#include "data/DataError.h"
#include "data/RecordFunctions.h"
#include "inventory/CatalogueQueries.h"
#include "inventory/EntryLists.h"
#include "inventory/UpDownButtons.h"
#include "shell/DialogLayout.h"
#include "shell/FormFont.h"
#include "shell/HelpViewer.h"
#include "shell/Prompts.h"
#include "shell/RecordWidgets.h"
#include "shell/ScanInput.h"
#include "shell/TextContrast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Help topics shown by F1, one per kind; showKind stores the one in force as the dialog's
// helpTopic property.
constexpr int kReceivingHelp = 1017;
constexpr int kShippingHelp = 1018;
constexpr int kTransferHelp = 1020;

// Captions of the source and destination rows; showMovement swaps them by kind, since a receiving
// comes from a company and a shipping goes to one.
const QString kFromCompany = QStringLiteral("From Company/Person");
const QString kToCompany = QStringLiteral("To Company/Person");
const QString kFromLocation = QStringLiteral("From Location");
const QString kToLocation = QStringLiteral("To Location");

QDateEdit *DatePicker(const QString &name, QWidget *parent)
{
    auto *picker = Named(new QDateEdit(parent), name);
    picker->setCalendarPopup(true);
    return picker;
}

QComboBox *WideEditableList(const QString &name, QWidget *parent)
{
    QComboBox *list = EditableList(name, parent);
    list->setMinimumContentsLength(28);
    return list;
}

QLineEdit *NumberBox(const QString &name, QWidget *parent)
{
    auto *box = Named(new QLineEdit(parent), name);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(110);
    return box;
}

// The box and its buttons share a zero-spacing, zero-margin row inside their own widget, so the
// grid places them as one cell and the buttons touch the box.
QWidget *BoxWithButtons(QLineEdit *box, UpDownButtons *buttons)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(box);
    row->addWidget(buttons);
    auto *holder = new QWidget;
    row->setContentsMargins(0, 0, 0, 0);
    holder->setLayout(row);
    return holder;
}

} // namespace

frmMatAction::frmMatAction(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmMatAction"));
    setModal(true);

    m_date = DatePicker(QStringLiteral("DTPicker1"), this);
    m_material = WideEditableList(QStringLiteral("cmbMaterial"), this);
    m_quantity = NumberBox(QStringLiteral("txtQty"), this);
    // No step rule is passed, so quantity and price both step by whole units through the numeric
    // fallback.
    m_quantityUpDown = Named(new UpDownButtons(m_quantity, this), QStringLiteral("UpDown1"));
    m_price = NumberBox(QStringLiteral("txtPrice"), this);
    m_priceUpDown = Named(new UpDownButtons(m_price, this), QStringLiteral("UpDown2"));
    m_source = WideEditableList(QStringLiteral("Combo1"), this);
    m_destination = WideEditableList(QStringLiteral("Combo2"), this);
    m_sourceLabel = Caption(QStringLiteral("Label4"), kFromLocation, m_source, this);
    m_destinationLabel = Caption(QStringLiteral("Label5"), kToLocation, m_destination, this);
    m_rent = Named(new QCheckBox(QStringLiteral("Rent"), this), QStringLiteral("chkRent"));
    m_dateBack = DatePicker(QStringLiteral("DTPicker2"), this);
    m_rentLabel = Caption(QStringLiteral("lblRent"), QStringLiteral("Date return"), m_dateBack, this);
    m_return = Named(new QPushButton(QStringLiteral("&Return"), this), QStringLiteral("cmdReturn"));
    m_ok = Named(new QPushButton(QStringLiteral("&OK"), this), QStringLiteral("OKButton"));
    m_cancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("CancelButton"));
    // Only OK is a default button: Enter in any field saves, while Return and Cancel never take
    // over Enter when they get focus.
    m_ok->setDefault(true);
    m_return->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_return->hide();
    m_rentLabel->hide();
    m_dateBack->hide();

    auto *fields = new QGridLayout;
    fields->addWidget(Caption(QStringLiteral("lblDate"), QStringLiteral("Date"), m_date, this), 0, 0);
    fields->addWidget(m_date, 0, 1, Qt::AlignLeft);
    fields->addWidget(Caption(QStringLiteral("lblMaterial"), QStringLiteral("Item Name"), m_material, this),
                      1, 0);
    fields->addWidget(m_material, 1, 1, 1, 3);
    fields->addWidget(Caption(QStringLiteral("lblQty"), QStringLiteral("Quantity"), m_quantity, this), 2, 0);
    fields->addWidget(BoxWithButtons(m_quantity, m_quantityUpDown), 2, 1, Qt::AlignLeft);
    fields->addWidget(Caption(QStringLiteral("lblPrice"), QStringLiteral("Price"), m_price, this), 2, 2);
    fields->addWidget(BoxWithButtons(m_price, m_priceUpDown), 2, 3, Qt::AlignLeft);
    fields->addWidget(m_sourceLabel, 3, 0);
    fields->addWidget(m_source, 3, 1, 1, 3);
    fields->addWidget(m_destinationLabel, 4, 0);
    fields->addWidget(m_destination, 4, 1, 1, 3);
    auto *rentRow = new QHBoxLayout;
    rentRow->addWidget(m_rent);
    rentRow->addSpacing(16);
    rentRow->addWidget(m_rentLabel);
    rentRow->addWidget(m_dateBack);
    rentRow->addStretch();
    fields->addLayout(rentRow, 5, 0, 1, 4);

    LayOutDialog(*this, fields, {m_ok, m_cancel}, {m_return});

    connect(m_ok, &QPushButton::clicked, this, &frmMatAction::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &frmMatAction::reject);
    connect(m_return, &QPushButton::clicked, this, &frmMatAction::returnClicked);
    // Ticking or clearing the rent box shows or hides the return date with its caption.
    connect(m_rent, &QCheckBox::toggled, this, [this](bool ticked) {
        m_rentLabel->setVisible(ticked);
        m_dateBack->setVisible(ticked);
    });
    // activated fires only on a user's choice, not on setCurrentIndex, so pbMatKey follows what
    // the user picks while loading leaves it alone.
    connect(m_material, &QComboBox::activated, this,
            [this](int index) { pbMatKey = m_material->itemData(index).toInt(); });
    // A scan goes to the item wherever it is typed: into the quantity or
    // the price, where the focus is at opening, its digits would otherwise
    // become the number and its Enter would save the movement.
    m_scan = new ScanInput(this);
    for (QWidget *box : {static_cast<QWidget *>(m_material), static_cast<QWidget *>(m_quantity),
                         static_cast<QWidget *>(m_price)})
        m_scan->watch(box);
    connect(m_scan, &ScanInput::scanned, this, &frmMatAction::pickScannedItem);
    // F1 reads the topic when it is pressed, so it follows the kind last shown.
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelpTopic(property("helpTopic").toInt()); });
    // Tab follows the form: the quantity and price row below the item.
    setTabOrder(m_material, m_quantity);
    setTabOrder(m_quantity, m_price);
    setTabOrder(m_price, m_source);
}

// Spontaneous shows come from the window system, such as restoring a minimised window; only the
// application's own show reopens the movement.
void frmMatAction::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        openMovement();
}

// The reject is queued to the event loop rather than called inside showEvent, so the dialog
// finishes showing before it closes.
void frmMatAction::closeLater()
{
    QTimer::singleShot(0, this, &frmMatAction::reject);
}

void frmMatAction::openMovement()
{
    // Outputs are cleared first so a showing that closes early reports nothing saved.
    pbOk = false;
    pbNotice.clear();
    // A pbRegim that names no kind closes the dialog without a message.
    const std::optional<MovementKind> kind = MovementKindOf(pbRegim);
    if (!kind) {
        closeLater();
        return;
    }
    try {
        // showKind fills the source and destination lists before showMovement selects entries in
        // them by item data; the reverse order would find nothing to select.
        showKind(*kind);
        m_movement.open({*kind, pbActKey, pbMatKey, pbLocation, pbLocationTo, pbVendor});
        // The item key is taken back from the opened movement, so an existing movement shows its
        // own item and showItem lists only that one.
        pbMatKey = m_movement.itemKey();
        showMovement(*kind);
        showItem();
    } catch (const DataError &error) {
        ShowMessage(error.description());
        closeLater();
        return;
    }
    ApplyFormFont(*this);
    m_quantity->setFocus();
    m_quantity->selectAll();
}

// Lists, colours and help topic of the kind.
void frmMatAction::showKind(MovementKind kind)
{
    QString background;
    int topic = 0;
    switch (kind) {
    case MovementKind::Receiving:
        FillEntries(m_source, CompanyEntries());
        FillEntries(m_destination, CatalogueTree(QStringLiteral("Location")));
        topic = kReceivingHelp;
        background = QStringLiteral("#E0E0E0");
        break;
    case MovementKind::Shipping:
        FillEntries(m_source, CatalogueTree(QStringLiteral("Location")));
        FillEntries(m_destination, CompanyEntries());
        topic = kShippingHelp;
        background = QStringLiteral("#CCF5F7");
        break;
    case MovementKind::Transfer:
        FillEntries(m_source, CatalogueTree(QStringLiteral("Location")));
        FillEntries(m_destination, CatalogueTree(QStringLiteral("Location")));
        topic = kTransferHelp;
        background = QStringLiteral("#F3FAAB");
        break;
    }
    m_rent->setVisible(kind != MovementKind::Transfer);
    setProperty("helpTopic", topic);
    QPalette colours = palette();
    FixBackground(colours, QPalette::Window, QColor(background));
    setPalette(colours);
    setAutoFillBackground(true);
    m_rent->setPalette(colours);
}

void frmMatAction::showMovement(MovementKind kind)
{
    const MovementForm shown = m_movement.form();
    m_date->setDate(shown.date);
    m_quantity->setText(shown.quantity);
    m_price->setText(shown.price);
    SelectByItemData(m_source, shown.source);
    SelectByItemData(m_destination, shown.destination);
    switch (kind) {
    case MovementKind::Receiving:
        m_sourceLabel->setText(kFromCompany);
        m_destinationLabel->setText(kToLocation);
        break;
    case MovementKind::Shipping:
        m_sourceLabel->setText(kFromLocation);
        m_destinationLabel->setText(kToCompany);
        break;
    case MovementKind::Transfer:
        m_sourceLabel->setText(kFromLocation);
        m_destinationLabel->setText(kToLocation);
        break;
    }
    m_rent->setChecked(shown.rent);
    // Visibility is set directly too: toggled fires only when the checked state changes, so an
    // unchanged box would leave the date row as it was.
    m_rentLabel->setVisible(shown.rent);
    m_dateBack->setVisible(shown.rent);
    m_dateBack->setDate(shown.dateBack);
    // The Return button appears only when the opened movement offers a return.
    m_return->setVisible(m_movement.returnOffered());
}

void frmMatAction::showItem()
{
    // With a fixed item the list holds that one entry and the title names it, e.g. pbRegim
    // "Shipping" and item Bolt give "Shipping of the Bolt"; otherwise every item is listed and the
    // title is just the kind.
    if (pbMatKey != 0) {
        const QString name = ItemName(pbMatKey);
        FillEntries(m_material, {{pbMatKey, name}});
        m_material->setCurrentIndex(0);
        setWindowTitle(pbRegim + QStringLiteral(" of the ") + name);
    } else {
        FillEntries(m_material, ItemEntries());
        setWindowTitle(pbRegim);
    }
}

void frmMatAction::pickScannedItem(const QString &code)
{
    // No match or several matches stop with a message and leave the choice as it was; only a
    // single match is picked.
    const QList<ItemOfBarCode> items = ItemsWithBarCode(code);
    if (items.isEmpty()) {
        ShowMessage(QStringLiteral("No item with the bar code %1").arg(code));
        return;
    }
    if (items.size() > 1) {
        ShowMessage(QStringLiteral("%1 items have the bar code %2: choose the item from the list")
                        .arg(items.size())
                        .arg(code));
        return;
    }
    const ItemOfBarCode &item = items.first();
    int index = m_material->findData(item.key);
    // A dialog opened for one item lists only that one, and its title named
    // it.
    if (index < 0) {
        m_material->addItem(item.name, item.key);
        index = m_material->count() - 1;
        setWindowTitle(pbRegim + QStringLiteral(" of the ") + item.name);
    }
    m_material->setCurrentIndex(index);
    // pbMatKey is set by hand because setCurrentIndex does not emit activated.
    pbMatKey = item.key;
    m_quantity->setFocus();
    m_quantity->selectAll();
}

void frmMatAction::focusField(MovementField field)
{
    switch (field) {
    case MovementField::Item:
        m_material->setFocus();
        break;
    case MovementField::Source:
        m_source->setFocus();
        break;
    case MovementField::Destination:
        m_destination->setFocus();
        break;
    case MovementField::Quantity:
        m_quantity->setFocus();
        m_quantity->selectAll();
        break;
    case MovementField::None:
        break;
    }
}

void frmMatAction::okClicked()
{
    // The entry is read from the widgets as they stand, with the quantity and price as raw text.
    const MovementEntry entry{m_date->date(),          ChoiceOf(m_material), ChoiceOf(m_source),
                              ChoiceOf(m_destination), m_quantity->text(),   m_price->text(),
                              m_rent->isChecked(),     m_dateBack->date()};
    MovementResult result;
    try {
        // AskYesNo is passed so submit can put its questions to the user during the save; a
        // DataError shows its text and keeps the dialog open.
        result = m_movement.submit(entry, AskYesNo);
    } catch (const DataError &error) {
        ShowMessage(error.description());
        return;
    }
    if (!result.message.isEmpty())
        ShowMessage(result.message);
    // A stopped save keeps the dialog open with focus on the field that result.focus names.
    if (result.outcome == MovementResult::Outcome::Stopped) {
        focusField(result.focus);
        return;
    }
    pbOk = true;
    pbNotice = result.minimumNotice;
    accept();
}

void frmMatAction::returnClicked()
{
    ReturnOutcome outcome;
    try {
        outcome = m_movement.returnRent(AskYesNo);
    } catch (const DataError &error) {
        ShowMessage(error.description());
        return;
    }
    switch (outcome) {
    // Declining keeps the dialog open; a return closes it as saved; nothing to return closes it as
    // cancelled, with pbOk false.
    case ReturnOutcome::Declined:
        return;
    case ReturnOutcome::Returned:
        pbOk = true;
        accept();
        return;
    case ReturnOutcome::NothingToReturn:
        reject();
        return;
    }
}

// Every close other than accept comes through here, including Escape and the title bar's close
// button, so pbOk is false on all of them.
void frmMatAction::reject()
{
    pbOk = false;
    QDialog::reject();
}
