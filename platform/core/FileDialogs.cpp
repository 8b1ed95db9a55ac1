/*
 * Routes every file dialog through one process-wide sink pointer. When none is installed it falls
 * back to a function-static sink that cancels everything. FileDialogRecorder installs itself in
 * its constructor and puts back the sink it replaced in its destructor, so recorders must end in
 * reverse order of creation.
 */
#include "platform/core/FileDialogs.h"

namespace Platform {

namespace {

// Without a GUI nothing is chosen, so nothing is written or opened unattended.
class CancellingSink : public FileDialogSink {
public:
    QString getOpenFileName(const FileDialogRequest&) override { return {}; }
    QString getSaveFileName(const FileDialogRequest&) override { return {}; }
    QString getExistingDirectory(const FileDialogRequest&) override { return {}; }
};

FileDialogSink*& currentSink()
{
    static FileDialogSink* sink = nullptr;
    return sink;
}

} // namespace

FileDialogSink& fileDialogs()
{
    static CancellingSink cancelling;
    FileDialogSink* sink = currentSink();
    // A null sink selects the cancelling fallback, so callers never get a null reference.
    return sink ? *sink : cancelling;
}

FileDialogSink* setFileDialogSink(FileDialogSink* sink)
{
    FileDialogSink* previous = currentSink();
    currentSink() = sink;
    return previous;
}

FileDialogRecorder::FileDialogRecorder() : m_previous(setFileDialogSink(this)) {}

FileDialogRecorder::~FileDialogRecorder()
{
    setFileDialogSink(m_previous);
}

QString FileDialogRecorder::getOpenFileName(const FileDialogRequest& request)
{
    return answer(Kind::Open, request);
}

QString FileDialogRecorder::getSaveFileName(const FileDialogRequest& request)
{
    return answer(Kind::Save, request);
}

QString FileDialogRecorder::getExistingDirectory(const FileDialogRequest& request)
{
    return answer(Kind::Directory, request);
}

// The request is recorded whether or not an answer is queued. Queued paths come out first in,
// first out, and an empty queue answers with empty text, meaning cancelled.
QString FileDialogRecorder::answer(Kind kind, const FileDialogRequest& request)
{
    m_recorded.push_back({kind, request});
    if (m_answers.empty())
        return {};
    QString path = m_answers.front();
    m_answers.pop_front();
    return path;
}

} // namespace Platform
