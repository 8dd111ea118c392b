// The progress dialog of a set-up of the stock figures: it appears while an
// older file is set up, its Cancel button rolls the set-up back and leaves
// the file as it was, and it goes away with the pointer it pushed.

#include "shell/FigureSetUpDialog.h"

#include "TestHome.h"

#include "data/SqliteConnection.h"
#include "data/StockFigures.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {

// A file whose figures were never set up, with enough movements that the
// set-up reports its progress several times.
QString OlderFile()
{
    const QString path = TestHome::copyTemplate(QStringLiteral("older.mdb"));
    SqliteConnection db(path, SqliteConnection::StockUpkeep::Leave);
    db.execute(QStringLiteral("insert into Material (PKey, MaterialName) values (1, 'Widget')"));
    db.execute(QStringLiteral("insert into Location (GroupID, GroupName) values (1, 'A')"));
    db.execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
                              "insert into MaterialAction (MaterialKey, TypeAct, Quantity, FromLocation, "
                              "ToLocation) select 1, 0, 1, 0, 1 from n"));
    db.execute(QStringLiteral("drop table StockState"));
    return path;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFigureSetUpDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cancelButtonLeavesFileAsItWas();
    void finishedSetUpClosesDialog();
};

void TestFigureSetUpDialog::cancelButtonLeavesFileAsItWas()
{
    const QString path = OlderFile();
    const QByteArray before = FileBytes(path);

    FigureSetUpDialog progress(0);
    StockFigures::setSetUpProgress(&progress);
    const auto uninstall = qScopeGuard([] { StockFigures::setSetUpProgress(nullptr); });
    QApplication::setOverrideCursor(Qt::WaitCursor); // the command's busy pointer

    // Runs from the events the shown dialog handles during the set-up.
    bool clicked = false;
    QString label;
    Qt::CursorShape pointer = Qt::WaitCursor;
    QTimer clicker;
    clicker.setInterval(0);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        QProgressDialog *dialog = progress.dialog();
        if (clicked || !dialog || !dialog->isVisible())
            return;
        label = dialog->labelText();
        pointer = QApplication::overrideCursor()->shape();
        auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel"));
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        clicked = true;
    });
    clicker.start();
    QVERIFY_THROWS_EXCEPTION(StockFigures::SetUpCancelled, SqliteConnection{path});
    clicker.stop();

    QVERIFY(clicked);
    QVERIFY2(label.contains(QStringLiteral("older.mdb")), qPrintable(label));
    QCOMPARE(pointer, Qt::ArrowCursor);
    QVERIFY(!progress.dialog());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    QVERIFY(FileBytes(path) == before);

    // Opened again without a click, the figures are set up.
    SqliteConnection db(path);
    QCOMPARE(StockFigures::Inspect(db), StockFigures::Upkeep::Sound);
}

void TestFigureSetUpDialog::finishedSetUpClosesDialog()
{
    const QString path = OlderFile();
    FigureSetUpDialog progress(0);
    StockFigures::setSetUpProgress(&progress);
    const auto uninstall = qScopeGuard([] { StockFigures::setSetUpProgress(nullptr); });

    int largest = -1;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (progress.dialog())
            largest = std::max(largest, progress.dialog()->value());
    });
    watcher.start();
    {
        SqliteConnection db(path);
        QCOMPARE(StockFigures::Inspect(db), StockFigures::Upkeep::Sound);
    }
    watcher.stop();
    QVERIFY(largest > 0);
    QVERIFY(!progress.dialog());
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestFigureSetUpDialog)
#include "tst_figuresetupdialog.moc"
