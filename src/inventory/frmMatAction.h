#pragma once

#include "inventory/StockMovement.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class ScanInput;
class UpDownButtons;

// The stock movement dialog: creates, edits, deletes and returns one
// receiving, shipping or transfer. The caller sets the pb inputs, shows it
// modally and reads pbOk; every showing opens the movement afresh.
class frmMatAction : public QDialog
{
    Q_OBJECT

public:
    explicit frmMatAction(QWidget *parent = nullptr);

    QString pbRegim;         // "Receiving", "Shipping" or "Transfer"
    qint32 pbActKey = 0;     // the movement; 0 = a new one
    qint32 pbMatKey = 0;     // the item; 0 = chosen in the dialog
    qint32 pbLocation = 0;   // new: destination of a receiving, source of a shipping or transfer
    qint32 pbLocationTo = 0; // new transfer: destination
    qint32 pbVendor = 0;     // new receiving or shipping: the company
    bool pbOk = false;       // out: a movement was saved, deleted or returned
    QString pbNotice;        // out: the item fell below its minimum through it (for the status bar)

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openMovement();
    void showKind(MovementKind kind);
    void showMovement(MovementKind kind);
    void showItem();
    void okClicked();
    void returnClicked();
    void focusField(MovementField field);
    void closeLater();
    // A scanned bar code picks the item that holds it.
    void pickScannedItem(const QString &code);

    StockMovement m_movement;

    QDateEdit *m_date;
    QComboBox *m_material;
    QLineEdit *m_quantity;
    UpDownButtons *m_quantityUpDown;
    QLineEdit *m_price;
    UpDownButtons *m_priceUpDown;
    QLabel *m_sourceLabel;
    QComboBox *m_source;
    QLabel *m_destinationLabel;
    QComboBox *m_destination;
    QCheckBox *m_rent;
    QLabel *m_rentLabel;
    QDateEdit *m_dateBack;
    QPushButton *m_return;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    ScanInput *m_scan;
};
