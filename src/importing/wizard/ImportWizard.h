#pragma once

#include "importing/ImportEngine.h"

#include <QWizard>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QWizardPage;

// The help topic of the import wizard.
inline constexpr int kImportHelpTopic = 1030;

// File > Import > Items... or Companies...: the wizard "frmImport" leads from
// the file through how it is read, the mapping of its columns, what becomes
// of existing records and the check of every row to the import and its
// summary. The work is the import engine's; the wizard only shows and asks.
class ImportWizard : public QWizard
{
    Q_OBJECT

public:
    enum PageId { FilePage, ReadPage, ColumnsPage, ExistingPage, CheckPage, SummaryPage };

    explicit ImportWizard(ImportKind kind, QWidget *parent = nullptr);
    ~ImportWizard() override;

    // How long a check or the writing runs before its progress shows.
    int pbProgressDelayMs = 500;
    // The import's summary once it ran; empty when nothing was imported.
    std::optional<ImportSummary> pbSummary;

    QSize sizeHint() const override;

    // The mapping of the file's columns as the user has it now.
    const std::optional<ImportMapping> &mapping() const { return m_mapping; }

private:
    QWizardPage *makeFilePage();
    QWizardPage *makeReadPage();
    QWizardPage *makeColumnsPage();
    QWizardPage *makeExistingPage();
    QWizardPage *makeCheckPage();
    QWizardPage *makeSummaryPage();

    void chooseFile();
    bool sampleFile(bool showError);
    void showReading();
    void readingChanged();
    void buildColumnFields();
    void showColumnFields();
    void columnFieldChosen(int column);
    void showPreview();
    void runCheck();
    void showCheck();
    void saveProblems();
    bool runImport();
    void showSummary();

    bool fileChosen() const;
    bool columnsComplete() const;
    bool checkComplete() const;
    ImportOptions currentOptions() const;

    ImportKind m_kind;
    QString m_path;
    CsvReadOptions m_read; // what the user chose; the rest found from the file
    std::optional<QChar> m_decimalMark;
    ImportFileSample m_sample;
    std::optional<ImportMapping> m_mapping;
    QStringList m_mappedHeader; // the header the mapping was made for
    ImportCheck m_check;
    bool m_checked = false;
    QString m_previewError;

    QLineEdit *m_file = nullptr;
    QComboBox *m_encoding = nullptr;
    QComboBox *m_separator = nullptr;
    QComboBox *m_decimal = nullptr;
    QLabel *m_readError = nullptr;
    QStandardItemModel *m_sampleModel = nullptr;
    QTableView *m_sampleGrid = nullptr;
    QTableView *m_previewGrid = nullptr;
    QTableView *m_problemGrid = nullptr;
    QWidget *m_columnFields = nullptr;
    QGridLayout *m_columnGrid = nullptr;
    QList<QComboBox *> m_fieldBoxes;
    QLabel *m_mappingError = nullptr;
    QStandardItemModel *m_previewModel = nullptr;
    QButtonGroup *m_existing = nullptr;
    QLabel *m_checkText = nullptr;
    QStandardItemModel *m_problemModel = nullptr;
    QCheckBox *m_skipProblems = nullptr;
    QLabel *m_summaryText = nullptr;
};

// Runs the wizard of a kind ("Material" or "Company") modally; the summary's
// line for the status bar, empty when nothing was imported.
QString RunImportWizard(ImportKind kind, QWidget *parent);
