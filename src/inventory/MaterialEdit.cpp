/*
 * Edits one inventory item in a dialog: a general page of fields, a photo and on-hand quantities
 * by location, plus receiving, shipping and transfer history pages. The constructor only builds
 * and wires the widgets. The first showEvent calls openItem, which loads the record through
 * m_record with m_loading set, so filling the fields does not enable OK. A history page loads the
 * first time its tab is shown and reloads after a movement is saved in frmMatAction. OK calls
 * save, which writes through m_record and refreshes the item list; closing while OK is still
 * enabled asks whether to save first.
 */
#include "inventory/MaterialEdit.h"

#include "data/DataError.h"
#include "data/RecordFunctions.h"
#include "data/Values.h"
#include "inventory/CatalogueQueries.h"
#include "inventory/EntryLists.h"
#include "labels/LabelPrintDialog.h"
#include "inventory/ItemQueries.h"
#include "inventory/UpDownButtons.h"
#include "inventory/frmMatAction.h"
#include "lists/PersonListF.h"
#include "reports/EditGrid.h"
#include "reports/PrinterControl.h"
#include "reports/RecordCard.h"
#include "settings/ProgramFolder.h"
#include "settings/SettingsFile.h"
#include "shell/DialogLayout.h"
#include "shell/FormFont.h"
#include "shell/HelpViewer.h"
#include "shell/MainForm1.h"
#include "shell/OverdueRents.h"
#include "shell/Prompts.h"
#include "shell/RecordWidgets.h"
#include "shell/TextContrast.h"
#include "shell/Twips.h"
#include "shell/WindowFit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Topic opened by the Help button and by the help shortcut, and also stored in the helpTopic
// property.
constexpr int kHelpTopic = 1016;
// The photo frame is this many twips wide; the next two constants give its height and the margin
// kept around a fitted picture.
constexpr int kPhotoWidthTwips = 2880;
constexpr int kPhotoHeightTwips = 2520;
constexpr int kPhotoMarginTwips = 10;
// Horizontal distance, in twips, from the dialog's left edge to the vendor picker.
constexpr int kPickerOffsetTwips = 800;

const QString kInitialReceivingQuestion =
    QStringLiteral("You can enter a current on hand amount  for this item.Do you want to create initial "
                   "receiving of new item?");

// A function-local static, so one picker is shared by every MaterialEdit. While it is empty,
// chooseVendor returns at once and openItem disables the vendor button.
MaterialEdit::VendorPicker &VendorPickerFunction()
{
    static MaterialEdit::VendorPicker picker;
    return picker;
}

// While this is empty, refreshList falls back to an open list window of kind "Material".
MaterialEdit::ListRefresh &ListRefreshFunction()
{
    static MaterialEdit::ListRefresh refresh;
    return refresh;
}

// What differs between the three history pages.
struct HistoryPage
{
    // Object name of the page's holder widget.
    const char *key;
    QString caption;
    // Passed to ItemHistorySql with the item key to build the page's recordset.
    QString query;
    // Appended to "grd" to name the page's grid, and given to frmMatAction as pbRegim.
    QString regim;
    // Header of grid column 5; column8 below is the header of column 8.
    QString column5;
    QString column8;
    // Widths for grid columns 2 and 8, as given to setColWidth.
    int quantityWidth;
    int column8Width;
    QString rowMark; // rows whose column 10 reads this get the mark colour
    // Row colour for marked rows that are not overdue; unused when rowMark is empty.
    QColor markColour;
    // Copied into the grid's Total before print preview.
    QString printTotal;
    // The print title is titleHead, then the trimmed item name, then titleTail.
    QString titleHead;
    QString titleTail;
};

// Indexes by page minus one, so only 1 to 3 are valid: Receiving, Shipping and Transfer, in tab
// order after the general page at 0. The general page has no entry.
const HistoryPage &History(int page)
{
    static const HistoryPage pages[] = {
        {"receiving", QStringLiteral("Receiving "), QStringLiteral("MaterialReceiv"),
         QStringLiteral("Receiving"), QStringLiteral("From Company/Person"), QStringLiteral("To Location"),
         1000, 2600, QStringLiteral("Rent"), QColor(0xFF, 0xFF, 0xC0), QStringLiteral("2,4"),
         QStringLiteral("Receiving  of the "), QString()},
        {"shipping", QStringLiteral("Shipping"), QStringLiteral("MaterialShipp"), QStringLiteral("Shipping"),
         QStringLiteral("To Company/Person"), QStringLiteral("From Location"), 1000, 2600,
         QStringLiteral("Loan"), QColor(0xFF, 0xE0, 0xC0), QStringLiteral("4"),
         QStringLiteral("Shipping  of the "), QString()},
        {"transfer", QStringLiteral("Transfer between  locations"), QStringLiteral("MaterialTransfer"),
         QStringLiteral("Transfer"), QStringLiteral("From Location"), QStringLiteral("to Location"), 1100,
         2800, QString(), QColor(), QStringLiteral("4"), QStringLiteral("Transfer  of the "),
         QStringLiteral(" between locations")},
    };
    return pages[page - 1];
}

