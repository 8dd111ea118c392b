/*
 * Checks the built help pages on disk, without the viewer. For every topic number the windows
 * open, HelpTopicTarget must give a page and an anchor whose section has its own heading and
 * enough text. Every HTML page in the help folder must keep its ids unique, and each of its links
 * must name a file beside it and, with a fragment, an id on that page. The helpers read pages from
 * the help folder under the folder named by the templates environment variable and return the
 * first capture group of each regex match.
 */
#include "shell/HelpViewer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// The help pages as the build puts them beside the program.
QString HelpFolder()
{
    return QDir(qEnvironmentVariable("STOCKLANE_TEMPLATES")).filePath(QStringLiteral("help"));
}

QString PageText(const QString &name)
{
    // A page that cannot be opened reads as an empty string, so its checks fail on missing
    // sections or ids instead of stopping the run.
    QFile file(QDir(HelpFolder()).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QStringList Captures(const QString &text, const QString &pattern)
{
    QStringList found;
    // Matches are returned in page order and duplicates are kept, which is what lets linksLead
    // spot an id used twice.
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

QStringList Ids(const QString &page)
{
    // Only double-quoted id values are found; an id written with single quotes or none is not seen
    // by these checks.
    return Captures(PageText(page), QStringLiteral("\\bid=\"([^\"]*)\""));
}

} // namespace

class TestHelpPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyTopicHasItsSection_data();
    void everyTopicHasItsSection();
    void linksLead_data();
    void linksLead();
};

// The topic numbers the windows open with F1 and their Help buttons.
void TestHelpPages::everyTopicHasItsSection_data()
{
    QTest::addColumn<int>("topic");
    // The row names are the window descriptions, so a failing row tells which window's Help button
    // leads nowhere useful.
    const QList<QPair<const char *, int>> topics = {
        {"main window", 1000}, {"person list", 1010}, {"company list", 1012},  {"company editor", 1014},
        {"item list", 1015},   {"item editor", 1016}, {"receiving", 1017},     {"shipping", 1018},
        {"transfer", 1020},    {"import wizard", 1030}, {"user list", 1100},   {"document list", 2900}, {"stocktake", 3000},
    };
    for (const auto &[name, topic] : topics)
        QTest::newRow(name) << topic;
}

void TestHelpPages::everyTopicHasItsSection()
{
    QFETCH(int, topic);
    // The page and the section the help window opens for the topic.
    const QString target = HelpTopicTarget(topic);
    // For a target such as index.html#1015, section 0 gives index.html and section 1 onward gives
    // 1015. A target without '#' gives an empty anchor, which means the topic only opens the
    // contents and fails the check below.
    const QString page = target.section(QLatin1Char('#'), 0, 0);
    const QString anchor = target.section(QLatin1Char('#'), 1);
    QVERIFY2(!anchor.isEmpty(), qPrintable(QStringLiteral("topic %1 opens the contents").arg(topic)));
    // Keeps the text between the section tag with exactly this id and the next closing section
    // tag. A tag written with other attributes or spacing leaves the result empty, and a nested
    // section would end the text at its own closing tag.
    const QString section = PageText(page)
                                .section(QStringLiteral("<section id=\"%1\">").arg(anchor), 1, 1)
                                .section(QStringLiteral("</section>"), 0, 0);
    QVERIFY2(section.contains(QStringLiteral("<h2>")), "no section with its own heading");
    // The size counts markup as well as words, so 300 is a floor on the raw HTML of the section.
    QVERIFY2(section.size() > 300, "the section says too little to help");
}

void TestHelpPages::linksLead_data()
{
    QTest::addColumn<QString>("page");
    // Only .html files directly in the folder become rows. If index.html is not among them the
    // data function fails, and no row runs.
    const QStringList pages = QDir(HelpFolder()).entryList({QStringLiteral("*.html")}, QDir::Files);
    QVERIFY(pages.contains(QStringLiteral("index.html")));
    for (const QString &page : pages)
        QTest::newRow(qPrintable(page)) << page;
}

// Every link, picture and style sheet of a page names a file beside it and,
// with a fragment, an id on that page; no page names an id twice.
void TestHelpPages::linksLead()
{
    QFETCH(QString, page);
    const QStringList ids = Ids(page);
    // Any id used twice shrinks the set, so its size falls below the list's size.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());

    const QString text = PageText(page);
    // Both link targets and resource sources are collected; a page with neither fails the test.
    const QStringList targets = Captures(text, QStringLiteral("\\b(?:href|src)=\"([^\"]*)\""));
    QVERIFY(!targets.isEmpty());
    for (const QString &target : targets) {
        // Any colon rules out schemes such as http: or mailto: and also drive-letter paths, so
        // every target stays relative to the help folder.
        QVERIFY2(!target.contains(QLatin1Char(':')), qPrintable(target + ": the help works offline"));
        const QString file = target.section(QLatin1Char('#'), 0, 0);
        const QString fragment = target.section(QLatin1Char('#'), 1);
        // A fragment-only target such as #top has an empty file part and points into the page
        // itself.
        const QString linked = file.isEmpty() ? page : file;
        QVERIFY2(QFile::exists(QDir(HelpFolder()).filePath(linked)), qPrintable(target));
        // The linked page's ids are read from disk again for each fragment, so links into other
        // pages are checked against those pages.
        if (!fragment.isEmpty())
            QVERIFY2(Ids(linked).contains(fragment), qPrintable(page + ": " + target));
    }
}

QTEST_GUILESS_MAIN(TestHelpPages)
#include "tst_helppages.moc"
