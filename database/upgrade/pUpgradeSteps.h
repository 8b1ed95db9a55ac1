#pragma once
// The data steps of the database upgrade. The first four run once per database (their
// flags are kept in "DatabaseInfo.dat"); the others at every upgrade. Each step that
// works on the herd takes its folder (with a trailing separator) and works on that
// folder's store, never on the data module's tables; each reports its own failures and
// gives false. Inside the upgrade's transaction they become part of it.

#include <QString>
#include <QStringList>

// Empty Purchased, Sold, Twin, Replacement become "N", empty Show In Reports and Show In
// Lists "Y"; Dead is "Y" with a date of death or when it says so already, else "N".
bool SetLivestockDefaults(const QString& folder);
// Empty "Sire Tag No" and "Dam Tag No" from the tag of the animal their ID names.
bool FillParentTagNos(const QString& folder);
// The most recent weight of every animal. An animal whose weight cannot be worked out is
// added to notes ("Error 180: ...") and the step goes on.
bool FillMostRecentWeights(const QString& folder, QStringList& notes);
// The default breeding-methods list when the herd's is empty; one breeding row for every
// bred cow that has none; the calved flags of the dams' breeding rows.
bool MoveBreedingInfo(const QString& folder);
// The derived fields of every animal (SetDerivedFields); an animal marked dead stays dead.
bool SetNewFieldDefaults(const QString& folder);
// The shipped rows of every pick-list table ("List" in its name) that is empty in the herd.
bool AddNewListTables(const QString& folder);
// The tables of the UpdateCommonTables folder merged into the common database.
bool MergeCommonTables();
