#pragma once
// The table store: every table of the program lives here.
//
// A database is a folder known under a name; all tables of a folder live in one SQLite
// file, "Tables.sqlite", in that folder. Tables are addressed by the file names the rest
// of the program uses ("LivestockData.DB"): extension dropped, case ignored.
//
//   using namespace Platform::TableStore;
//   Session& s = Session::instance();
//   s.setPrivateFolder(appFolder + "/Private");
//   s.addDatabase("VRK_Livestock", herdFolder);           // connects on first use
//
//   // A table dataset: iterate, edit, post
//   Table t("VRK_Livestock", "LivestockData.DB");
//   t.setIndexName("SI_TagNo");                             // or setIndexFieldNames("Tag No")
//   t.open();
//   for (t.first(); !t.eof(); t.next())
//       qDebug() << t.fieldByName("Tag No").asString();
//   t.edit();                                               // on an empty table: insert
//   t.fieldByName("Most Recent Weight").setValue(512.5);
//   t.post();                                               // DuplicateKeyError on a repeated key
//   t.append(); t.setValue("Animal ID", key); t.post();
//   if (t.locate("Tag No", "A12", LocateOption::CaseInsensitive)) ...
//   t.setFilter("[Average Daily Gain] > 0"); t.setFiltered(true);
//
//   // SQL: values are always bound
//   Query q("VRK_Livestock", "SELECT \"Tag No\" FROM \"LivestockData\" WHERE \"Sex\" = :sex");
//   q.setParam("sex", "F"); q.open();
//   Query u("VRK_Livestock", "UPDATE \"BreedingData\" SET \"Calved\" = 'Y' WHERE \"Animal ID\" = ?");
//   u.setParams({damId}); u.execSql();
//   Database& db = *s.findDatabase("VRK_Livestock");
//   db.execute("DELETE FROM \"Expenses\" WHERE \"Animal ID\" = ?", {id});
//   { Transaction tr(db); ...; tr.commit(); }             // rolled back unless committed
//   db.attachFolder("other", otherFolder);                  // then other."LivestockData" in SQL
//
//   // Master/detail
//   Table med("VRK_Livestock", "MedicalRecords.DB");
//   med.setIndexName("SI_AnimalID"); med.setMasterSource(&t); med.setMasterFields("Animal ID");
//
//   // Events: a handler throws Abort (abortSilently()) to end the operation without a message
//   t.beforePost = [](DataSet& d) { if (d.fieldByName("Tag No").isNull()) abortSilently(); };
//   t.onPostError = [](DataSet&, const StoreError& e, DataSet::ErrorAction& a) {
//       a = dynamic_cast<const DuplicateKeyError*>(&e) ? DataSet::ErrorAction::Retry
//                                                      : DataSet::ErrorAction::Fail; };
//   QObject::connect(&t, &DataSet::changed, grid, ...);     // Reset / RecordMoved / RowData ...
//
//   // Grids read row N without moving: t.valueAt(row, fieldIndex), t.displayTextAt(...)
//
//   // Maintenance
//   db.createTable(def); db.restructure("LivestockData.DB", newDef); db.addIndex(...);
//   db.pack(); db.reindex("LivestockData"); db.integrityCheck() == "ok";
//   s.closeFolder(folder);                                  // before zipping/copying its files
//
// Errors: every failure throws StoreError (message names table and operation);
// DuplicateKeyError and ValidationError derive from it; Abort is separate and silent.

#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Field.h"
#include "platform/tablestore/InterruptWatch.h"
#include "platform/tablestore/Query.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/Table.h"
#include "platform/tablestore/TableDef.h"
