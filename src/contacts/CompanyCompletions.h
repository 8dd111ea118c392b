#pragma once

#include "contacts/CompletionList.h"

#include <array>

// The six completion lists of the company editor and what it learns into them
// when it closes.
enum class CompletionKind { City, State, PostalCode, Country, Bank, PaymentTerm };

// The address values an editor closes with, as typed.
struct AddressValues
{
    QString billingCity, billingState, billingPostalCode, billingCountry;
    QString shippCity, shippState, shippPostalCode, shippCountry;
    QString bank, paymentTerm;
};

class CompanyCompletions
{
public:
    CompanyCompletions();

    // Reads all six files.
    void load();

    CompletionList &list(CompletionKind kind);

    // Learns the billing values, each shipping value that differs from its
    // billing counterpart (both trimmed), the bank and the payment term; every
    // list that was offered a non-empty value is rewritten. Files that cannot
    // be written are passed over in silence.
    void learn(const AddressValues &values);

private:
    std::array<CompletionList, 6> m_lists;
};
