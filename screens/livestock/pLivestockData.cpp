/*
 * Builds the Livestock screen's user-facing texts, one function per message, grouped by the page
 * that shows them. Most return a fixed literal. The rest fill in a caller's label, noun, picture
 * size or file name, either through QString::arg placeholders or by plain concatenation. No
 * function keeps state or calls another, so they can be called in any order, and each call returns
 * a new string. Multi-line texts break lines with "\r\n", except the picture notes, which use
 * "\n".
 */
#include "screens/livestock/pLivestockData.h"

// ---- the frame -------------------------------------------------------------------------------

QString LivestockOpenFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the Livestock screen.");
}

QString SettingsAfterOpenFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the settings after opening the current database.");
}

QString CurrentAnimalLocateFailedMessage()
{
    return QStringLiteral("Error: cannot locate the current animal.");
}

QString LivestockNotActiveText()
{
    return QStringLiteral("The Livestock screen is not active please close the program and try again.");
}

QString NoLivestockToDeleteText()
{
    return QStringLiteral("There are no livestock records to delete.");
}

QString DeleteLivestockQuestion()
{
    return QStringLiteral("If you delete the current livestock record you will be deleting all of the information "
                          "connected to that record including the medical records, feed records, etc.\r\n"
                          "Are you sure?");
}

// ---- the searches --------------------------------------------------------------------------

QString AnimalFilteredOutSearchText()
{
    return QStringLiteral("The selected animal is not among the animals shown: the animals are filtered.\r\n"
                          "Remove the filter of the animals and search again.");
}

QString AnimalOutsideFilterLocateText()
{
    return QStringLiteral("No animal shown matches: the animals are filtered and the animal is among those "
                          "filtered out.\r\nRemove the filter of the animals and locate it again.");
}

QString SearchedAnimalLocateFailedMessage()
{
    return QStringLiteral("Error: cannot locate the selected animal.\r\n"
                          "Please restart the application and try again.");
}

QString SearchedRecordAnimalLocateFailedMessage()
{
    return QStringLiteral("Error: cannot locate the animal for the selected record.");
}

QString SearchedRecordLocateFailedMessage()
{
    return QStringLiteral("Error: cannot locate the selected record.");
}

// ---- Vital Stats ---------------------------------------------------------------------------

QString WeaningDateNeedsAnimalText()
{
    return QStringLiteral("An animal and its Date of Birth must be entered before the Weaning Date can be "
                          "calculated.\r\nPlease insert the animal record and enter the correct Date of "
                          "Birth then try again.");
}

QString WeaningDateNeedsBirthDateText()
{
    return QStringLiteral("The Date of Birth must be entered before the Weaning Date can be calculated.\r\n"
                          "Please enter the correct Date of Birth and try again.");
}

QString WeaningDateFailedMessage()
{
    return QStringLiteral("Error: cannot calculate the Weaning Date.\r\nPlease enter the weaning date manually.");
}

// ---- Purchasing/Selling --------------------------------------------------------------------

QString PriceFieldBlankText(const QString& field)
{
    return QStringLiteral("The \"%1\" field is blank.").arg(field);
}

QString PriceFieldZeroText(const QString& field)
{
    // arg fills %1 inside the quotes with the caller's label: "Sale Price" gives The "Sale Price"
    // field cannot be zero.
    return QStringLiteral("The \"%1\" field cannot be zero.").arg(field);
}

// ---- Carcass, Compare ADG and the detail grid pages --------------------------------------

QString NoCarcassDataText()
{
    return QStringLiteral("There is no carcass data for the current animal.");
}

QString DeleteCarcassDataQuestion()
{
    return QStringLiteral("Are you sure you want to delete the carcass data for the current animal?");
}

QString CannotLocateAnimalText()
{
    return QStringLiteral("Cannot locate the selected animal.\r\n"
                          "If the livestock table is filtered (with the filter button at the top of the screen), "
                          "clear the filter and try again.");
}

QString NoDetailRecordsText(const QString& recordNoun)
{
    // The noun is joined by concatenation, not arg, and made plural by appending a bare "s": "feed
    // record" gives "There are no feed records for the current animal." An empty noun gives "There
    // are no s for the current animal."
    return QStringLiteral("There are no ") + recordNoun + QStringLiteral("s for the current animal.");
}