QLineEdit *TextBox(const QString &name, QWidget *parent)
{
    return Named(new QLineEdit(parent), name);
}

QLineEdit *NumberBox(const QString &name, QWidget *parent)
{
    auto *box = TextBox(name, parent);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

// The catalogue lists of the item: typed text allowed, wide enough for a name.
QComboBox *CatalogueList(const QString &name, QWidget *parent)
{
    QComboBox *list = EditableList(name, parent);
    list->setMinimumContentsLength(18);
    return list;
}

// Packs widgets side by side with no margins or spacing, so a box and its buttons sit in one grid
// cell as one control.
QWidget *Row(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return holder;
}

int SettingTwips(const QString &key, int defaultTwips)
{
    const QString text =
        ReadSetting(SettingsFilePath(), QStringLiteral("CompanyListM"), key, QString::number(defaultTwips));
    const double value = ToDouble(text);
    return value > 0 ? static_cast<int>(value) : defaultTwips;
}

} // namespace

// Puts the picker under the vendor box, or above it when the box's top lies in the lower half of
// the screen, shifted right of the editor's left edge by offset. Example: a screen from 0 with
// height 1000, box top 600, picker height 300 and bottom frame 8. Since 600 > 500, top is 600 - 8
// - 300 = 292. Below the box, bottom() + 1 is used because QRect::bottom is the last row inside
// the box.
QRect VendorPickerGeometry(const QRect &editor, const QRect &vendorBox, const QRect &screen,
                           const QSize &pickerSize, const QMargins &frame, int offset)
{
    const bool lowerHalf = vendorBox.top() > screen.top() + screen.height() / 2;
    const int top = lowerHalf ? vendorBox.top() - frame.bottom() - pickerSize.height()
                              : vendorBox.bottom() + 1 + frame.top();
    return QRect(QPoint(editor.left() + offset + frame.left(), top), pickerSize);
}

// Frame widths come from the difference between the window's frame geometry and its client
// geometry. right() and bottom() are inclusive on both rects, so their differences are exact
// widths.
QMargins WindowFrameMargins(const QWidget *widget)
{
    const QWidget *window = widget->window();
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// Picker size from the MWidth and MHeight settings, defaulting to 8500 by 4500 twips, converted to
// pixels.
QSize CompanyPickerSize(const QWidget *widget)
{
    return {TwipsToPixelsX(SettingTwips(QStringLiteral("MWidth"), 8500), widget),
            TwipsToPixelsY(SettingTwips(QStringLiteral("MHeight"), 4500), widget)};
}

MaterialEdit::MaterialEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MaterialEdit"));
    setProperty("helpTopic", kHelpTopic);
    setWindowTitle(QStringLiteral("New Item"));

    m_tabs = Named(new QTabWidget(this), QStringLiteral("TabStrip1"));
    auto *general = Named(new QWidget(m_tabs), QStringLiteral("general"));
    buildGeneralPage(general);
    m_tabs->addTab(ScrollingFields(general), QStringLiteral("Item"));
    // Tabs are added in enum order, so tab 0 is the general page and each history page's tab index
    // equals its Page value. History, setCurrentIndex and pageChanged all rely on this.
    for (Page page : {Receiving, Shipping, Transfer})
        m_tabs->addTab(buildHistoryPage(page), History(page).caption);

    m_print = Named(new QPushButton(QStringLiteral("&Print"), this), QStringLiteral("cmdPrint"));
    // The labels of the item as it is saved.
    m_labels = Named(new QPushButton(QStringLiteral("La&bels..."), this), QStringLiteral("cmdLabels"));
    m_labels->setEnabled(false);
    m_ok = Named(new QPushButton(QStringLiteral("&OK"), this), QStringLiteral("cmdOK"));
    m_cancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));
    m_help = Named(new QPushButton(QStringLiteral("&Help"), this), QStringLiteral("cmdHelp"));
    // With autoDefault off, pressing Return in a field clicks none of these buttons.
    for (QPushButton *button : {m_print, m_labels, m_ok, m_cancel, m_help})
        button->setAutoDefault(false);
    // OK stays disabled until markChanged, a vendor choice or a new photo enables it. closeEvent
    // reads its enabled state as unsaved changes.
    m_ok->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addWidget(m_labels);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &MaterialEdit::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &MaterialEdit::reject);
    connect(m_help, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
    connect(m_print, &QPushButton::clicked, this, &MaterialEdit::printClicked);
    connect(m_labels, &QPushButton::clicked, this, [this] {
        // Labels print only for a positive item key; the button itself is enabled only for a
        // stored record.
        if (pbTekKey > 0)
            PrintItemLabels({pbTekKey}, {pbTekKey}, this);
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, &MaterialEdit::pageChanged);
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [] { ShowHelpTopic(kHelpTopic); });
    // Must follow both page builders, since it connects to the widgets they create.
    trackChanges();
}

MaterialEdit::~MaterialEdit() = default;

