#pragma once
// The data module's hooks into the Livestock screen: when the current animal changes the
// calculations shown on its pages and the picture are redrawn, the carcass price label follows
// the weight unit, and after animal posts and deletes the pedigree tree is collapsed and the grid
// view reloaded. Every hook does nothing while the screen does not exist.

class TDM_Livestock;

// Binds datLivestockDataDataChange, datPicturesDataChange and datCarcassRecordsDataChange.
void BindLivestockScreenHooks(TDM_Livestock& module);

// Redraws what the visible page of the screen shows of the current animal. Without force it
// stays still while page refreshes are suspended or the animal is being edited, and leaves
// the picture to the pictures table's own change, which has shown it already.
void RefreshPerformancePages(bool force);
// Shows the current picture row's file; without force only while the Pictures page shows.
void ShowPicture(bool force);
// Collapses the pedigree tree and reloads the grid view.
void CollapseLivestockTree();
// After an animal's post: the screen collapses its tree; its views already show the row.
void CollapseLivestockTreeAfterPost();
// Reopens the two animal lists of the EPD comparison that are open; a closed one is read
// when it is first used (its combo drops down), so preparing the screen reads no list of
// the whole herd.
void RefreshEPDLookups();
