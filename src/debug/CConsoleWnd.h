#pragma once

// The Console pane: what a program run inside Vesk writes to its standard output and
// error (error in its own colour), a line of input for it, and how it ended. The pane
// keeps the last kMaxBytes of the output; what goes beyond is dropped from the start,
// and its first line says how much. Output that arrives quickly is painted at most
// every kRepaintIntervalMs.

#include "CConsoleProcess.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLineEdit;
class QTimer;
class QsciScintilla;

class CConsoleWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CConsoleWnd(QWidget* parent = nullptr);
    ~CConsoleWnd() override;

    // Empties the pane and starts spec's program in it (a program still running there is
    // ended first). False, with a line in the pane saying why, when it cannot start.
    bool Start(const ChildSpec& spec, const QString& title);
    // Ends the program running in the pane, if any; its end is reported as usual.
    void Stop();
    bool IsRunning() const { return m_pProcess && m_pProcess->IsRunning(); }
    pid_t ProcessId() const { return IsRunning() ? m_pProcess->ProcessId() : -1; }
    CConsoleProcess* Process() const { return m_pProcess.get(); }

    // Sends a line (and a line end) to the program's input and shows it in the pane.
    void SendLine(const QString& line);
    // Ends the program's input (Ctrl+D in the input line).
    void EndInput();
    // Adds a line of Vesk's own (a note, the debugger's word) in the note colour.
    void AppendNote(const QString& text);
    // Adds output of a program that runs elsewhere (the tests of Run Tests), as the
    // pane's own program's output shows.
    void AppendOutput(CConsoleProcess::Stream stream, const QByteArray& bytes);

    QsciScintilla* TextWnd() const { return m_pText; }
    QLineEdit* InputLine() const { return m_pInput; }
    // The text the pane shows, with what is waiting to be painted.
    QString Text();
    // The style of the byte at nPosition of the shown text.
    enum Style { kOutputStyle = 0, kErrorStyle = 1, kInputStyle = 2, kNoteStyle = 3 };
    int StyleAt(qint64 nPosition) const;
    // The bytes of output that were dropped from the start.
    qint64 DroppedBytes() const { return m_nDropped; }

    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kRepaintIntervalMs = 50;

signals:
    void ProgramEnded(ChildExit exit);

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    void OnOutput(CConsoleProcess::Stream stream, const QByteArray& bytes);
    void OnFinished(ChildExit exit);
    void Queue(const QByteArray& bytes, int nStyle);
    void Flush();
    void Trim();

    QsciScintilla* m_pText;
    QLineEdit* m_pInput;
    QTimer* m_pFlushTimer;
    std::unique_ptr<CConsoleProcess> m_pProcess;
    // Pieces waiting to be painted, each with its style; at most kMaxBytes in all.
    struct Piece {
        QByteArray bytes;
        int nStyle;
    };
    std::vector<Piece> m_pending;
    qint64 m_nPendingBytes = 0;
    qint64 m_nDropped = 0;
    qint64 m_nNoteLength = 0; // the length of the first line that tells of the bytes dropped
};
