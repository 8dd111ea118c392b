/*
 * Checks how MailLink turns an address, a subject and a body into a mailto link, and that
 * OpenMailMessage hands such a link to the opener installed with SetMailLinkOpener. The data rows
 * set the rules: "mailto:" is added unless the address already starts with it in any case, the
 * subject comes after "?" and the body after "?" or "&", and spaces become %20. A carriage return
 * in the body becomes a blank, so it too comes out as %20. No other character is changed or
 * checked.
 */
#include "mail/MailLink.h"

#include <QTest>

class TestMailLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void link_data();
    void link();
    void openHandsTheLinkToTheDesktop();
};

void TestMailLink::link_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain address, the editor's subject") << "ann@example.com"
                                                         << "From"
                                                         << ""
                                                         << "mailto:ann@example.com?subject=From";
    QTest::newRow("empty address still opens a message") << ""
                                                         << "From"
                                                         << ""
                                                         << "mailto:?subject=From";
    QTest::newRow("prefix in capitals kept, not doubled") << "MailTo:ann@example.com"
                                                          << "From"
                                                          << ""
                                                          << "MailTo:ann@example.com?subject=From";
    QTest::newRow("prefix alone") << "mailto:"
                                  << ""
                                  << ""
                                  << "mailto:";
    // Without the colon the text is not the prefix, so "mailto:" is put in front of all of it.
    QTest::newRow("six letters of the prefix are not the prefix") << "mailtoann@example.com"
                                                                  << ""
                                                                  << ""
                                                                  << "mailto:mailtoann@example.com";
    // Spaces inside the address are neither encoded nor trimmed; only subject and body spaces
    // become %20.
    QTest::newRow("address not changed or checked") << " not an address "
                                                    << ""
                                                    << ""
                                                    << "mailto: not an address ";
    QTest::newRow("two-word subject and body") << "a@b.c"
                                               << "Spring order"
                                               << "Dear Ann"
                                               << "mailto:a@b.c?subject=Spring%20order&body=Dear%20Ann";
    QTest::newRow("body without subject starts the query") << "a@b.c"
                                                           << ""
                                                           << "Hi there"
                                                           << "mailto:a@b.c?body=Hi%20there";
    // "\r\n" in the body gives "%20\n": the carriage return turns into a blank, which is then
    // encoded, and the line feed is kept.
    QTest::newRow("carriage return becomes a blank, line feed stays")
        << "a@b.c"
        << ""
        << "Line one\r\nLine two"
        << "mailto:a@b.c?body=Line%20one%20\nLine%20two";
    QTest::newRow("carriage return in the subject is kept") << "a@b.c"
                                                            << "A\rB"
                                                            << ""
                                                            << "mailto:a@b.c?subject=A\rB";
    // Trace: "50% & more?" only has its two spaces encoded, giving "50%%20&%20more?"; the existing
    // "%" and "&" are left as they are.
    QTest::newRow("no other character encoded") << "a@b.c"
                                                << "50% & more?"
                                                << "#1 & #2"
                                                << "mailto:a@b.c?subject=50%%20&%20more?&body=#1%20&%20#2";
}

void TestMailLink::link()
{
    QFETCH(QString, address);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    QCOMPARE(MailLink(address, subject, body), expected);
}

void TestMailLink::openHandsTheLinkToTheDesktop()
{
    QStringList opened;
    // A capturing opener replaces the desktop, so the links are collected instead of opened; the
    // empty opener afterwards removes it again.
    SetMailLinkOpener([&opened](const QString &link) { opened << link; });
    OpenMailMessage(QStringLiteral("MAILTO:bob@example.com"), QStringLiteral("From"), QString());
    OpenMailMessage(QString(), QStringLiteral("From"), QStringLiteral("a b"));
    SetMailLinkOpener({});
    // The upper-case prefix is kept as given, and an empty address still opens a message addressed
    // to no one.
    QCOMPARE(opened, (QStringList{QStringLiteral("MAILTO:bob@example.com?subject=From"),
                                  QStringLiteral("mailto:?subject=From&body=a%20b")}));
}

// No widgets are used, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestMailLink)
#include "tst_maillink.moc"
