#pragma once
// The Pictures page of the Livestock screen: the current animal's picture records (path,
// date taken, comments) with New, Replace, Delete and Save, and the current picture shown
// scaled into its box. A picture chosen from elsewhere is copied into the program's
// Pictures folder under a name made from the tag number.
//
//     page->setup(picturesSource);             // once, by the frame
//     page->ShowPictureFile(path);             // the data module's picture hook

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class TPicturesPage;
}
namespace Platform {
class DataSource;
}

class TPicturesPage : public QWidget {
    Q_OBJECT
public:
    explicit TPicturesPage(QWidget* parent = nullptr);
    ~TPicturesPage() override;

    void setup(Platform::DataSource* pictures);

    // Copies the chosen picture into the Pictures folder (unless it lies there already)
    // and stores its path in a new row, or in the current row when replace is set (the
    // replaced file deleted when nothing else names it). True when done or cancelled.
    bool AddAnimalPicture(bool replace);

    // Shows the picture file (its format read from the content); empty clears the view.
    // A file that cannot be shown leaves a note in its place.
    void ShowPictureFile(const QString& fileName);
    // How many picture files the page has read: a move to another animal reads one, once.
    int picturesRead() const { return m_picturesRead; }

    // The folder the next open dialog of this run starts in (empty: the Pictures folder).
    QString initialFolder() const { return m_initialFolder; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void spDeletePictureClick();
    void sbSavePictureRecordClick();

    void showScaled();

    std::unique_ptr<Ui::TPicturesPage> ui;
    QString m_initialFolder;
    QImage m_image;
    int m_picturesRead = 0;
};

// The filter lines of the open dialog, all picture kinds first.
QStringList PictureDialogFilters();

// What the picture view shows for a file: the image, or the note that stands in for it
// (missing file, a Windows metafile, an unknown or damaged picture).
struct PictureForView {
    QImage image;
    QString note;
};
PictureForView ReadPictureForView(const QString& fileName);

// Whether the first bytes of a file are those of a Windows metafile (EMF or WMF), which
// the program cannot draw.
bool IsWindowsMetafile(const QByteArray& head);

// Whether a picture row other than exceptPictureID names the file (compared as the file
// system compares paths). True when the rows cannot be read, so nothing is deleted then.
bool PictureFileNamedByOtherRow(const QString& fileName, const QString& exceptPictureID);

// Whether the file a row named before (oldPath) may be deleted once the row names newPath
// or is gone: it exists, lies in the Pictures folder, is not the new file and no other
// row names it.
bool MayDeleteOldPicture(const QString& oldPath, const QString& newPath, const QString& picturesFolder,
                         const QString& pictureID);
