#pragma once

// A program run with its standard input, output and error on pipes of Vesk's, for the
// Console pane: its output arrives in bounded pieces on the user-interface thread, so a
// program that prints without end neither fills Vesk's memory nor holds up its events;
// a line typed for it is queued and written as the program reads, so one that never
// reads holds up nothing either. Like every child it has a process group of its own and
// ends with Vesk (StartChild); its end is seen through a pidfd, without a thread.

#include "build/ChildProcess.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <sys/types.h>

class QSocketNotifier;

class CConsoleProcess : public QObject
{
    Q_OBJECT
public:
    enum class Stream { Output, Error };

    // Starts spec's program with pipes for its three standard streams (spec's own
    // descriptors are not used). Null when it cannot be started (pError gets errno).
    // Call it on the user-interface thread, which outlives the child.
    static std::unique_ptr<CConsoleProcess> Start(const ChildSpec& spec, int* pError = nullptr);
    ~CConsoleProcess() override;
    CConsoleProcess(const CConsoleProcess&) = delete;
    CConsoleProcess& operator=(const CConsoleProcess&) = delete;

    pid_t ProcessId() const { return m_pid; }
    bool IsRunning() const { return !m_bEnded; }
    // How it ended; meaningful once Finished was sent.
    ChildExit Exit() const { return m_exit; }

    // Queues bytes for the program's standard input; they are written as it reads.
    void Write(const QByteArray& bytes);
    // The program's standard input ends once what is queued has been written.
    void CloseInput();
    bool IsInputOpen() const { return m_nInput >= 0 && !m_bCloseInput; }
    // The bytes queued that the program has not taken yet.
    qint64 PendingInput() const { return m_input.size() - m_nInputDone; }

    // Ends the program and whatever it started (its process group) at once.
    void Kill();

    // At most this much of its output is read at one turn of the event loop.
    static constexpr qint64 kReadPerTurn = 1024 * 1024;

signals:
    // A piece of the program's output, at most kReadPerTurn bytes.
    void Output(CConsoleProcess::Stream stream, const QByteArray& bytes);
    // The program has ended and all it wrote before its end has been sent.
    void Finished(ChildExit exit);

private:
    CConsoleProcess(pid_t pid, int nInput, int nOutput, int nError, int nPidFd);
    void ReadFrom(Stream stream, qint64 nMax);
    void WriteInput();
    void CloseReading(Stream stream);
    void Reap();

    pid_t m_pid;
    int m_nInput;
    int m_nPipes[2]; // standard output, standard error
    int m_nPidFd;
    QSocketNotifier* m_pInputNotifier = nullptr;
    QSocketNotifier* m_pReadNotifiers[2] = {nullptr, nullptr};
    QSocketNotifier* m_pExitNotifier = nullptr;
    QByteArray m_input;
    qint64 m_nInputDone = 0;
    bool m_bCloseInput = false;
    bool m_bEnded = false;
    bool m_bReaped = false;
    ChildExit m_exit;
};

// "exit code 3", "signal 9 (Killed)": how a program ended, for the Console pane.
QString DescribeExit(const ChildExit& exit);
