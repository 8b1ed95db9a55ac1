#pragma once

#include <QString>
#include <QStringList>

#include <deque>

namespace Platform {

// What an open or save dialog is asked: its caption, the folder it opens in, the
// file name it suggests, the filter lines ("Excel Files (*.xls)") and the
// extension added to a name typed without one.
struct FileDialogRequest {
    QString caption;
    QString folder;
    QString fileName;
    QStringList filters;
    QString defaultSuffix;
    // The program asks its own question before it replaces a chosen file that exists: the
    // save dialog asks none, so the user is asked once.
    bool programAsksBeforeReplacing = false;
};

// Every open and save dialog goes through the current file-dialog sink: QFileDialog
// in the program, a recorder in tests. An empty answer means the user cancelled.
class FileDialogSink {
public:
    virtual ~FileDialogSink() = default;
    virtual QString getOpenFileName(const FileDialogRequest& request) = 0;
    virtual QString getSaveFileName(const FileDialogRequest& request) = 0;
    virtual QString getExistingDirectory(const FileDialogRequest& request) = 0;
};

// The current sink; never null (one that answers "cancelled" until one is installed).
FileDialogSink& fileDialogs();

// Installs a sink (not owned); nullptr returns to the cancelling one. Returns the previous one.
FileDialogSink* setFileDialogSink(FileDialogSink* sink);

// For tests: installs itself while it lives, records every request and answers from
// a queue, then with an empty answer (cancelled).
class FileDialogRecorder : public FileDialogSink {
public:
    enum class Kind { Open, Save, Directory };
    struct Recorded {
        Kind kind;
        FileDialogRequest request;
    };

    FileDialogRecorder();
    ~FileDialogRecorder() override;
    FileDialogRecorder(const FileDialogRecorder&) = delete;
    FileDialogRecorder& operator=(const FileDialogRecorder&) = delete;

    QString getOpenFileName(const FileDialogRequest& request) override;
    QString getSaveFileName(const FileDialogRequest& request) override;
    QString getExistingDirectory(const FileDialogRequest& request) override;

    void queueAnswer(const QString& path) { m_answers.push_back(path); }
    const QList<Recorded>& recorded() const { return m_recorded; }
    int count() const { return int(m_recorded.size()); }
    const FileDialogRequest& lastRequest() const { return m_recorded.last().request; }

private:
    QString answer(Kind kind, const FileDialogRequest& request);

    FileDialogSink* m_previous = nullptr;
    QList<Recorded> m_recorded;
    std::deque<QString> m_answers;
};

} // namespace Platform
