/*
 * Tests the two implementations behind Prompts::instance(). ScriptedPrompts installs itself for
 * its lifetime, answers from queued scripts and records messages, modal windows, file requests and
 * every unscripted call. QtPrompts, the default, shows real message boxes and file dialogs. To
 * drive those real dialogs, whenModal starts a zero-delay timer before the blocking call. The
 * timer fires inside the dialog's own event loop, where it reads or answers the active modal
 * widget, so the test handles modal windows without a second thread.
 */
#include "shell/Prompts.h"
#include "shell/QtPrompts.h"

#include "ScriptedPrompts.h"
#include "TestHome.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// The registrations let the prompt enums serve as columns in data-driven rows.
Q_DECLARE_METATYPE(PromptButtons)
Q_DECLARE_METATYPE(PromptAnswer)

namespace {

// A small modal window in the program's manner: a field, OK and Cancel.
class NameDialog : public QDialog
{
public:
    // Only an OK button is wired, to accept. The object names are what ScriptedPrompts records for
    // modal windows and what handlers use to find the field and the button.
    NameDialog()
    {
        setObjectName(QStringLiteral("frmName"));
        txtName = new QLineEdit(this);
        txtName->setObjectName(QStringLiteral("txtName"));
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("cmdOK"));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }

    QLineEdit *txtName;
};

// Runs the handler on the modal window that opens next, once it is shown; a
// window of the wrong kind is closed so that the test cannot hang.
template <class Window> void whenModal(std::function<void(Window &)> handler)
{
    // A zero delay runs the lambda at the next pass of an event loop, which is the modal loop
    // started by the call that follows whenModal. The handler is copied into the lambda.
    QTimer::singleShot(0, [handler] {
        QWidget *active = QApplication::activeModalWidget();
        // Another kind of modal window is closed so that the blocking call returns and the test
        // fails on its comparisons instead of waiting.
        if (auto *window = qobject_cast<Window *>(active))
            handler(*window);
        else if (active)
            active->close();
    });
}

} // namespace

class TestPrompts : public QObject
{
    Q_OBJECT

private slots:
    void scriptedPromptsAreInstalledForTheirLifetime()
    {
        // Outside any ScriptedPrompts scope, the instance is the Qt implementation.
        QVERIFY(dynamic_cast<QtPrompts *>(&Prompts::instance()));
        {
            ScriptedPrompts prompts;
            // Constructing ScriptedPrompts makes it the instance at once.
            QCOMPARE(&Prompts::instance(), &prompts);
            // The one queued Ok answers the one message. ShowMessage fills a PromptMessage whose
            // buttons and default are both Ok.
            prompts.queueAnswer(PromptAnswer::Ok);
            QCOMPARE(
                ShowMessage(QStringLiteral("Saved."), QStringLiteral("Stocklane"), PromptIcon::Information),
                PromptAnswer::Ok);

            QCOMPARE(prompts.messages().size(), 1);
            const PromptMessage &shown = prompts.messages().first();
            QCOMPARE(shown.text, QStringLiteral("Saved."));
            QCOMPARE(shown.title, QStringLiteral("Stocklane"));
            QCOMPARE(shown.buttons, PromptButtons::Ok);
            QCOMPARE(shown.icon, PromptIcon::Information);
            QCOMPARE(shown.defaultButton, PromptAnswer::Ok);
            // allScriptsUsed holds once every queued answer has been taken.
            QVERIFY(prompts.allScriptsUsed());
        }
        // Leaving the scope puts the Qt implementation back.
        QVERIFY(dynamic_cast<QtPrompts *>(&Prompts::instance()));
    }

