#pragma once
// Stores left in the middle of a commit by a killed program.
//
// A commit that writes several stores at once (one connection with other folders' stores
// attached, in the rollback journal) ties their journals together by a super-journal beside
// the main store ("Tables.sqlite-mj..."), which names every journal of the commit; each
// journal names it in turn. A program killed before the commit ends leaves a journal in
// each folder. The engine rolls a store back when it next opens it, but only while the
// super-journal is there: a journal whose super-journal is gone is taken for a finished
// commit, whatever half of it reached the store. So every store such a leftover names is
// opened once, and so rolled back, before anything else touches its folder or the other
// folders of that commit; and a super-journal that a journal still names is never deleted.
//
// The table store does the first itself: when it opens a folder's store, attaches one, or
// closes a folder for its files to be zipped, copied, deleted or replaced.

#include <QString>

namespace Platform::TableStore {

// Opens once every store that a journal or super-journal left in the folder names, this
// folder's and those of other folders written in the same commit, so that the engine rolls
// each back. True when every such store could be opened (also when there was none).
bool RecoverInterruptedCommits(const QString& folder);

// Whether the file is a super-journal with a journal of its commit still on the disk:
// deleting it could make the engine take that journal's half-written commit as finished.
bool IsSuperJournalInUse(const QString& file);

} // namespace Platform::TableStore
