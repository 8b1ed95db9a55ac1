#pragma once
// Values no record can hold, refused when a row is saved whatever screen typed them: the
// user is told which field and why, and the row stays in edit with what was typed.

namespace Platform::TableStore {
class DataSet;
}

// A weight, a price or an amount below 0 in a field of the row that was set or changed in
// this edit ("Birth Weight", "Weight", "Purchase Price", "Unit_Cost", "Amount" ...): a
// warning naming the field, and the post ends silently. Fields the row does not have are
// skipped; a negative value stored earlier and left alone keeps the row editable.
void RefuseNegativeAmounts(const Platform::TableStore::DataSet& dataSet);