void MaterialEdit::setVendorPicker(VendorPicker picker)
{
    VendorPickerFunction() = std::move(picker);
}

void MaterialEdit::setListRefresh(ListRefresh refresh)
{
    ListRefreshFunction() = std::move(refresh);
}

void MaterialEdit::buildGeneralPage(QWidget *page)
{
    m_name = TextBox(QStringLiteral("txtMaterialName"), page);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_unit = TextBox(QStringLiteral("txtMUnit"), page);
    m_description = TextBox(QStringLiteral("txtMaterialLabel"), page);
    m_cost = NumberBox(QStringLiteral("txtCost"), page);
    m_costUpDown = Named(new UpDownButtons(m_cost, page, StepPrice), QStringLiteral("UpDown1"));
    m_salesPrice = NumberBox(QStringLiteral("txtSalesPrice"), page);
    m_salesPriceUpDown = Named(new UpDownButtons(m_salesPrice, page, StepPrice), QStringLiteral("UpDown2"));
    m_category = CatalogueList(QStringLiteral("cmbCategory"), page);
    m_type = CatalogueList(QStringLiteral("cmbType"), page);
    m_manufacturer = CatalogueList(QStringLiteral("cmbManufacturer"), page);
    m_vendor = TextBox(QStringLiteral("txtVendor"), page);
    m_vendorButton = Named(new QToolButton(page), QStringLiteral("cmdVendor"));
    m_vendorButton->setText(QStringLiteral("..."));
    m_barCode = TextBox(QStringLiteral("txtBarCode"), page);
    m_referenceNo = TextBox(QStringLiteral("txtMaterialID"), page);
    m_warranty = Named(new QDateEdit(page), QStringLiteral("dtpWarranty"));
    m_warranty->setCalendarPopup(true);
    m_size = NumberBox(QStringLiteral("txtSize"), page);
    m_color = TextBox(QStringLiteral("txtColor"), page);
    m_model = TextBox(QStringLiteral("txtModel"), page);
    m_minimum = NumberBox(QStringLiteral("txtMinimum"), page);
    m_orderQuantity = NumberBox(QStringLiteral("txtOrderQuantity"), page);
    m_notes = Named(new QPlainTextEdit(page), QStringLiteral("txtNotes"));
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_notes->setTabChangesFocus(true);
    m_onHand = NumberBox(QStringLiteral("txtOnHand"), page);
    // The on-hand value comes from OnHandTotal in openItem, so it can neither be typed into nor
    // focused.
    m_onHand->setReadOnly(true);
    m_onHand->setFocusPolicy(Qt::NoFocus);
    QPalette yellow = m_onHand->palette();
    FixBackground(yellow, QPalette::Base, QColor(0xFF, 0xFF, 0xE1));
    m_onHand->setPalette(yellow);

    m_photoFrame = Named(new QLabel(page), QStringLiteral("Picture1"));
    m_photoFrame->setFrameShape(QFrame::Box);
    m_photoFrame->setAutoFillBackground(true);
    m_photoFrame->setFixedSize(TwipsToPixelsX(kPhotoWidthTwips, page),
                               TwipsToPixelsY(kPhotoHeightTwips, page));
    // A child of the frame, so setGeometry with a fitted placement positions the picture inside
    // the frame. It stays hidden until a picture is loaded.
    m_photo = Named(new QLabel(m_photoFrame), QStringLiteral("Image1"));
    m_photo->setScaledContents(true);
    m_photo->hide();
    m_imageButton = Named(new QPushButton(QStringLiteral("&Image"), page), QStringLiteral("cmdImage"));
    m_imageButton->setAutoDefault(false);

    m_locations = Named(new QTableWidget(1, 3, page), QStringLiteral("LocationGrid"));
    m_locations->setHorizontalHeaderLabels({QString(), QStringLiteral("Location"), QStringLiteral("Qty")});
    m_locations->verticalHeader()->hide();
    m_locations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_locations->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Column 0 holds the location key as text and stays hidden; the visible widths scale with the
    // form font.
    m_locations->setColumnHidden(0, true);
    const double scale = FormFontWidthScale(*m_locations);
    m_locations->setColumnWidth(1, TwipsToPixelsX(2800 * scale, page));
    m_locations->setColumnWidth(2, TwipsToPixelsX(1000 * scale, page));

    auto *fields = new QGridLayout;
    int row = 0;
    // Places the caption at column and the control at column + 1, spanning span columns. When the
    // control already sits inside a Row holder, shown is placed in the grid instead, while Caption
    // still receives the control itself.
    const auto add = [&](const QString &labelName, const QString &caption, QWidget *control, QWidget *shown,
                         int column, int span = 1) {
        fields->addWidget(Caption(labelName, caption, control, page), row, column);
        fields->addWidget(shown ? shown : control, row, column + 1, 1, span);
    };
    // Captions go in columns 0 and 2 and controls in 1 and 3, so a span of 3 fills the whole row.
    add(QStringLiteral("lblMaterialName"), QStringLiteral("Item Name"), m_name, nullptr, 0, 3);
    ++row;
    add(QStringLiteral("lblMUnit"), QStringLiteral(" Unit"), m_unit, nullptr, 0);
    add(QStringLiteral("lblBarCode"), QStringLiteral("Bar code"), m_barCode, nullptr, 2);
    ++row;
    add(QStringLiteral("lblMaterialLabel"), QStringLiteral(" Description"), m_description, nullptr, 0, 3);
    ++row;
    add(QStringLiteral("lblCost"), QStringLiteral("Cost"), m_cost, Row(page, {m_cost, m_costUpDown}), 0);
    add(QStringLiteral("lblSalesPrice"), QStringLiteral("Sales price"), m_salesPrice,
        Row(page, {m_salesPrice, m_salesPriceUpDown}), 2);
    ++row;
    add(QStringLiteral("lblCategory"), QStringLiteral("Category"), m_category, nullptr, 0);
    add(QStringLiteral("lblType"), QStringLiteral("Type"), m_type, nullptr, 2);
    ++row;
    add(QStringLiteral("lblManufacturer"), QStringLiteral("Manufacturer"), m_manufacturer, nullptr, 0);
    add(QStringLiteral("lblVendor"), QStringLiteral("Vendor"), m_vendor,
        Row(page, {m_vendor, m_vendorButton}), 2);
    ++row;
    add(QStringLiteral("lblMaterialID"), QStringLiteral("Reference No"), m_referenceNo, nullptr, 0);
    add(QStringLiteral("lblWarranty"), QStringLiteral("Warranty"), m_warranty, nullptr, 2);
    ++row;
    add(QStringLiteral("lblSize"), QStringLiteral("Size"), m_size, nullptr, 0);
    add(QStringLiteral("lblColor"), QStringLiteral("Color"), m_color, nullptr, 2);
    ++row;
    add(QStringLiteral("lblModel"), QStringLiteral("Model"), m_model, nullptr, 0);
    ++row;
    add(QStringLiteral("lblMinimum"), QStringLiteral("Minimum"), m_minimum, nullptr, 0);
    add(QStringLiteral("lblOrderQuantity"), QStringLiteral("Order quantity"), m_orderQuantity, nullptr, 2);
    ++row;
    fields->addWidget(Caption(QStringLiteral("lblNotes"), QStringLiteral("Notes"), m_notes, page), row, 0,
                      Qt::AlignTop);
    fields->addWidget(m_notes, row, 1, 1, 3);
    // Notes take the leftover height, and the two control columns share the leftover width.
    fields->setRowStretch(row, 1);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto *onHandRow = new QHBoxLayout;
    onHandRow->addWidget(Caption(QStringLiteral("lblOnHand"), QStringLiteral("On Hand"), m_onHand, page));
    onHandRow->addWidget(m_onHand);
    auto *side = new QVBoxLayout;
    side->addLayout(onHandRow);
    side->addWidget(m_photoFrame, 0, Qt::AlignHCenter);
    side->addWidget(m_imageButton, 0, Qt::AlignHCenter);
    side->addWidget(
        Caption(QStringLiteral("lblLocations"), QStringLiteral("By locations"), m_locations, page));
    side->addWidget(m_locations, 1);

    auto *layout = new QHBoxLayout(page);
    layout->addLayout(fields, 3);
    layout->addLayout(side, 2);

    connect(m_vendorButton, &QToolButton::clicked, this, &MaterialEdit::chooseVendor);
    connect(m_imageButton, &QPushButton::clicked, this, &MaterialEdit::chooseImage);
    // The bar code stands beside the unit: Tab reaches it there.
    setTabOrder(m_unit, m_barCode);
}

