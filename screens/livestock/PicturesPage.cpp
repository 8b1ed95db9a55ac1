/*
 * Holds the Pictures page's rules and its widget. Free functions decide how a picture file is
 * shown (format read from the content, metafiles refused, a too-large note) and whether an old
 * copy may be deleted. TPicturesPage wires its New, Replace, Delete and Save buttons to the
 * tblPictures data set of DM_Livestock. AddAnimalPicture records an AddPictureStep as it goes, so
 * a failure report names where it stopped. An old file is deleted only after its row has changed,
 * and only when MayDeleteOldPicture allows it. The decoded image is kept in m_image and rescaled
 * on every resize of the viewport.
 */
#include "screens/livestock/PicturesPage.h"
#include "ui_PicturesPage.h"

#include "screens/livestock/LivestockIcons.h"
#include "screens/livestock/pLivestockData.h"

#include "components/pDevExpress.h"
#include "database/dLivestock.h"
#include "database/pAnimalRules.h"
#include "database/pCommonDB.h"
#include "database/pHerdDatabase.h"
#include "database/pLivestockScreenHooks.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Failure.h"
#include "platform/core/FileDialogs.h"
#include "platform/core/FilePaths.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DataControls.h"
#include "platform/dataaware/DataSource.h"
#include "platform/tablestore/Query.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/Table.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

using Platform::TableStore::DataSet;

namespace {

// Passed as the source of this page's error and post reports.
const QString kSource = QStringLiteral("frmLivestockData");
const QString kPath = QStringLiteral("Path");
const QString kPictureID = QStringLiteral("Picture ID");

// Null when the Livestock data module does not exist; every caller checks for null before using
// it.
DataSet* picturesTable()
{
    return DM_Livestock ? DM_Livestock->tblPictures : nullptr;
}

// Gives an empty string both for an inactive or empty table and for a blank field, so callers
// treat "no current row" and "blank value" alike; an empty Picture ID means there is no row to act
// on.
QString currentField(const DataSet& pictures, const QString& field)
{
    return pictures.isActive() && !pictures.isEmpty() ? pictures.fieldByName(field).asString() : QString();
}

} // namespace

// ---- plain rules ------------------------------------------------------------------------------

QStringList PictureDialogFilters()
{
    // Turns the "description|patterns|..." text into name filters; the first pair covers every
    // kind, so the dialog opens showing all pictures.
    return DialogFilterToNameFilters(
        QStringLiteral("All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf|"
                       "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
                       "Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"));
}

bool IsWindowsMetafile(const QByteArray& head)
{
    // Gives -1 past the end, so a short or empty head fails every test instead of reading out of
    // range; head.mid(40, 4) on a short array returns fewer than four bytes and so never equals "
    // EMF".
    auto byte = [&head](int i) { return i < head.size() ? quint8(head[i]) : -1; };
    // Enhanced metafile: a header record (type 1) whose signature at byte 40 is " EMF".
    if (byte(0) == 1 && byte(1) == 0 && byte(2) == 0 && byte(3) == 0 && head.mid(40, 4) == " EMF")
        return true;
    // Placeable metafile key.
    if (byte(0) == 0xD7 && byte(1) == 0xCD && byte(2) == 0xC6 && byte(3) == 0x9A)
        return true;
    // Plain metafile: type 1 or 2, a header of 9 words, version 1.0 or 3.0.
    return (byte(0) == 1 || byte(0) == 2) && byte(1) == 0 && byte(2) == 9 && byte(3) == 0 && byte(4) == 0
           && (byte(5) == 1 || byte(5) == 3);
}

// An empty name returns an empty image with no note, which is how ShowPictureFile clears the view.
// The checks run in order: missing or unopenable file, metafile, decode; a failed decode then
// picks the too-large or the unreadable note.
PictureForView ReadPictureForView(const QString& fileName)
{
    PictureForView view;
    if (fileName.isEmpty())
        return view;
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        view.note = PictureNotFoundNote(fileName);
        return view;
    }
    // peek reads the first 64 bytes without moving the position, so the QImageReader below still
    // starts at byte 0; 64 bytes reach the EMF signature at bytes 40 to 43.
    if (IsWindowsMetafile(file.peek(64))) {
        view.note = PictureMetafileNote(fileName);
        return view;
    }
    // The content decides the format: the copies are all named ".jpg", whatever they hold.
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize size = reader.size(); // from the file's header, before it is decoded
    view.image = reader.read();
    if (!view.image.isNull())
        return view;
    // A sound picture whose pixels would take more memory than a picture may is too large,
    // not damaged.
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    if (size.isValid() && limit > 0 && qint64(size.width()) * size.height() * 4 > limit)
        view.note = PictureTooLargeNote(size.width(), size.height(), fileName);
    else
        view.note = PictureUnreadableNote(fileName);
    return view;
}

