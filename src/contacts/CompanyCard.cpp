/*
 * Builds the printable card of a company from the editor's values. The trimmed name is the title,
 * then come rows of one or two caption and value pairs, and the billing address forms the footer
 * lines. A column missing from the texts reads as empty text.
 */
#include "contacts/CompanyCard.h"

#include "contacts/CompanyRecord.h"

RecordCard CompanyCard(const CompanyValues &values)
{
    const auto text = [&values](const char *column) {
        return values.texts.value(QString::fromLatin1(column));
    };
    RecordCard card(values.name.trimmed());
    const auto row = [&card](const char *caption1, const QString &value1, const char *caption2,
                             const QString &value2) {
        card.addRow();
        card.addPair(QString::fromLatin1(caption1), value1);
        // A null second caption leaves the row with a single pair, as used for the parent company.
        if (caption2)
            card.addPair(QString::fromLatin1(caption2), value2);
    };
    row("Contact", text("Contact"), "Phone:", text("Phone1"));
    row("Bank", text("Bank"), "Account No", text("AccountNumber"));
    row("Alt. Contact", text("AltContact"), "FAX", text("Fax"));
    row("Email:", text("Email"), "Web:", text("Webpage"));
    row("Credit Limit", values.creditLimit, "Payment term", text("PaymentTerm"));
    if (values.parentTicked)
        row("Parent Company", values.parentName, nullptr, QString());

    card.addFooterHeading(QStringLiteral("Billing Address"));
    for (const char *line :
         {"BillingAddress1", "BillingAddress2", "BillingAddress3", "Phone2", "BillingCity"})
        card.addFooterText(text(line));
    // State and postal code share one line, so when both are empty the line still shows the comma.
    card.addFooterText(text("BillingState") + QStringLiteral(", ") + text("BillingPostalCode"));
    card.addFooterText(text("BillingCountry"));
    return card;
}
