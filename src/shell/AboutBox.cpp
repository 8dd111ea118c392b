/*
 * Builds the About dialog in its constructor and gives it two static helpers. VersionText turns
 * the compile-time version string into the three numbers shown. SystemInfoPrograms lists the
 * programs that startSystemInfo tries in order when its button is clicked. The link label hands an
 * activated link to OpenUrl instead of opening it itself, and OK closes the dialog through accept.
 */
#include "AboutBox.h"

#include "HelpViewer.h"
#include "MainForm1.h"
#include "Prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#ifndef STOCKLANE_VERSION
// Used when the build defines no version, so VersionText then shows 0.0.0.
#define STOCKLANE_VERSION "0.0.0"
#endif

namespace {

const char kMakerAddress[] = "https://www.example.com/stocklane";

} // namespace

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + ProductTitle());

    auto *title = new QLabel(ProductTitle(), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    title->setFont(titleFont);

    auto *version = new QLabel(QStringLiteral("Version ") + VersionText(), this);
    version->setObjectName(QStringLiteral("lblVersion"));

    auto *description =
        new QLabel(QStringLiteral("Stocklane   is   universal inventory tool for any case         "), this);
    description->setObjectName(QStringLiteral("lblDescription"));

    const QString address = QString::fromLatin1(kMakerAddress);
    // The address is HTML-escaped before it goes into both the href and the visible text, because
    // the label shows it as rich text.
    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()), this);
    link->setObjectName(QStringLiteral("lblLink"));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [](const QString &url) { OpenUrl(QUrl(url)); });

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is clicked when Enter is pressed in the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *systemInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    systemInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(systemInfo, &QPushButton::clicked, this, &frmAbout::startSystemInfo);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(systemInfo);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addWidget(description);
    layout->addWidget(link);
    layout->addLayout(buttons);
}

QString frmAbout::VersionText()
{
    // major.minor.revision of the build's version.
    const QStringList parts = QString::fromLatin1(STOCKLANE_VERSION).split(QLatin1Char('.'));
    const auto part = [&parts](int index) {
        return index < parts.size() ? parts[index] : QStringLiteral("0");
    };
    return part(0) + QLatin1Char('.') + part(1) + QLatin1Char('.') + part(parts.size() > 3 ? 3 : 2);
}

QStringList frmAbout::SystemInfoPrograms()
{
    return {QStringLiteral("hardinfo"), QStringLiteral("gnome-system-monitor"), QStringLiteral("kinfocenter"),
            QStringLiteral("xfce4-taskmanager")};
}

void frmAbout::startSystemInfo()
{
    for (const QString &program : SystemInfoPrograms()) {
        const QString path = QStandardPaths::findExecutable(program);
        // A program that is not on PATH, or that fails to start, moves the search on to the next
        // one; the first that starts ends the search and is not waited for.
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    // Reached only when none of the listed programs could be started.
    ShowMessage(QStringLiteral("System Information Is Unavailable At This Time"), windowTitle());
}