// Answers true when the rows cannot be read, so callers keep the file whenever in doubt.
bool PictureFileNamedByOtherRow(const QString& fileName, const QString& exceptPictureID)
{
    DataSet* pictures = picturesTable();
    // No table: counted as named, so the file is kept.
    if (!pictures)
        return true;
    try {
        // Every row of the herd, not only the current animal's: two animals may share a file.
        Platform::TableStore::Query rows(pictures->databaseName(),
                                         QStringLiteral("SELECT \"Picture ID\", \"Path\" FROM \"Pictures\" "
                                                        "WHERE \"Path\" IS NOT NULL AND \"Picture ID\" IS NOT ?"));
        // An empty exceptPictureID binds a null instead of an empty string, so the query leaves
        // out only rows whose Picture ID is null.
        rows.setParam(1, exceptPictureID.isEmpty() ? QVariant() : QVariant(exceptPictureID));
        rows.open();
        // Stops at the first match; SameFileSystemPath lets two spellings of one path match.
        for (rows.first(); !rows.eof(); rows.next())
            if (Platform::SameFileSystemPath(rows.fieldByName(kPath).asString(), fileName))
                return true;
        return false;
    } catch (...) {
        // Any failure of the query is logged and answered true, keeping the file.
        Platform::loggedQuietly("PictureFileNamedByOtherRow", "the file is taken as another picture's, so it is kept");
        return true;
    }
}

// The cheap file checks run first and the query of every row runs last. When the chosen file
// already lies in the folder and is the one the row named, oldPath equals newPath and nothing is
// deleted. The Delete button passes an empty newPath, so that test never matches there.
bool MayDeleteOldPicture(const QString& oldPath, const QString& newPath, const QString& picturesFolder,
                         const QString& pictureID)
{
    if (oldPath.isEmpty() || !QFileInfo(oldPath).isFile())
        return false;
    // Only the program's own copies: a row naming a file elsewhere does not own it.
    if (!Platform::FileLiesInFolder(oldPath, picturesFolder))
        return false;
    if (Platform::SameFileSystemPath(oldPath, newPath))
        return false;
    return !PictureFileNamedByOtherRow(oldPath, pictureID);
}

// ---- the page ---------------------------------------------------------------------------------

TPicturesPage::TPicturesPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TPicturesPage>())
{
    ui->setupUi(this);
    ApplyLivestockIcon(ui->spNewPicture, LivestockIcon::New);
    ApplyLivestockIcon(ui->spDeletePicture, LivestockIcon::Delete);
    ApplyLivestockIcon(ui->sbSavePictureRecord, LivestockIcon::Save);
    ui->DBText10->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui->SplitterControl2->setStretchFactor(0, 1);
    ui->SplitterControl2->setSizes({360, 90});
    // Resizes of the viewport reach eventFilter, which rescales the picture to the new box.
    ui->scrbPictures->viewport()->installEventFilter(this);

    using Button = Platform::DBNavigator::Button;
    // Insert, delete and post are left off the navigator, so rows are only added or removed
    // through the page's buttons, which copy and clean up the files.
    ui->wwDBNavigator1->setVisibleButtons(
        {Button::First, Button::Prior, Button::Next, Button::Last, Button::Cancel, Button::Refresh});

    connect(ui->spNewPicture, &QToolButton::clicked, this, [this] { AddAnimalPicture(false); });
    connect(ui->spReplacePicture, &QToolButton::clicked, this, [this] { AddAnimalPicture(true); });
    connect(ui->spDeletePicture, &QToolButton::clicked, this, &TPicturesPage::spDeletePictureClick);
    connect(ui->sbSavePictureRecord, &QPushButton::clicked, this, &TPicturesPage::sbSavePictureRecordClick);
}

TPicturesPage::~TPicturesPage() = default;

void TPicturesPage::setup(Platform::DataSource* pictures)
{
    Platform::BindDataControls(this, pictures);
    ui->wwDBNavigator1->setDataSource(pictures);
}