QWidget *MaterialEdit::buildHistoryPage(Page page)
{
    const HistoryPage &history = History(page);
    auto *holder = Named(new QWidget(m_tabs), QString::fromLatin1(history.key));
    // Grids are stored by Page, so later calls find them by the same value as the tab index.
    auto *grid = Named(new EditGrid(holder), QStringLiteral("grd") + history.regim);
    auto *layout = new QVBoxLayout(holder);
    layout->addWidget(grid);
    m_grids[page] = grid;
    connect(grid, &EditGrid::DblClick, this, [this, page] { openMovement(page); });
    // Only the receiving grid also opens a movement on Return or Enter.
    if (page == Receiving) {
        connect(grid, &EditGrid::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                openMovement(Receiving);
        });
    }
    return holder;
}

void MaterialEdit::trackChanges()
{
    for (QLineEdit *box : {m_name, m_unit, m_description, m_cost, m_salesPrice, m_vendor, m_barCode,
                           m_referenceNo, m_size, m_color, m_model, m_minimum, m_orderQuantity})
        connect(box, &QLineEdit::textChanged, this, &MaterialEdit::markChanged);
    // The lists accept typed text, so both a new selection and edited text count as changes.
    for (QComboBox *list : {m_category, m_type, m_manufacturer}) {
        connect(list, &QComboBox::currentIndexChanged, this, &MaterialEdit::markChanged);
        connect(list, &QComboBox::editTextChanged, this, &MaterialEdit::markChanged);
    }
    connect(m_warranty, &QDateEdit::dateChanged, this, &MaterialEdit::markChanged);
    connect(m_notes, &QPlainTextEdit::textChanged, this, &MaterialEdit::markChanged);
}

