#pragma once
// The one failure boundary. Every failure the program catches goes through here: it is
// written to "ErrorLog.txt" with the place it came from, and shown to the user unless
// the call site names it quiet and says why. Every failure the program deliberately does
// not show is found with: grep -rn "Platform::quietly\|Platform::loggedQuietly"

#include <QString>

#include <exception>
#include <utility>

namespace Platform {

// An operation ended on purpose: whoever ended it has told the user, or there is nothing
// to tell. The boundary lets it by without a word (the operation still counts as failed).
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// What an operation came to, handed back to the caller that tells it, so a failure is
// logged once, where it is told: done, or failed with the failure's own text. A failure
// that was a silent abort has been told already (or has nothing to tell).
//
//     if (const Platform::Outcome posted = PostDataSet(table); !posted)
//         Platform::reportFailure("fScreen", QStringLiteral("Error: cannot save ..."), posted);
class [[nodiscard]] Outcome {
public:
    // Done.
    Outcome() = default;
    // Inside a catch block: the failure being handled. Never throws.
    static Outcome caught() noexcept;
    // Failed without an exception: the operation said no.
    static Outcome refused() noexcept;

    explicit operator bool() const noexcept { return m_state == State::Done; }
    // Failed as a silent abort: told already, or nothing to tell.
    bool told() const noexcept { return m_state == State::Told; }
    // The failure's own text; empty when done, told, or the failure had none.
    const QString& reason() const noexcept { return m_reason; }
    // A told failure as one still to tell: for a caller whose own words say what did not
    // happen, after a record rule has told why.
    Outcome evenIfTold() const noexcept { return told() ? refused() : *this; }
    // Passes a failure on as an exception, for a caller whose boundary is further out: a
    // told one as a silent abort, any other as an Error with the failure's text.
    void throwIfFailed() const;

private:
    enum class State { Done, Failed, Told };
    State m_state = State::Done;
    QString m_reason;
};

// Runs op and hands back what it came to; logs and shows nothing.
template <class Op>
Outcome attempt(Op&& op) noexcept
{
    try {
        std::forward<Op>(op)();
        return {};
    } catch (...) {
        return Outcome::caught();
    }
}

// Tells a failure handed back as reportFailure tells one inside its catch block: the
// message given (the failure's own text below it), or, with an empty message, the
// failure's own text alone; with show false it is only logged and beeped. A told cause is
// neither logged nor shown. A cause that is not a failure (the operation said no by its
// result) gives the message alone. Never throws.
void reportFailure(const char* source, const QString& message, const Outcome& cause, bool show = true);

// Logs a failure handed back with why it is not shown, as loggedQuietly does inside a catch
// block; shows nothing. Nothing for a done or told outcome. Never throws.
void loggedQuietly(const char* source, const char* why, const Outcome& cause);

// Inside a catch block. Writes the failure being handled to the log with its source and
// shows it: the message given (the failure's own text below it), or, with an empty
// message, the failure's own text alone. A silent abort is neither logged nor shown.
// Never throws.
void reportFailure(const char* source, const QString& message = {});

// The same for a caller that shows its failures only when asked (a run over the herd tells
// them in its results log instead): with show false the message and the failure's text are
// logged and beeped, and nothing is shown.
void reportFailure(const char* source, const QString& message, bool show);

// Inside a catch block. Writes the failure being handled to the log with its source and
// why it is not shown; shows nothing. A silent abort is not logged. Never throws.
void loggedQuietly(const char* source, const char* why);

// Failures of one kind that may come again and again (a cell read at every repaint, one
// animal after another in a run over the whole herd): the first is logged as loggedQuietly
// logs it, the later ones are only counted, and their number is logged once when the tally
// ends. A silent abort is not counted.
//
//     mutable Platform::FailureTally m_cellReads{"DataSetRowSource::value", "the cell shows empty"};
//     ... } catch (...) { m_cellReads.note(); return {}; }
class FailureTally {
public:
    FailureTally(const char* source, const char* why) noexcept : m_source(source), m_why(why) {}
    ~FailureTally();
    FailureTally(const FailureTally&) = delete;
    FailureTally& operator=(const FailureTally&) = delete;

    // Inside a catch block. Never throws.
    void note() noexcept;
    // The failures noted so far.
    int count() const noexcept { return m_count; }

private:
    const char* m_source;
    const char* m_why;
    int m_count = 0;
};

// Runs op. A failure is logged and shown as reportFailure says; false then.
template <class Op>
bool guarded(const char* source, const QString& message, Op&& op) noexcept
{
    try {
        std::forward<Op>(op)();
        return true;
    } catch (...) {
        reportFailure(source, message);
        return false;
    }
}

// The same with the failure's own text as the message.
template <class Op>
bool guarded(const char* source, Op&& op) noexcept
{
    return guarded(source, QString(), std::forward<Op>(op));
}

// Runs op. A failure is logged with why it is not shown and shows nothing; false then.
template <class Op>
bool quietly(const char* source, const char* why, Op&& op) noexcept
{
    try {
        std::forward<Op>(op)();
        return true;
    } catch (...) {
        loggedQuietly(source, why);
        return false;
    }
}

// A tidy-up that must run when a scope ends, however it ends. While a failure leaves the
// scope, a tidy-up that fails is logged quietly and the first failure is the one passed
// on; on a normal end its failure passes on.
//
//     const Platform::Tidy enable("Query::refresh", [&] { enableControls(); });
template <class Op>
class Tidy {
public:
    Tidy(const char* source, Op op) : m_source(source), m_op(std::move(op)), m_failures(std::uncaught_exceptions()) {}
    Tidy(const Tidy&) = delete;
    Tidy& operator=(const Tidy&) = delete;
    ~Tidy() noexcept(false)
    {
        if (std::uncaught_exceptions() > m_failures)
            quietly(m_source, "a tidy-up while a failure passes on; that failure is the one told", m_op);
        else if (!m_onlyOnFailure)
            m_op();
    }

protected:
    bool m_onlyOnFailure = false;

private:
    const char* m_source;
    Op m_op;
    int m_failures;
};

// The same, run only when a failure leaves the scope: the undo of a change half made.
template <class Op>
class TidyOnFailure : public Tidy<Op> {
public:
    TidyOnFailure(const char* source, Op op) : Tidy<Op>(source, std::move(op)) { this->m_onlyOnFailure = true; }
};

} // namespace Platform
