/*
 * Builds one QFileDialog for each request. The three public calls differ only in accept mode and
 * file mode. Each returns the first chosen path, or an empty string when the user cancels.
 */
#include "platform/widgets/FileDialogBox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace Platform {

namespace {

QString run(const FileDialogRequest& request, QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode)
{
    QFileDialog dialog(QApplication::activeWindow(), request.caption, request.folder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    if (fileMode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    // When the caller asks before replacing a file itself, the dialog's own overwrite prompt is
    // turned off so the user is not asked twice.
    if (request.programAsksBeforeReplacing)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.filters.isEmpty())
        dialog.setNameFilters(request.filters);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(QDir(request.folder).filePath(request.fileName));
    // An accepted dialog with nothing selected also gives an empty result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString FileDialogBox::getOpenFileName(const FileDialogRequest& request)
{
    return run(request, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
}

QString FileDialogBox::getSaveFileName(const FileDialogRequest& request)
{
    return run(request, QFileDialog::AcceptSave, QFileDialog::AnyFile);
}

QString FileDialogBox::getExistingDirectory(const FileDialogRequest& request)
{
    return run(request, QFileDialog::AcceptOpen, QFileDialog::Directory);
}

} // namespace Platform