QString DeleteDetailRecordQuestion(const QString& recordNoun)
{
    // The noun is joined the same way but stays singular: "feed record" gives "Are you sure you
    // want to delete the current feed record?"
    return QStringLiteral("Are you sure you want to delete the current ") + recordNoun + QStringLiteral("?");
}

QString GestationNotSetText()
{
    // Three "\r\n" breaks split the text into its lines; the button's name is wrapped in escaped
    // quotes.
    return QStringLiteral("The gestation period for the current animal is not set.\r\n"
                          "The gestation period is needed if you want the program to calculate the due date.\r\n"
                          "To set the gestation period select the appropriate breed of the current animal.\r\n"
                          "To edit the gestation period for the breed, click on the \"Edit the Breed list\" button "
                          "beside the Breed pick-list.");
}

// ---- the weights -----------------------------------------------------------------------------

QString CopyWeightsDoneMessage()
{
    return QStringLiteral("Done copying Weights from Vital Stats (if they existed).");
}

QString CopyWeightsFailedMessage()
{
    return QStringLiteral("Error: cannot copy the Weights from the Vital Stats page.\r\n"
                          "Please exit the program then re-open the program, run Optimize Current Database (under "
                          "the utilities menu), and try the copy again.");
}

// ---- Pictures --------------------------------------------------------------------------------

QString PictureNotFoundNote(const QString& fileName)
{
    // A single "\n" puts the file name on its own line under the sentence; an empty fileName
    // leaves the text ending in a bare line break.
    return QStringLiteral("The picture file cannot be found:\n%1").arg(fileName);
}

QString PictureMetafileNote(const QString& fileName)
{
    // arg is chained onto the literal on the next line, and %1 takes the file name after the line
    // break.
    return QStringLiteral("This picture is a Windows metafile (EMF or WMF), which cannot be shown here.\n%1")
        .arg(fileName);
}

QString PictureTooLargeNote(int width, int height, const QString& fileName)
{
    // Each chained arg fills the lowest placeholder still left: width 4000, height 3000 and
    // fileName "cow.jpg" give "This picture is too large to show (4000 by 3000 pixels).\ncow.jpg".
    // The file name goes in last, so no later arg reads a "%" in it as a placeholder.
    return QStringLiteral("This picture is too large to show (%1 by %2 pixels).\n%3")
        .arg(width)
        .arg(height)
        .arg(fileName);
}

QString PictureUnreadableNote(const QString& fileName)
{
    return QStringLiteral("This picture cannot be shown: its format is unknown or the file is damaged.\n%1")
        .arg(fileName);
}

QString AddPictureFailedMessage(AddPictureStep step)
{
    // There is one case per enumerator, each returning its own sentence. A step added to
    // AddPictureStep needs a case here, or it falls through to the empty return below.
    switch (step) {
    case AddPictureStep::CheckAnimal:
        return QStringLiteral("Error: cannot check if a livestock record exists.");
    case AddPictureStep::PicturesFolder:
        return QStringLiteral("Error: cannot get the default path for the pictures.");
    case AddPictureStep::FileDialog:
        return QStringLiteral("Error: cannot display the open file dialog box.");
    case AddPictureStep::NewFileName:
        return QStringLiteral("Error: cannot get the new file name for the selected picture.");
    case AddPictureStep::Insert:
        return QStringLiteral("Error: cannot insert the new picture.");
    case AddPictureStep::Replace:
        return QStringLiteral("Error: cannot replace the current picture.");
    case AddPictureStep::Load:
        return QStringLiteral("Error: cannot load the new picture.");
    }
    // Reached only for a value that names no listed step, such as static_cast<AddPictureStep>(99),
    // and the message is then an empty QString.
    return {};
}

QString PictureCopyFailedMessage(const QString& from, const QString& to)
{
    // Both paths are joined as given, without quotes: from "old.jpg" to "new.jpg" gives "Error:
    // cannot copy file: old.jpg to: new.jpg".
    return QStringLiteral("Error: cannot copy file: ") + from + QStringLiteral(" to: ") + to;
}

QString NoPicturesText()
{
    return QStringLiteral("There are no pictures for the current animal.");
}

QString DeletePictureQuestion()
{
    return QStringLiteral("Are you sure you want to delete the current picture?");
}
