#pragma once
// The grid layouts of the herd data module (dxDBGridLayoutList1): how the drop-down of a
// grid's list column shows its pick list. Each names its list, the list's field that is
// stored in the cell and the columns the drop-down shows.
//
//     const GridLookupLayout* l = FindGridLookupLayout("dxDBGrLayoutMedRec");
//     DataSet* medicines = GridLookupLayoutList(*l);   // DM_VRKLists->tblMedicineList

#include <QList>
#include <QString>

namespace Platform::TableStore {
class DataSet;
}

struct GridLookupColumn {
    const char* field;
    int widthChars = 0;          // 0: the field's display width
    const char* title = nullptr; // nullptr: the field's label
};

struct GridLookupLayout {
    const char* name;        // "dxDBGrLayoutMedRec"
    const char* listModule;  // "DM_VRKLists" or "DM_Livestock"
    const char* list;        // "tblMedicineList"
    const char* lookupField; // the list's field a choice stores in the cell
    QList<GridLookupColumn> columns;
};

const QList<GridLookupLayout>& GridLookupLayouts();
const GridLookupLayout* FindGridLookupLayout(const QString& name);
// The layout's list dataset of the module that holds it; nullptr while that module is absent.
Platform::TableStore::DataSet* GridLookupLayoutList(const GridLookupLayout& layout);
