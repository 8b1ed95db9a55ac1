// The Pictures page: copies named after the tag number, files shared by two rows kept,
// paths compared as the file system does, and pictures that cannot be shown.
#include "tests/screens/livestock/LivestockScreenFixture.h"

#include "screens/livestock/PicturesPage.h"

#include "database/pHerdDatabase.h"

#include "platform/core/FileDialogs.h"
#include "platform/core/FilePaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture for the Pictures page tests: on top of the livestock screen fixture it holds the
// Pictures folder, a Camera folder to take pictures from, and a file dialog recorder that answers
// the page's open-file requests with queued paths.
class PicturesTest : public LivestockScreenTest {
protected:
    void SetUp() override
    {
        LivestockScreenTest::SetUp();
        // An ASSERT that fails in the base set-up only returns from that function, so this check
        // is what stops the rest of the set-up from running on a screen that was never made.
        if (HasFatalFailure())
            return;
        // The folder is filled in through the reference; an empty one would turn every expected
        // path into a relative one, so the test stops here.
        GetPicturesFolder(m_pictures);
        ASSERT_FALSE(m_pictures.isEmpty());
        // mkpath also makes any missing parent folders, and it returns true when Camera already
        // exists.
        ASSERT_TRUE(QDir().mkpath(path("Camera")));
    }

    // Shows the screen and makes the Pictures tab current, because a hidden page reads no pictures
    // (see the last test). The page is then found by its object name.
    TPicturesPage& open()
    {
        TfrmLivestockData& form = show();
        form.pgctlMain()->setCurrentWidget(find("tbshtPictures"));
        return *find<TPicturesPage>("tbshtPictures");
    }

    // A small picture written in the format given, under the name given.
    QString picture(const QString& file, const char* format = "JPG", Qt::GlobalColor colour = Qt::darkGreen)
    {
        // 40 by 30 pixels is enough for a real image in each format, and the single fill colour
        // lets a later check tell pictures apart by their centre pixel.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void; on failure the name is still returned.
        EXPECT_TRUE(image.save(file, format)) << file.toStdString();
        return file;
    }
    // The name joined onto the Pictures folder, which is the form the rows' Path values are
    // compared against.
    QString inPictures(const QString& name) const { return QDir(m_pictures).filePath(name); }

    // The answer is queued before the click because the file dialog is asked for during the click
    // itself.
    void press(const char* button, const QString& chosen)
    {
        m_dialogs.queueAnswer(chosen);
        find<QToolButton>(button)->click();
    }
    QString rowPath() { return DM_Livestock->tblPictures->fieldByName("Path").asString(); }
    int rows() { return DM_Livestock->tblPictures->recordCount(); }

    // Records each dialog request (its folder and filters) and hands out the queued answers; a
    // click with nothing queued comes back as cancelled.
    Platform::FileDialogRecorder m_dialogs;
    QString m_pictures;
};

} // namespace

