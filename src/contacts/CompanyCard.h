#pragma once

#include "reports/RecordCard.h"

struct CompanyValues;

// The company card: the name as title, contacts, bank, phones, e-mail, web,
// credit limit and payment term in caption and value pairs, the parent when
// there is one, and the billing address in the footer.
RecordCard CompanyCard(const CompanyValues &values);