bool TPicturesPage::AddAnimalPicture(bool replace)
{
    AddPictureStep step = AddPictureStep::CheckAnimal;
    try {
        // Stops here, with no step reported, when HasAnimalRecords(true) is false.
        if (!HasAnimalRecords(true))
            return false;
        DataSet* pictures = picturesTable();
        DataSet* animals = DM_Livestock->tblLivestockData;
        if (!pictures || !animals)
            return false;

        step = AddPictureStep::PicturesFolder;
        QString picturesDir;
        // Fills picturesDir by reference; an empty result stops before the dialog opens.
        GetPicturesFolder(picturesDir);
        if (picturesDir.isEmpty())
            return false;
        // The first call of a run starts in the Pictures folder; later calls start where the last
        // picture was chosen.
        if (m_initialFolder.isEmpty())
            m_initialFolder = picturesDir;

        step = AddPictureStep::FileDialog;
        Platform::FileDialogRequest request;
        request.folder = m_initialFolder;
        request.filters = PictureDialogFilters();
        const QString chosen = Platform::fileDialogs().getOpenFileName(request);
        // A cancelled dialog changes nothing and still counts as done.
        if (chosen.isEmpty())
            return true;
        m_initialFolder = QFileInfo(chosen).absolutePath();

        QString newFile = chosen;
        // A file already in the Pictures folder is used where it lies, without a copy.
        if (!Platform::FileLiesInFolder(chosen, picturesDir)) {
            step = AddPictureStep::NewFileName;
            // The name is made from the current animal's tag number; an empty name stops before
            // any row changes.
            NewPictureFileName(animals->fieldByName(QStringLiteral("Tag No")).asString(), newFile);
            if (newFile.isEmpty())
                return false;
            // QFile::copy refuses an existing target, so a name taken in between is not overwritten.
            if (!QFile::copy(chosen, newFile)) {
                ShowError(PictureCopyFailedMessage(chosen, newFile), kSource);
                return false;
            }
        }

        // Without replace, a row is appended when there is no current row or the current row
        // already has a path. A current row with a blank path takes the picture as a replace, and
        // its empty oldPath then makes MayDeleteOldPicture refuse.
        bool replacing = replace;
        if (!replace) {
            const bool noRow = currentField(*pictures, kPictureID).isEmpty();
            if (noRow || !currentField(*pictures, kPath).isEmpty()) {
                step = AddPictureStep::Insert;
                pictures->append();
            } else {
                replacing = true; // a row without a path takes the picture
            }
        }
        QString oldPath, pictureID;
        if (replacing) {
            step = AddPictureStep::Replace;
            // The old path and ID are read before the edit, because the new path overwrites the
            // row's Path.
            oldPath = currentField(*pictures, kPath);
            pictureID = currentField(*pictures, kPictureID);
            pictures->edit();
        }
        pictures->fieldByName(kPath).setValue(newFile);
        pictures->post();

        step = AddPictureStep::Replace;
        // Deletion comes after the post, so the old file is removed only once the row names the
        // new one.
        if (replacing && MayDeleteOldPicture(oldPath, newFile, picturesDir, pictureID))
            QFile::remove(oldPath);

        step = AddPictureStep::Load;
        ShowPicture(true);
        return true;
    } catch (const Platform::TableStore::Abort&) {
        // An Abort from the data set ends the call quietly, with no failure report.
        return false; // a rule has already said why
    } catch (...) {
        // The report names the last step reached, taken from step.
        Platform::reportFailure("TPicturesPage::AddAnimalPicture", AddPictureFailedMessage(step));
        return false;
    }
}

void TPicturesPage::spDeletePictureClick()
{
    DataSet* pictures = picturesTable();
    if (!pictures)
        return;
    // No Picture ID means there is no row to delete.
    if (currentField(*pictures, kPictureID).isEmpty()) {
        Platform::messages().showInformation(NoPicturesText());
        return;
    }
    // No is the default: the row and its picture file go for good.
    if (!Platform::messages().askYesNoDefaultNo(DeletePictureQuestion()))
        return;
    // Read before the delete, because afterwards another row is current.
    const QString oldPath = currentField(*pictures, kPath);
    const QString pictureID = currentField(*pictures, kPictureID);
    if (!DeleteCurrentRecord(pictures))
        return;
    PostDataSetOrReport(pictures, kSource);
    QString picturesDir;
    GetPicturesFolder(picturesDir);
    // With an empty newPath, only the file's existence, its folder and the other rows decide.
    if (MayDeleteOldPicture(oldPath, QString(), picturesDir, pictureID))
        QFile::remove(oldPath);
    ShowPicture(true);
}

void TPicturesPage::sbSavePictureRecordClick()
{
    PostDataSetOrReport(picturesTable(), kSource);
}

void TPicturesPage::ShowPictureFile(const QString& fileName)
{
    const PictureForView view = ReadPictureForView(fileName);
    // Only non-empty names count, so clearing the view is not a read; a file that cannot be shown
    // still counts.
    if (!fileName.isEmpty())
        ++m_picturesRead;
    m_image = view.image;
    // Cleared first, so neither the old pixmap nor an old note stays beside the new content.
    ui->jpgiPicture->clear();
    if (m_image.isNull())
        ui->jpgiPicture->setText(view.note);
    else
        showScaled();
}

void TPicturesPage::showScaled()
{
    if (m_image.isNull())
        return;
    const QSize box = ui->scrbPictures->viewport()->size();
    // Before the page is first laid out the picture goes in at its own size; the
    // viewport's first resize scales it.
    if (box.isEmpty()) {
        ui->jpgiPicture->setPixmap(QPixmap::fromImage(m_image));
        return;
    }
    // Scaled from m_image each time, never from the shown pixmap, so repeated resizes lose no
    // quality; a 1200 x 800 image in a 600 x 600 box becomes 600 x 400.
    ui->jpgiPicture->setPixmap(QPixmap::fromImage(m_image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TPicturesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->scrbPictures->viewport() && event->type() == QEvent::Resize)
        showScaled();
    // The base result is returned, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