void MaterialEdit::markChanged()
{
    // m_loading is set while openItem fills the widgets, so their change signals do not enable OK.
    if (!m_loading)
        m_ok->setEnabled(true);
}

// --- Opening -----------------------------------------------------------------------

void MaterialEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The item is opened only on the first show, after the caller has had the chance to set fields
    // such as pbTekKey. Later shows load nothing again.
    if (m_opened)
        return;
    m_opened = true;
    openItem();
}

void MaterialEdit::openItem()
{
    m_loading = true;
    ItemForm form;
    try {
        // The category, type and vendor fields are passed as defaults for the record; pbTekKey
        // then takes the key the record reports.
        m_record.open(pbTekKey, {pbCategory, pbType, pbVendor});
        pbTekKey = m_record.key();
        form = m_record.form();
        showItem(form);
        fillLists(form);
        showStoredPhoto(m_record.photo());
        if (!m_record.isNew())
            m_onHand->setText(ValueText(OnHandTotal(pbTekKey)));
        m_labels->setEnabled(!m_record.isNew());
    } catch (const DataError &error) {
        m_loading = false;
        ShowMessage(error.description());
        // The close is posted to the event loop so that it happens after showEvent returns.
        // m_closing keeps closeEvent from asking to save.
        QTimer::singleShot(0, this, [this] {
            m_closing = true;
            closeFrame();
        });
        return;
    }
    showLocations();
    m_tabs->setCurrentIndex(General);
    setWindowTitle(form.name.isEmpty() ? QStringLiteral("New Item") : form.name);
    // The vendor button works only when a picker has been installed.
    m_vendorButton->setEnabled(static_cast<bool>(VendorPickerFunction()));
    ApplyFormFont(*this);
    // OK is cleared again after all loading, and m_loading drops last, so nothing set above counts
    // as an edit.
    m_ok->setEnabled(false);
    m_loading = false;
    m_name->setFocus(Qt::OtherFocusReason);
}

void MaterialEdit::showItem(const ItemForm &form)
{
    m_name->setText(form.name);
    m_unit->setText(form.unit);
    m_description->setText(form.description);
    m_cost->setText(form.cost);
    m_salesPrice->setText(form.salesPrice);
    m_vendor->setText(form.vendorName);
    // The box shows the vendor's name while m_vendorKey keeps its key; entry sends both.
    m_vendorKey = form.vendor;
    m_barCode->setText(form.barCode);
    m_referenceNo->setText(form.referenceNo);
    m_warranty->setDate(form.warranty);
    m_size->setText(form.size);
    m_color->setText(form.color);
    m_model->setText(form.model);
    m_notes->setPlainText(form.notes);
    m_minimum->setText(form.minimum);
    m_orderQuantity->setText(form.orderQuantity);
}

void MaterialEdit::fillLists(const ItemForm &form)
{
    FillEntries(m_category, CatalogueTree(QStringLiteral("MaterialGroup")));
    FillEntries(m_type, CatalogueTree(QStringLiteral("MaterialType")));
    FillEntries(m_manufacturer, CatalogueTree(QStringLiteral("Manufacturer")));
    // Selection comes after filling and matches the stored keys against each entry's item data.
    SelectByItemData(m_category, form.category);
    SelectByItemData(m_type, form.type);
    SelectByItemData(m_manufacturer, form.manufacturer);
}

void MaterialEdit::showStoredPhoto(const QByteArray &bytes)
{
    // Reset first, so an empty, too short or unreadable stored photo leaves no earlier picture
    // behind. Two bytes or fewer count as no photo.
    m_picture = FittedPicture();
    if (bytes.size() > 2)
        m_picture = ReadPictureBytes(bytes, m_photoFrame->size(), TwipsToPixelsX(kPhotoMarginTwips, this));
    if (m_picture.image.isNull()) {
        m_photo->clear();
        m_photo->hide();
        return;
    }
    m_photo->setGeometry(m_picture.placement);
    m_photo->setPixmap(QPixmap::fromImage(m_picture.image));
    m_photo->show();
}

void MaterialEdit::showLocations()
{
    QList<LocationOnHand> locations;
    // For a key that is not positive nothing is queried, and the grid shows one empty row.
    if (pbTekKey > 0) {
        try {
            locations = OnHandByLocation(pbTekKey);
        } catch (const DataError &) {
            return; // the failed query was handled by OpenQuery; the grid stays as it was
        }
    }
    m_locations->clearContents();
    // At least one row is kept: three locations give three rows, and none gives one blank row.
    m_locations->setRowCount(std::max<int>(1, static_cast<int>(locations.size())));
    for (int row = 0; row < locations.size(); ++row) {
        const LocationOnHand &location = locations.at(row);
        m_locations->setItem(row, 0, new QTableWidgetItem(QString::number(location.location)));
        m_locations->setItem(row, 1, new QTableWidgetItem(location.path));
        auto *quantity = new QTableWidgetItem(ValueText(location.quantity));
        quantity->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_locations->setItem(row, 2, quantity);
    }
}