TEST_F(PicturesTest, CopiesAreNamedAfterTheTagNumber)
{
    struct Case {
        const char* tag;
        const char* tagNo;
        QStringList names; // of three pictures added in turn
    };
    // Each case gets its own animal, so the numbering starts again at the bare name. Separators
    // and refused characters each become an underscore, so "B/7:x*" gives B_7_x_, and its second
    // copy gives B_7_x__1.
    const Case cases[] = {
        {"plain tag", "A12", {"A12.jpg", "A12_1.jpg", "A12_2.jpg"}},
        {"separators and refused characters", "B/7:x*", {"B_7_x_.jpg", "B_7_x__1.jpg", "B_7_x__2.jpg"}},
        {"a climb out of the folder stays inside", "../up", {".._up.jpg", ".._up_1.jpg", ".._up_2.jpg"}},
        {"reserved device name", "CON", {"_CON.jpg", "_CON_1.jpg", "_CON_2.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // A new animal becomes current and the page is opened again, so its picture list starts
        // empty and the count of three holds for each case.
        addAnimal(c.tagNo);
        open();
        // The same source file is chosen each time, so the suffix grows: A12.jpg, then A12_1.jpg,
        // then A12_2.jpg.
        for (const QString& name : c.names) {
            // A bitmap too is copied under a ".jpg" name.
            press("spNewPicture", picture(path("Camera/shot.bmp"), "BMP"));
            EXPECT_EQ(rowPath(), inPictures(name));
            EXPECT_TRUE(QFileInfo(inPictures(name)).isFile());
        }
        // Only the current animal's rows are counted, so pictures added in earlier cases do not
        // raise the number.
        EXPECT_EQ(rows(), 3);
        EXPECT_TRUE(QFileInfo(path("Camera/shot.bmp")).isFile()); // the original stays
    }
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join('\n').toStdString();
}

TEST_F(PicturesTest, DialogFiltersAndTheFolderItRemembers)
{
    addAnimal("D1");
    TPicturesPage& page = open();
    // Nothing is queued, so this request counts as cancelled. It is made only to see what the
    // dialog was asked for.
    find<QToolButton>("spNewPicture")->click(); // cancelled
    ASSERT_EQ(m_dialogs.count(), 1);
    const Platform::FileDialogRequest& first = m_dialogs.lastRequest();
    EXPECT_EQ(first.folder, m_pictures);
    // Each filter is a label followed by its patterns in parentheses, the form that Qt file
    // dialogs parse.
    EXPECT_EQ(
        first.filters,
        (QStringList{"All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf) (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)",
                     "JPEG Image File (*.jpg) (*.jpg)", "JPEG Image File (*.jpeg) (*.jpeg)", "Bitmaps (*.bmp) (*.bmp)",
                     "Icons (*.ico) (*.ico)", "Enhanced Metafiles (*.emf) (*.emf)", "Metafiles (*.wmf) (*.wmf)"}));
    EXPECT_EQ(rows(), 0); // cancelling changes nothing

    press("spNewPicture", picture(path("Camera/a.jpg")));
    // A second click with nothing queued, made only to see the folder the dialog now starts in:
    // the folder of the file chosen last.
    find<QToolButton>("spNewPicture")->click();
    EXPECT_EQ(m_dialogs.lastRequest().folder, path("Camera"));
    EXPECT_EQ(page.initialFolder(), path("Camera"));
}

TEST_F(PicturesTest, AFileInThePicturesFolderIsStoredAsItIs)
{
    addAnimal("F1");
    open();
    // The same folder reached another way is still the Pictures folder.
    const QString there = picture(inPictures("mine.jpg"));
    // The path goes out through ".." and back in through "." to the same file. SameFileSystemPath
    // must treat the two as equal, and the folder listing shows that no copy was added.
    press("spNewPicture", QDir(m_pictures).filePath("../Pictures/./mine.jpg"));
    EXPECT_TRUE(Platform::SameFileSystemPath(rowPath(), there));
    EXPECT_EQ(QDir(m_pictures).entryList(QDir::Files), QStringList{"mine.jpg"});

#ifndef Q_OS_WIN
    // Another folder whose name differs only in case is another folder here: copied.
    ASSERT_TRUE(QDir().mkpath(path("pictures")));
    // On a case-sensitive file system this is another folder, so the file is copied. It takes the
    // bare name F1.jpg because mine.jpg was stored under its own name and did not use a tag name.
    press("spNewPicture", picture(path("pictures/other.jpg")));
    EXPECT_EQ(rowPath(), inPictures("F1.jpg"));
#endif
}

// A row for the animal that has no path is filled by New instead of getting a second row beside
// it, and the comment already typed on it is kept.
TEST_F(PicturesTest, NewFillsARowWithoutAPath)
{
    addAnimal("E1");
    open();
    ts::DataSet& pictures = *DM_Livestock->tblPictures;
    pictures.append();
    pictures.fieldByName("Comments").setValue("left empty");
    pictures.post();
    press("spNewPicture", picture(path("Camera/e.jpg")));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(rowPath(), inPictures("E1.jpg"));
    EXPECT_EQ(pictures.fieldByName("Comments").asString(), "left empty");
}

// Replace and Delete remove the file the row named only when it is the program's own copy
// that nothing else names.
TEST_F(PicturesTest, ReplaceAndDeleteKeepFilesStillNamedElsewhere)
{
    enum class Action { Replace, ReplaceWithTheSameFile, Delete };
    struct Case {
        const char* tag;
        Action action;
        bool sharedWithAnotherAnimal;
        bool oldFileKept;
    };
    const Case cases[] = {
        {"replace removes an unshared copy", Action::Replace, false, false},
        {"replace keeps a file another animal names", Action::Replace, true, true},
        {"replace by the very same file keeps it", Action::ReplaceWithTheSameFile, false, true},
        {"delete removes an unshared copy", Action::Delete, false, false},
        {"delete keeps a file another animal names", Action::Delete, true, true},
    };
    // Each case gets a fresh tag, R1 to R5, so no two cases share a file or an animal.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const QString tag = QStringLiteral("R%1").arg(++n);
        const QString file = picture(inPictures(tag + "-old.jpg"));
        // The other animal is added first and is current when the row is posted, so this row names
        // the same file for it.
        if (c.sharedWithAnotherAnimal) {
            addAnimal(tag + "-other");
            DM_Livestock->tblPictures->append();
            DM_Livestock->tblPictures->fieldByName("Path").setValue(file);
            DM_Livestock->tblPictures->post();
        }
        addAnimal(tag);
        open();
        // The file already lies in the Pictures folder, so it is stored under its own path and no
        // copy is made.
        press("spNewPicture", file); // in the Pictures folder: the row names it as it is
        ASSERT_EQ(rowPath(), file);

        // Cleared so that the Delete case counts only its own confirmation.
        m_messages.clear();
        switch (c.action) {
        case Action::Replace:
            // The new picture comes from Camera, so it is copied under the tag's name, and the old
            // file is then removed or kept as the case says.
            press("spReplacePicture", picture(path("Camera/new.jpg"), "JPG", Qt::red));
            EXPECT_EQ(rowPath(), inPictures(tag + ".jpg"));
            break;
        case Action::ReplaceWithTheSameFile:
            press("spReplacePicture", file);
            EXPECT_EQ(rowPath(), file);
            break;
        case Action::Delete:
            // The queued true answers yes to the delete confirmation.
            m_messages.queueAnswer(true);
            find<QToolButton>("spDeletePicture")->click();
            EXPECT_EQ(rows(), 0);
            ASSERT_EQ(m_messages.recorded().size(), 1);
            EXPECT_EQ(m_messages.lastText(), "Are you sure you want to delete the current picture?");
            // The question is asked with No as its default button.
            EXPECT_TRUE(m_messages.recorded().last().defaultNo);
            break;
        }
        EXPECT_EQ(QFileInfo(file).isFile(), c.oldFileKept);
    }
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join('\n').toStdString();
}

// With no picture rows, Delete only informs and asks nothing.
TEST_F(PicturesTest, DeleteAsksAndWithoutPicturesSaysSo)
{
    addAnimal("N1");
    open();
    find<QToolButton>("spDeletePicture")->click();
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information),
              QStringList{"There are no pictures for the current animal."});

    const QString kept = picture(path("Camera/k.jpg"));
    press("spNewPicture", kept);
    // Answering no leaves both the row and its file in place.
    m_messages.queueAnswer(false);
    find<QToolButton>("spDeletePicture")->click();
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(QFileInfo(rowPath()).isFile());

    // A file already gone only takes the row with it.
    QFile::remove(rowPath());
    m_messages.queueAnswer(true);
    find<QToolButton>("spDeletePicture")->click();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(m_messages.errors().isEmpty());
}

