/*
 * Holds the six completion lists of the company editor, one per CompletionKind, each backed by its
 * own file. The editor loads them all once and hands single lists to the boxes for typing. On
 * closing it offers the typed address, bank and payment term values, and each list that is offered
 * a non-empty value is saved.
 */
#include "contacts/CompanyCompletions.h"

namespace {

size_t IndexOf(CompletionKind kind)
{
    // The enum order must match the file order in the constructor: City, State, PostalCode,
    // Country, Bank and PaymentTerm map to indexes 0 to 5.
    return static_cast<size_t>(kind);
}

} // namespace

CompanyCompletions::CompanyCompletions()
    : m_lists{CompletionList(QStringLiteral("afcity.dat")), CompletionList(QStringLiteral("afstate.dat")),
              CompletionList(QStringLiteral("afzip.dat")),  CompletionList(QStringLiteral("afcountry.dat")),
              CompletionList(QStringLiteral("afbank.dat")), CompletionList(QStringLiteral("afterm.dat"))}
{
}

void CompanyCompletions::load()
{
    for (CompletionList &list : m_lists)
        list.load();
}

CompletionList &CompanyCompletions::list(CompletionKind kind)
{
    return m_lists[IndexOf(kind)];
}

void CompanyCompletions::learn(const AddressValues &values)
{
    const auto offer = [this](CompletionKind kind, const QString &value) {
        if (value.trimmed().isEmpty())
            return;
        CompletionList &target = list(kind);
        target.learn(value);
        // Each accepted value rewrites its file at once. A list offered two values, such as City
        // with a differing shipping city, is saved twice.
        target.save();
    };
    const auto offerShipping = [&offer](CompletionKind kind, const QString &shipping,
                                        const QString &billing) {
        if (shipping.trimmed() != billing.trimmed())
            offer(kind, shipping);
    };

    offer(CompletionKind::City, values.billingCity);
    offerShipping(CompletionKind::City, values.shippCity, values.billingCity);
    offer(CompletionKind::Country, values.billingCountry);
    offer(CompletionKind::PostalCode, values.billingPostalCode);
    offer(CompletionKind::State, values.billingState);
    offerShipping(CompletionKind::Country, values.shippCountry, values.billingCountry);
    offerShipping(CompletionKind::PostalCode, values.shippPostalCode, values.billingPostalCode);
    offerShipping(CompletionKind::State, values.shippState, values.billingState);
    offer(CompletionKind::Bank, values.bank);
    offer(CompletionKind::PaymentTerm, values.paymentTerm);
}