// --- History pages -------------------------------------------------------------------

void MaterialEdit::pageChanged(int index)
{
    if (index == General) {
        // Returning to the general page refreshes the locations only once a movement has been
        // saved in this dialog, since saving one can change the quantities there.
        if (pbOkAction)
            showLocations();
        return;
    }
    // Each history page loads once, on its first visit with a stored key; later reloads come from
    // openMovement.
    if (index > General && index < PageCount && pbTekKey > 0 && !m_historyLoaded[index])
        loadHistory(static_cast<Page>(index));
}

void MaterialEdit::loadHistory(Page page)
{
    const HistoryPage &history = History(page);
    EditGrid *grid = m_grids[page];
    const FormFont &font = FormFont::current();
    grid->TotalVisible = true;
    grid->ActNumber = 2;
    grid->ActRateNumber = 3;
    grid->ActAmountNumber = 4;
    grid->EstNumber = 0;
    grid->EstRateNumber = 0;
    grid->NegativeColor = QColor(255, 0, 0);
    grid->PositiveColor = QColor(0, 0, 0);
    grid->FontName = font.name;
    grid->FontSize = font.size;
    grid->FontCharSet = font.charset;
    grid->Show_Recordset(ItemHistorySql(history.query, pbTekKey));

    // Widths and captions are given per column, applied only up to the grid's column count and at
    // most 11 columns. captions[0] is never used because the header loop starts at 1.
    const int widths[] = {0, 1000, history.quantityWidth, 1100, 1100, 2800,
                          0, 0,    history.column8Width,  0,    500};
    const QString captions[] = {QString(),
                                QStringLiteral("Date"),
                                QStringLiteral("Quantity"),
                                QStringLiteral("Price"),
                                QStringLiteral("Amount"),
                                history.column5};
    for (int column = 0; column < grid->Cols() && column < 11; ++column)
        grid->setColWidth(column, widths[column]);
    for (int column = 1; column < 6; ++column)
        grid->setTextMatrix(0, column, captions[column]);
    grid->setTextMatrix(0, 8, history.column8);
    grid->setTextMatrix(0, 10, QString());
    grid->setRows(grid->Rows() + 1);
    grid->TotalPos(QStringLiteral("Total cost: "), 0, 1100, 3200);
    // Only receiving and shipping have a row mark. Each data row from 1 on whose column 10 matches
    // is coloured, and a row whose column-0 key is in the overdue set gets the warning colours
    // instead. For example, a "Rent" row with key "1234" takes the warning background and text if
    // 1234 is overdue, and markColour otherwise.
    if (!history.rowMark.isEmpty()) {
        // Rents and loans past their return date stand out from the others.
        const QSet<qint32> overdue = OverdueRentKeys(pbTekKey, QDate::currentDate());
        const WarningColours &warning = OverdueColours();
        for (int row = 1; row < grid->Rows(); ++row) {
            if (grid->TextMatrix(row, 10) != history.rowMark)
                continue;
            const bool late = overdue.contains(static_cast<qint32>(ToDouble(grid->TextMatrix(row, 0))));
            grid->setRowColor(row, late ? warning.background : history.markColour);
            if (late)
                grid->setRowTextColor(row, warning.text);
        }
    }
    grid->setRow(1);
    grid->setCol(1);
    m_historyLoaded[page] = true;
}

void MaterialEdit::openMovement(Page page)
{
    // Movements belong to a stored item, so an unsaved one opens nothing.
    if (pbTekKey <= 0)
        return;
    EditGrid *grid = m_grids[page];
    const int row = grid->Row();
    // The movement key comes from column 0 of the current row; the header row gives 0.
    const qint32 actKey = row > 0 ? static_cast<qint32>(ToDouble(grid->TextMatrix(row, 0))) : 0;

    frmMatAction dialog(this);
    dialog.pbRegim = History(page).regim;
    dialog.pbActKey = actKey;
    dialog.pbMatKey = pbTekKey;
    dialog.pbLocation = pbLocation;
    if (page == Receiving)
        dialog.pbVendor = m_vendorKey;
    ShowModal(dialog);
    if (!dialog.pbOk)
        return;
    // After a saved movement, the page is reloaded and the same movement reselected. pbOkAction
    // makes leaving the dialog, or returning to the general page, refresh the list and the
    // locations.
    loadHistory(page);
    grid->FindKey(actKey);
    grid->setCol(1);
    pbOkAction = true;
    ShowCommandStatus(this, dialog.pbNotice);
}

// --- Vendor and photo ------------------------------------------------------------------

