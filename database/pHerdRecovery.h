#pragma once
// At start-up, before anything else reaches a herd database: a commit of two herds (a move
// of animals) that a killed program left half made is rolled back in both, for every listed
// database's folder (Platform::TableStore::RecoverInterruptedCommits). A store that cannot
// be opened for it is written to the error log and left as it is.
void RecoverHerdDatabases();