// No animal was added, so New informs the user and never opens the file dialog. The text, with its
// CRLF between the sentences, is compared exactly.
TEST_F(PicturesTest, WithoutAnimalsNothingIsAsked)
{
    open();
    find<QToolButton>("spNewPicture")->click();
    EXPECT_EQ(m_dialogs.count(), 0);
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information),
              QStringList{"There are no animal records in the database.\r\n"
                          "Please insert the appropriate animal record then try again."});
}

// ReadPictureForView goes by a file's content and not by its extension, so a bitmap named .jpg is
// shown, and each failure gets its own note.
TEST(PictureView, FormatIsReadFromTheContent)
{
    QTemporaryDir dir;
    // The QFile closes when it goes out of scope, which writes out the bytes; the name returned is
    // taken before that.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString jpg = dir.filePath("real.jpg"), bmpAsJpg = dir.filePath("bitmap.jpg");
    ASSERT_TRUE(image.save(jpg, "JPG"));
    ASSERT_TRUE(image.save(bmpAsJpg, "BMP"));

    QByteArray emf(64, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    const QByteArray placeable = QByteArray::fromHex("d7cdc69a0000000000000000") + QByteArray(40, '\0');
    const QByteArray plainWmf = QByteArray::fromHex("010009000003") + QByteArray(40, '\0');
    // A sound picture larger than a picture may take in memory (the limit brought down
    // from its hundreds of megabytes for the test).
    const int limit = QImageReader::allocationLimit();
    // The limit is in megabytes. A 1200 by 1000 RGB32 image needs about 4.8 MB, more than the 1 MB
    // set here, so a valid file fails to read.
    QImageReader::setAllocationLimit(1);
    // Puts the old limit back when the scope ends, including when an ASSERT returns early.
    struct RestoreLimit {
        int mb;
        ~RestoreLimit() { QImageReader::setAllocationLimit(mb); }
    } restoreLimit{limit};
    QImage large(1200, 1000, QImage::Format_RGB32);
    large.fill(Qt::darkGreen);
    const QString big = dir.filePath("big.jpg");
    ASSERT_TRUE(large.save(big, "JPG"));

    struct Case {
        const char* tag;
        QString file;
        bool shown;
        const char* noteStart; // nullptr: no note
    };
    const Case cases[] = {
        {"a JPEG", jpg, true, nullptr},
        {"a bitmap named .jpg", bmpAsJpg, true, nullptr},
        {"an enhanced metafile", write("picture.emf", emf), false, "This picture is a Windows metafile"},
        {"a placeable metafile named .jpg", write("meta.jpg", placeable), false, "This picture is a Windows metafile"},
        {"a plain metafile", write("plain.wmf", plainWmf), false, "This picture is a Windows metafile"},
        {"a sound picture too large to show", big, false, "This picture is too large to show"},
        {"damaged content", write("broken.jpg", QByteArray("\xff\xd8\xff garbage", 12)), false,
         "This picture cannot be shown"},
        {"empty file", write("empty.jpg", QByteArray()), false, "This picture cannot be shown"},
        {"missing file", dir.filePath("gone.jpg"), false, "The picture file cannot be found"},
        {"no path", QString(), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const PictureForView view = ReadPictureForView(c.file);
        // Shown means the image is not null; the note is checked by its start, or must be empty
        // where none is given.
        EXPECT_EQ(!view.image.isNull(), c.shown);
        if (c.noteStart)
            EXPECT_TRUE(view.note.startsWith(QString::fromLatin1(c.noteStart))) << view.note.toStdString();
        else
            EXPECT_TRUE(view.note.isEmpty()) << view.note.toStdString();
    }
}

TEST_F(PicturesTest, AMetafileShowsItsNoteInThePictureBox)
{
    addAnimal("M1");
    open();
    QByteArray emf(64, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    // Written straight into the Pictures folder, so the row stores this path as it is.
    QFile f(inPictures("drawing.emf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(emf);
    f.close();
    press("spNewPicture", f.fileName());
    QLabel* view = find<QLabel>("jpgiPicture");
    EXPECT_TRUE(view->pixmap().isNull());
    EXPECT_TRUE(view->text().contains("Windows metafile")) << view->text().toStdString();

    // Replacing it with a JPEG must both show a pixmap and clear the note text.
    press("spReplacePicture", picture(path("Camera/ok.jpg")));
    EXPECT_FALSE(view->pixmap().isNull());
    EXPECT_TRUE(view->text().isEmpty());
}

TEST_F(PicturesTest, ReplaceWithoutAPictureAddsOneAndSaveStoresTheComments)
{
    addAnimal("S1");
    open();
    // Replace with no picture row adds one, named in the same way as a New copy.
    press("spReplacePicture", picture(path("Camera/s.jpg")));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(rowPath(), inPictures("S1.jpg"));

    auto* memo = find<QPlainTextEdit>("dbmPicturesComments");
    // Typing into the memo puts the pictures table into Edit, and Save posts it back to Browse.
    memo->setFocus();
    QTest::keyClicks(memo, "Spring");
    EXPECT_EQ(DM_Livestock->tblPictures->state(), ts::DataSet::State::Edit);
    find<QPushButton>("sbSavePictureRecord")->click();
    EXPECT_EQ(DM_Livestock->tblPictures->state(), ts::DataSet::State::Browse);
    EXPECT_EQ(DM_Livestock->tblPictures->fieldByName("Comments").asString(), "Spring");
}

// Moving to another animal reads its picture once: the pictures table follows the animal
// and shows it; the animal's own change does not read it again.
TEST_F(PicturesTest, EachMoveToAnotherAnimalReadsItsPictureOnce)
{
    const QString red = addAnimal("R1");
    const QString none = addAnimal("N1");
    const QString blue = addAnimal("B1");
    ts::DataSet& pictures = *DM_Livestock->tblPictures;
    // Each picture row is posted while its own animal is current, so the row belongs to that
    // animal.
    for (const auto& [animal, colour] : {std::pair{red, Qt::red}, std::pair{blue, Qt::blue}}) {
        ASSERT_TRUE(animals().locate("Animal ID", animal));
        pictures.append();
        pictures.fieldByName("Path").setValue(picture(path("Camera/" + animal + ".jpg"), "JPG", colour));
        pictures.post();
    }
    TPicturesPage& page = open();
    QLabel* view = find<QLabel>("jpgiPicture");
    // Reads the centre pixel of the shown pixmap; a null pixmap gives an invalid QColor.
    const auto shownColour = [&] {
        const QImage shown = view->pixmap().toImage();
        return shown.isNull() ? QColor() : shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };

    struct Case {
        const char* tag;
        QString animal;
        int reads;
        // Qt::transparent is used only as a marker for an empty view.
        Qt::GlobalColor colour; // Qt::transparent: the view is empty
    };
    const Case cases[] = {
        {"to an animal with a picture", red, 1, Qt::red},
        {"to an animal without one", none, 0, Qt::transparent},
        {"to the next with a picture", blue, 1, Qt::blue},
        {"back again", red, 1, Qt::red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const int before = page.picturesRead();
        ASSERT_TRUE(animals().locate("Animal ID", c.animal));
        EXPECT_EQ(page.picturesRead() - before, c.reads);
        const QColor colour = shownColour();
        if (c.colour == Qt::transparent) {
            EXPECT_TRUE(view->pixmap().isNull());
        } else {
            ASSERT_TRUE(colour.isValid());
            // JPEG keeps the colour near enough to tell red from blue.
            const QColor expected(c.colour);
            // Only the red and blue channels are summed. Pure red and pure blue differ by 255 +
            // 255 = 510, so a limit of 80 still allows for JPEG drift.
            EXPECT_LT(std::abs(colour.red() - expected.red()) + std::abs(colour.blue() - expected.blue()), 80)
                << colour.name().toStdString();
        }
    }

    // Hidden, the page reads nothing; shown again, it reads the current animal's once.
    TfrmLivestockData& form = *frmLivestockData;
    // Moving to another tab hides the page. Locating another animal must then read nothing, and
    // showing the page again reads the current animal's picture once.
    form.pgctlMain()->setCurrentWidget(find("tbshtVitalStats"));
    const int hidden = page.picturesRead();
    ASSERT_TRUE(animals().locate("Animal ID", blue));
    EXPECT_EQ(page.picturesRead(), hidden);
    form.pgctlMain()->setCurrentWidget(find("tbshtPictures"));
    EXPECT_EQ(page.picturesRead(), hidden + 1);
}
