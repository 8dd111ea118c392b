#pragma once

#include "inventory/ItemPhoto.h"
#include "inventory/ItemRecord.h"

#include <QDialog>
#include <QRect>

#include <array>
#include <functional>

class EditGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class UpDownButtons;

// The item editor: one item's fields and photo, its on-hand figures per
// location and its receiving, shipping and transfer histories. The opener
// sets the pb inputs and shows it (non-modal in the main window, or modally
// for the picker); it opens the item when first shown and closes after a
// save.
class MaterialEdit : public QDialog
{
    Q_OBJECT
    // Read by the open-window search, so one editor stays open per item.
    Q_PROPERTY(qint32 pbTekKey MEMBER pbTekKey)

public:
    explicit MaterialEdit(QWidget *parent = nullptr);
    ~MaterialEdit() override;

    qint32 pbTekKey = 0;     // in: the item, 0 = a new one; out: the saved item
    qint32 pbCategory = 0;   // in: category of a new item; out: as saved
    qint32 pbType = 0;       // in: type of a new item; out: as saved
    qint32 pbVendor = 0;     // in: vendor of a new item
    qint32 pbLocation = 0;   // the location of movements opened from here
    QString pbLastKey;       // handed back to the item list
    qint32 pbTopRow = 0;     // handed back to the item list
    bool pbOk = false;       // out: the item was saved
    bool pbOkAction = false; // a movement was saved from a history page

    // The company picker of the vendor "..." button: gets the current
    // vendor's key and the picker's place on the screen, returns the chosen
    // company's key (0 or less for none).
    using VendorPicker = std::function<qint32(qint32 currentVendor, const QRect &geometry)>;
    static void setVendorPicker(VendorPicker picker);

    // The item list refresh after a save or a movement; by default the open
    // item list window's AfterEdit.
    using ListRefresh =
        std::function<void(const QString &lastKey, qint32 key, qint32 topRow, bool refreshTree)>;
    static void setListRefresh(ListRefresh refresh);

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum Page { General, Receiving, Shipping, Transfer, PageCount };

    void buildGeneralPage(QWidget *page);
    QWidget *buildHistoryPage(Page page);
    void trackChanges();
    void markChanged();

    void openItem();
    void showItem(const ItemForm &form);
    void fillLists(const ItemForm &form);
    void showStoredPhoto(const QByteArray &bytes);
    void showLocations();

    void pageChanged(int index);
    void loadHistory(Page page);
    void openMovement(Page page);

    void chooseVendor();
    void chooseImage();
    void printClicked();
    void printCard();
    void okClicked();
    // Runs the save; true when the item was saved.
    bool save();
    void offerInitialReceiving();
    ItemEntry entry() const;
    void closeFrame();
    void refreshList(bool refreshTree);

    ItemRecord m_record;
    bool m_opened = false;
    bool m_loading = false;
    bool m_closing = false;
    bool m_locationsStale = false;
    std::array<bool, PageCount> m_historyLoaded{};
    qint32 m_vendorKey = 0; // the key the vendor box holds
    QString m_picturePath;  // chosen since opening
    FittedPicture m_picture;

    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_unit = nullptr;
    QLineEdit *m_description = nullptr;
    QLineEdit *m_cost = nullptr;
    QLineEdit *m_salesPrice = nullptr;
    UpDownButtons *m_costUpDown = nullptr;
    UpDownButtons *m_salesPriceUpDown = nullptr;
    QComboBox *m_category = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_manufacturer = nullptr;
    QLineEdit *m_vendor = nullptr;
    QToolButton *m_vendorButton = nullptr;
    QLineEdit *m_barCode = nullptr;
    QLineEdit *m_minimum = nullptr;
    QLineEdit *m_orderQuantity = nullptr;
    QLineEdit *m_referenceNo = nullptr;
    QDateEdit *m_warranty = nullptr;
    QLineEdit *m_size = nullptr;
    QLineEdit *m_color = nullptr;
    QLineEdit *m_model = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QLineEdit *m_onHand = nullptr;
    QLabel *m_photoFrame = nullptr;
    QLabel *m_photo = nullptr;
    QPushButton *m_imageButton = nullptr;
    QTableWidget *m_locations = nullptr;
    std::array<EditGrid *, PageCount> m_grids{};
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_labels = nullptr;
};

// Where the vendor picker opens: its inner area of pickerSize, placed so that
// its window with the frame the window manager adds (`frame`) starts
// `offset` to the right of the editor's left edge and just below the vendor
// box, or ends just above it when the box lies in the lower half of the
// screen: the picker never covers the box it fills. All in screen pixels.
QRect VendorPickerGeometry(const QRect &editor, const QRect &vendorBox, const QRect &screen,
                           const QSize &pickerSize, const QMargins &frame, int offset);

// The frame the window manager draws around the widget's window, which a
// picker it opens gets as well; none while the window is not shown.
QMargins WindowFrameMargins(const QWidget *widget);

// The company picker's size in pixels, from its settings (section
// "CompanyListM", keys "MWidth" and "MHeight" in twips, 8500 by 4500 when
// missing); the company editor places its parent picker by it too.
QSize CompanyPickerSize(const QWidget *widget);