void MaterialEdit::chooseVendor()
{
    const VendorPicker &picker = VendorPickerFunction();
    if (!picker)
        return;
    const QSize size = CompanyPickerSize(this);
    const QRect editor(mapToGlobal(QPoint(0, 0)), this->size());
    const QRect box(m_vendor->mapToGlobal(QPoint(0, 0)), m_vendor->size());
    // Without a screen the rect is empty, so VendorPickerGeometry sees top 0 and height 0. It then
    // places the picker above the box whenever the box's top is greater than 0.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
    const qint32 chosen =
        picker(m_vendorKey, VendorPickerGeometry(editor, box, screen, size, WindowFrameMargins(this),
                                                 TwipsToPixelsX(kPickerOffsetTwips, this)));
    // A positive key is a choice. It replaces the vendor only when CompanyDisplayName finds a
    // non-empty name; otherwise the old vendor stays.
    if (chosen > 0) {
        try {
            const QString name = CompanyDisplayName(chosen).value_or(QString());
            if (!name.isEmpty()) {
                m_vendor->setText(name);
                m_vendorKey = chosen;
            }
        } catch (const DataError &error) {
            ShowMessage(error.description());
        }
    }
    // OK is enabled even when the picker returns no choice.
    m_ok->setEnabled(true);
}

void MaterialEdit::chooseImage()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = PictureFileFilter();
    request.parent = this;
    const QString path = Prompts::instance().openFileName(request);
    // An empty path also clears m_picturePath, so save then stores no new photo.
    if (path.isEmpty()) {
        m_picturePath.clear();
        return;
    }
    FittedPicture picture =
        ReadPictureFile(path, m_photoFrame->size(), TwipsToPixelsX(kPhotoMarginTwips, this));
    // A file that cannot be read keeps the current picture and path.
    if (picture.image.isNull()) {
        ShowMessage(picture.error, QStringLiteral("Error Message"), PromptIcon::Critical);
        return;
    }
    // The path is kept because save passes it to PhotoBytes to read the photo again.
    m_picturePath = path;
    m_picture = std::move(picture);
    m_photo->setGeometry(m_picture.placement);
    m_photo->setPixmap(QPixmap::fromImage(m_picture.image));
    m_photo->show();
    m_ok->setEnabled(true);
}

// --- Printing -----------------------------------------------------------------------------

void MaterialEdit::printClicked()
{
    const int page = m_tabs->currentIndex();
    if (page == General) {
        printCard();
        return;
    }
    // Any other tab is a history page, printed from its grid. For example, an item named "Drill"
    // on the transfer tab gets the title "Transfer  of the Drill between locations".
    const HistoryPage &history = History(page);
    EditGrid *grid = m_grids[page];
    grid->Total = history.printTotal;
    grid->PreviewGrid(history.titleHead + m_name->text().trimmed() + history.titleTail);
}

void MaterialEdit::printCard()
{
    QPrinter &printer = ProgramPrinter();
    const QPageLayout::Orientation orientation = printer.pageLayout().orientation();
    // step records how far the card got, so a failure reports its stage; an exception while adding
    // the vendor gives "Error point #4".
    int step = 0;
    try {
        step = 1;
        RecordCard card(m_name->text().trimmed());
        step = 2;
        card.addRow();
        card.addPair(QStringLiteral("On Hand"), m_onHand->text(), RecordCard::kNumberWidth);
        card.addPair(QStringLiteral(" Unit"), m_unit->text());
        card.addPair(QStringLiteral("Cost"), m_cost->text(), RecordCard::kNumberWidth);
        step = 3;
        card.addRow();
        card.addPair(QStringLiteral("Sales price"), m_salesPrice->text(), RecordCard::kNumberWidth);
        card.addPair(QStringLiteral("Category"), m_category->currentText());
        step = 4;
        card.addRow();
        card.addPair(QStringLiteral("Type"), m_type->currentText());
        card.addPair(QStringLiteral("Vendor"), m_vendor->text());
        step = 5;
        card.addRow();
        card.addPair(QStringLiteral(" Description"), m_description->text());
        card.addPair(QStringLiteral("Bar code"), m_barCode->text());
        step = 6;
        card.addFooterHeading(QStringLiteral("Notes"));
        // Each line of the notes becomes its own footer text, 4000 wide.
        for (const QString &line : m_notes->toPlainText().split(QLatin1Char('\n')))
            card.addFooterText(line, 4000);
        step = 7;
        card.show(this);
    } catch (const std::exception &) {
        ShowMessage(QStringLiteral("Error point #") + QString::number(step));
        // Puts back the page orientation read before the card was built.
        printer.setPageOrientation(orientation);
        try {
            ShowDbErrors();
        } catch (const DataError &) {
            // No database error behind this failure.
        }
    }
}

// --- Saving and closing ---------------------------------------------------------------

