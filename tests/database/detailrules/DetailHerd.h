#pragma once
// The animal-rules herd with the real calculations bound, as the program runs.

#include "tests/database/animalrules/AnimalHerdFixture.h"

#include "calculations/pPerformance.h"

class DetailHerd : public AnimalHerd {
protected:
    void SetUp() override
    {
        AnimalHerd::SetUp();
        Calculations() = CalculationHooks();
        BindPerformanceCalculations();
    }

    // Appends a row to a detail table of the current animal with the fields and posts it.
    QString addRow(ts::DataSet& table, const QString& keyField, const std::map<QString, QVariant>& fields = {})
    {
        if (!table.isActive())
            table.open();
        table.append();
        for (const auto& [name, value] : fields)
            table.fieldByName(name).setValue(value);
        table.post();
        return table.fieldByName(keyField).asString();
    }
};