    void modalHookRunsTheScriptedHandler()
    {
        ScriptedPrompts prompts;
        NameDialog dialog;
        // The handler receives the dialog while it is shown. It types into the field and clicks
        // OK, which accepts the dialog, and ShowModal gives the handler's return value. A dialog
        // that is not visible yields Rejected.
        prompts.queueModal([](QDialog &shown) {
            if (!shown.isVisible())
                return int(QDialog::Rejected);
            QTest::keyClicks(shown.findChild<QLineEdit *>(QStringLiteral("txtName")), QStringLiteral("Bolt"));
            QTest::mouseClick(shown.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        // A bare result for the second ShowModal, with no handler touching the window.
        prompts.queueModalResult(QDialog::Rejected);

        QCOMPARE(ShowModal(dialog), int(QDialog::Accepted));
        QCOMPARE(dialog.txtName->text(), QStringLiteral("Bolt"));
        QVERIFY(!dialog.isVisible());

        // A handler that leaves the window open: it is closed with that result.
        QCOMPARE(ShowModal(dialog), int(QDialog::Rejected));
        // The scripted prompts closed the window themselves and left Rejected as its result.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        // Each modal call is recorded by the dialog's object name, in call order.
        QCOMPARE(prompts.modalDialogs(), QStringList({QStringLiteral("frmName"), QStringLiteral("frmName")}));
        QVERIFY(prompts.unscripted().isEmpty());
    }

    void unscriptedCallsTakeTheSafeWayOutAndAreListed()
    {
        ScriptedPrompts prompts;
        PromptMessage question;
        question.text = QStringLiteral("Are you sure you want to delete this record?");
        question.buttons = PromptButtons::YesNo;
        question.icon = PromptIcon::Question;
        question.defaultButton = PromptAnswer::No;
        FileDialogRequest open;
        open.title = QStringLiteral("Open");
        FileDialogRequest save;
        save.title = QStringLiteral("Backup");
        NameDialog dialog;

        // With nothing queued, each call gives its fallback: the message's default button No,
        // empty file names, no font, and Rejected for the modal window.
        QCOMPARE(Prompts::instance().message(question), PromptAnswer::No);
        QCOMPARE(Prompts::instance().openFileName(open), QString());
        QCOMPARE(Prompts::instance().saveFileName(save), QString());
        QVERIFY(!Prompts::instance().chooseFont(FontDialogRequest()));
        QCOMPARE(ShowModal(dialog), int(QDialog::Rejected));

        // Each unscripted call is listed as its method name followed by the message text or
        // request title. The font request has no title, so nothing follows its colon.
        const QStringList expected{
            QStringLiteral("message: Are you sure you want to delete this record?"),
            QStringLiteral("openFileName: Open"),
            QStringLiteral("saveFileName: Backup"),
            QStringLiteral("chooseFont: "),
            QStringLiteral("showModal: frmName"),
        };
        QCOMPARE(prompts.unscripted(), expected);
        // File requests are kept in call order, each with a flag telling a save from an open.
        QCOMPARE(prompts.fileRequests().size(), 2);
        QVERIFY(!prompts.fileRequests().at(0).save);
        QVERIFY(prompts.fileRequests().at(1).save);
        QCOMPARE(prompts.fileRequests().at(1).request.title, QStringLiteral("Backup"));
    }

    void qtMessageBoxShowsWhatWasAsked_data()
    {
        QTest::addColumn<PromptButtons>("buttons");
        QTest::addColumn<PromptAnswer>("defaultButton");
        QTest::addColumn<int>("expectedButtons");
        QTest::addColumn<int>("clicked"); // a standard button, or 0 for Escape
        QTest::addColumn<PromptAnswer>("answer");

        // The default button is what Enter would pick, but Escape answers with the negative
        // button. On Yes/No, Escape gives No; on OK/Cancel, it gives Cancel even though Ok is the
        // default.
        QTest::newRow("ok") << PromptButtons::Ok << PromptAnswer::Ok << int(QMessageBox::Ok)
                            << int(QMessageBox::Ok) << PromptAnswer::Ok;
        QTest::newRow("question, yes")
            << PromptButtons::YesNo << PromptAnswer::No << int(QMessageBox::Yes | QMessageBox::No)
            << int(QMessageBox::Yes) << PromptAnswer::Yes;
        QTest::newRow("question, escape") << PromptButtons::YesNo << PromptAnswer::No
                                          << int(QMessageBox::Yes | QMessageBox::No) << 0 << PromptAnswer::No;
        QTest::newRow("yes no cancel, no") << PromptButtons::YesNoCancel << PromptAnswer::Cancel
                                           << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                           << int(QMessageBox::No) << PromptAnswer::No;
        QTest::newRow("ok cancel, escape")
            << PromptButtons::OkCancel << PromptAnswer::Ok << int(QMessageBox::Ok | QMessageBox::Cancel) << 0
            << PromptAnswer::Cancel;
        QTest::newRow("retry") << PromptButtons::RetryCancel << PromptAnswer::Retry
                               << int(QMessageBox::Retry | QMessageBox::Cancel) << int(QMessageBox::Retry)
                               << PromptAnswer::Retry;
    }

    void qtMessageBoxShowsWhatWasAsked()
    {
        QFETCH(PromptButtons, buttons);
        QFETCH(PromptAnswer, defaultButton);
        QFETCH(int, expectedButtons);
        QFETCH(int, clicked);

        PromptMessage message;
        message.text = QStringLiteral("Save or don't save?");
        // The title keeps its trailing space, and the check below proves it reaches the box
        // unchanged.
        message.title = QStringLiteral("Save or not ");
        message.buttons = buttons;
        message.icon = PromptIcon::Question;
        message.defaultButton = defaultButton;

        QMessageBox::StandardButtons shownButtons;
        QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
        QString shownTitle;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        // Buttons, default, title and icon are read while the box is still open. Only then is the
        // box answered.
        whenModal<QMessageBox>([&](QMessageBox &box) {
            shownButtons = box.standardButtons();
            shownDefault = box.standardButton(box.defaultButton());
            shownTitle = box.windowTitle();
            shownIcon = box.icon();
            // A non-zero value is turned back into its standard button and clicked; zero sends
            // Escape to the box instead.
            if (clicked)
                box.button(QMessageBox::StandardButton(clicked))->click();
            else
                QTest::keyClick(&box, Qt::Key_Escape);
        });
        const PromptAnswer answer = QtPrompts().message(message);

        QCOMPARE(int(shownButtons), expectedButtons);
        QCOMPARE(shownTitle, QStringLiteral("Save or not "));
        QCOMPARE(shownIcon, QMessageBox::Question);
        // The requested default maps to the button shown as default: No, Cancel and Retry to
        // themselves, and any other, in these rows only Ok, to Ok.
        QCOMPARE(int(shownDefault), int(defaultButton == PromptAnswer::No       ? QMessageBox::No
                                        : defaultButton == PromptAnswer::Cancel ? QMessageBox::Cancel
                                        : defaultButton == PromptAnswer::Retry  ? QMessageBox::Retry
                                                                                : QMessageBox::Ok));
        // QTEST compares against the row's answer column without a separate fetch.
        QTEST(answer, "answer");
    }

    void qtSaveDialogProposesTheNameAndSuffix()
    {
        FileDialogRequest request;
        request.title = QStringLiteral("Backup");
        request.filter = QStringLiteral("ZIP archives (*.zip)");
        request.defaultSuffix = QStringLiteral("zip");
        request.directory = TestHome::folder();
        request.fileName = QStringLiteral("C_tallybok");
        request.confirmOverwrite = true;

        QString title;
        QString suffix;
        bool confirms = false;
        // Accepting the dialog without choosing a file takes the proposed name in the proposed
        // folder. Title, suffix and the overwrite option are read first.
        whenModal<QFileDialog>([&](QFileDialog &dialog) {
            title = dialog.windowTitle();
            suffix = dialog.defaultSuffix();
            confirms = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
            static_cast<QDialog &>(dialog).accept(); // QFileDialog::accept is protected
        });
        const QString chosen = QtPrompts().saveFileName(request);

        QCOMPARE(title, QStringLiteral("Backup"));
        QCOMPARE(suffix, QStringLiteral("zip"));
        QVERIFY(confirms);
        // Canonical paths are compared so that two spellings of the same folder, or a link to it,
        // still match.
        QCOMPARE(QFileInfo(QFileInfo(chosen).path()).canonicalFilePath(),
                 QFileInfo(TestHome::folder()).canonicalFilePath());
        // The default suffix is added to the proposed name, which has none of its own.
        QCOMPARE(QFileInfo(chosen).fileName(), QStringLiteral("C_tallybok.zip"));
    }
};

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
