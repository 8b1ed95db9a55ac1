#pragma once
// The Livestock screen's messages, questions and failure texts, for its frame and every
// page; the pages show them and tests compare them.

#include <QString>

// ---- the frame -------------------------------------------------------------------------------

QString LivestockOpenFailedMessage();
QString SettingsAfterOpenFailedMessage();
QString CurrentAnimalLocateFailedMessage();
// Find First or Find Next with no Livestock screen open.
QString LivestockNotActiveText();
QString NoLivestockToDeleteText();
// The two-line confirmation asked before an animal and all its records are deleted.
QString DeleteLivestockQuestion();

// ---- the searches --------------------------------------------------------------------------

// The animal chosen in the Search screen exists, but the filter of the animals hides it.
QString AnimalFilteredOutSearchText();
// The navigator's locate matched only animals the filter hides.
QString AnimalOutsideFilterLocateText();
QString SearchedAnimalLocateFailedMessage();
QString SearchedRecordAnimalLocateFailedMessage();
QString SearchedRecordLocateFailedMessage();

// ---- Vital Stats ---------------------------------------------------------------------------

// Calculate Weaning Date without an animal, or without its date of birth.
QString WeaningDateNeedsAnimalText();
QString WeaningDateNeedsBirthDateText();
QString WeaningDateFailedMessage();

// ---- Purchasing/Selling --------------------------------------------------------------------

// "Purchase Weight" -> The "Purchase Weight" field is blank.
QString PriceFieldBlankText(const QString& field);
QString PriceFieldZeroText(const QString& field);

// ---- Carcass, Compare ADG and the detail grid pages --------------------------------------

QString NoCarcassDataText();
QString DeleteCarcassDataQuestion();
QString CannotLocateAnimalText();
// "medical record" -> "There are no medical records for the current animal."
QString NoDetailRecordsText(const QString& recordNoun);
// "medical record" -> "Are you sure you want to delete the current medical record?"
QString DeleteDetailRecordQuestion(const QString& recordNoun);
// The four lines shown when a breeding row is saved for an animal without a gestation period.
QString GestationNotSetText();

// ---- the weights -----------------------------------------------------------------------------

QString CopyWeightsDoneMessage();
QString CopyWeightsFailedMessage();

// ---- Pictures --------------------------------------------------------------------------------

// What is shown in the picture's place when it cannot be: each names the file.
QString PictureNotFoundNote(const QString& fileName);
QString PictureMetafileNote(const QString& fileName);
QString PictureTooLargeNote(int width, int height, const QString& fileName);
QString PictureUnreadableNote(const QString& fileName);

// The step of adding or replacing a picture that failed.
enum class AddPictureStep { CheckAnimal, PicturesFolder, FileDialog, NewFileName, Insert, Replace, Load };
QString AddPictureFailedMessage(AddPictureStep step);
QString PictureCopyFailedMessage(const QString& from, const QString& to);
QString NoPicturesText();
QString DeletePictureQuestion();
