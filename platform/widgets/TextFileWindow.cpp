/*
 * Shows a file's text in a read-only, unwrapped, fixed-width window of its own, decoding it as
 * UTF-8 or else as the local 8-bit encoding. It also tells whether the desktop names a default
 * program for plain text; on systems other than Windows and macOS, xdg-mime is asked once per
 * process.
 */
#include "platform/widgets/TextFileWindow.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <QWidget>

namespace Platform {

namespace {

// UTF-8 when the bytes are valid UTF-8, else the system's 8-bit code page (logs
// written by older versions).
QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // hasError covers the whole array, so one invalid byte anywhere sends the entire text through
    // the local 8-bit decoding.
    return utf8.hasError() ? QString::fromLocal8Bit(bytes) : text;
}

} // namespace

bool showTextFileWindow(const QString& path)
{
    QFile file(path);
    // No window is made for a file that cannot be opened.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = decode(file.readAll());

    // No parent, so it is a top-level window of its own. WA_DeleteOnClose frees it when closed,
    // and the Close button's rejected signal closes it.
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("TextFileWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QFileInfo(path).fileName());
    auto* view = new QPlainTextEdit(window);
    view->setObjectName(QStringLiteral("txtFileText"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QWidget::close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(view);
    layout->addWidget(buttons);
    window->resize(720, 520);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

bool desktopHasTextViewer()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    // Computed on the first call only. It needs both xdg-mime and xdg-open on the PATH; a query
    // that takes over 3 seconds, exits non-zero or prints nothing counts as no viewer.
    static const bool has = [] {
        const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (mime.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
            return false;
        QProcess query;
        query.start(mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
        if (!query.waitForFinished(3000) || query.exitCode() != 0)
            return false;
        return !query.readAllStandardOutput().trimmed().isEmpty();
    }();
    return has;
#endif
}

} // namespace Platform