ItemEntry MaterialEdit::entry() const
{
    ItemEntry entry;
    entry.name = m_name->text();
    entry.unit = m_unit->text();
    entry.description = m_description->text();
    entry.cost = m_cost->text();
    entry.salesPrice = m_salesPrice->text();
    entry.category = ChoiceOf(m_category);
    entry.type = ChoiceOf(m_type);
    entry.manufacturer = ChoiceOf(m_manufacturer);
    // The vendor goes out as the key chosen in the picker plus the text now in the box.
    entry.vendor = m_vendorKey;
    entry.vendorText = m_vendor->text();
    entry.barCode = m_barCode->text();
    entry.referenceNo = m_referenceNo->text();
    entry.warranty = m_warranty->date();
    entry.size = m_size->text();
    entry.color = m_color->text();
    entry.model = m_model->text();
    entry.notes = m_notes->toPlainText();
    entry.minimum = m_minimum->text();
    entry.orderQuantity = m_orderQuantity->text();
    entry.onHand = m_onHand->text();
    return entry;
}

void MaterialEdit::okClicked()
{
    if (!save())
        return;
    // Set before closing so closeEvent does not ask to save again.
    m_closing = true;
    closeFrame();
}

bool MaterialEdit::save()
{
    ItemEntry item = entry();
    ItemSaveResult result;
    try {
        // The photo is read before anything is written, so a file that
        // cannot be read leaves the database as it was.
        if (!m_picturePath.isEmpty())
            item.photo = PhotoBytes(m_picturePath, m_picture, m_photoFrame->size(),
                                    m_photoFrame->palette().color(QPalette::Window));
        result = m_record.save(item);
    } catch (const DataError &error) {
        ShowMessage(error.description(), QStringLiteral("Error Message"), PromptIcon::Critical);
        return false;
    }
    // On a refused save, the message is shown and focus moves to the field it names. OK is
    // disabled, so closing will not ask to save again until another edit.
    if (!result.saved) {
        ShowMessage(result.message);
        switch (result.focus) {
        case ItemField::Name:
            m_name->setFocus(Qt::OtherFocusReason);
            break;
        case ItemField::Cost:
            m_cost->setFocus(Qt::OtherFocusReason);
            break;
        case ItemField::SalesPrice:
            m_salesPrice->setFocus(Qt::OtherFocusReason);
            break;
        case ItemField::Minimum:
            m_minimum->setFocus(Qt::OtherFocusReason);
            break;
        case ItemField::OrderQuantity:
            m_orderQuantity->setFocus(Qt::OtherFocusReason);
            break;
        case ItemField::None:
            break;
        }
        m_ok->setEnabled(false);
        pbOk = false;
        return false;
    }

    // These are also the defaults openItem passes to m_record.open.
    pbCategory = result.category;
    pbType = result.type;
    // Only a newly created item takes the returned key and is offered an initial receiving.
    if (pbTekKey == 0) {
        pbTekKey = result.key;
        if (pbTekKey > 0)
            offerInitialReceiving();
    }
    // After a save, the list is refreshed together with its tree; closeEvent refreshes without it.
    refreshList(true);
    m_ok->setEnabled(false);
    pbOk = true;
    return true;
}

void MaterialEdit::offerInitialReceiving()
{
    if (!AskYesNo(kInitialReceivingQuestion))
        return;
    // Switching tabs first lets pageChanged load the receiving page, now that the item has a key,
    // before openMovement reads its grid.
    m_tabs->setCurrentIndex(Receiving);
    openMovement(Receiving);
}

void MaterialEdit::refreshList(bool refreshTree)
{
    // An installed refresh takes precedence; otherwise an open "Material" list window is told, and
    // with neither, nothing happens.
    if (const ListRefresh &refresh = ListRefreshFunction()) {
        refresh(pbLastKey, pbTekKey, pbTopRow, refreshTree);
        return;
    }
    if (PersonListF *list = PersonListF::openWindowOfKind(QStringLiteral("Material")))
        list->AfterEdit(pbLastKey, pbTekKey, pbTopRow, refreshTree);
}

void MaterialEdit::reject()
{
    // Cancel, and Escape through QDialog, end here, and the MDI frame is closed too. m_closing
    // stays false, so closeEvent still asks to save when OK is enabled.
    pbOk = false;
    closeFrame();
}

void MaterialEdit::closeFrame()
{
    // The result is set before closing so that it reflects pbOk. Inside an MDI sub window, the
    // frame is closed so the window goes with the dialog.
    setResult(pbOk ? QDialog::Accepted : QDialog::Rejected);
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void MaterialEdit::closeEvent(QCloseEvent *event)
{
    // m_closing makes the save question come at most once, and skips it after OK or a failed open.
    if (!m_closing) {
        m_closing = true;
        if (m_ok->isEnabled()) {
            // The window is brought forward so the question is seen beside its own item.
            auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
            if (frame && frame->mdiArea())
                frame->mdiArea()->setActiveSubWindow(frame);
            raise();
            activateWindow();
            // The save result is not checked: the window closes even if the save is refused.
            if (AskSave())
                save();
        }
        // A movement saved without saving the item still refreshes the list, without its tree.
        if (!pbOk && pbOkAction)
            refreshList(false);
    }
    setResult(pbOk ? QDialog::Accepted : QDialog::Rejected);
    event->accept();
}
