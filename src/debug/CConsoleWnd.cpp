#include "CConsoleWnd.h"

#include "framework/CScintillaAccessible.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
QByteArray EndLine(const ChildExit& exit)
{
    const QString how = exit.bSignalled ? QStringLiteral("The program ended by %1.")
                                        : QStringLiteral("The program ended with %1.");
    return how.arg(DescribeExit(exit)).toUtf8();
}

QByteArray DroppedNote(qint64 nBytes)
{
    return QStringLiteral("[%1 bytes of earlier output are not kept]\n").arg(nBytes).toUtf8();
}

long Send(QsciScintilla* p, unsigned int message, unsigned long w = 0, long l = 0)
{
    return p->SendScintilla(message, w, l);
}
} // namespace

CConsoleWnd::CConsoleWnd(QWidget* parent)
    : QWidget(parent), m_pText(new QsciScintilla(this)), m_pInput(new QLineEdit(this)),
      m_pFlushTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("Console"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_pText, 1);
    pLayout->addWidget(m_pInput);

    m_pText->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0L);
    m_pText->setAccessibleName(QStringLiteral("Console"));
    CScintillaAccessible::Attach(m_pText, CScintillaAccessible::Access::ReadOnly);
    m_pText->setUtf8(true);
    m_pText->setEolMode(QsciScintilla::EolUnix);
    for (int margin = 0; margin < 3; ++margin)
        m_pText->setMarginWidth(margin, 0);
    m_pText->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    m_pText->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1L);
    m_pText->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1L);
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    m_pText->setFont(font);
    for (int style : {kOutputStyle, kErrorStyle, kInputStyle, kNoteStyle})
        m_pText->SendScintilla(QsciScintillaBase::SCI_STYLESETFONT,
                               static_cast<unsigned long>(style),
                               font.family().toUtf8().constData());
    // Colours as 0xBBGGRR: errors red, the user's input green and bold, notes grey.
    Send(m_pText, QsciScintillaBase::SCI_STYLESETFORE, kErrorStyle, 0x1010C0);
    Send(m_pText, QsciScintillaBase::SCI_STYLESETFORE, kInputStyle, 0x207020);
    Send(m_pText, QsciScintillaBase::SCI_STYLESETBOLD, kInputStyle, 1);
    Send(m_pText, QsciScintillaBase::SCI_STYLESETFORE, kNoteStyle, 0x707070);
    Send(m_pText, QsciScintillaBase::SCI_STYLESETITALIC, kNoteStyle, 1);
    m_pText->setReadOnly(true);

    m_pInput->setAccessibleName(QStringLiteral("Console input"));
    m_pInput->setPlaceholderText(
        QStringLiteral("Input for the program: Enter sends the line, Ctrl+D ends the input"));
    m_pInput->setEnabled(false);
    m_pInput->installEventFilter(this);
    connect(m_pInput, &QLineEdit::returnPressed, this, [this] {
        const QString line = m_pInput->text();
        m_pInput->clear();
        SendLine(line);
    });

    m_pFlushTimer->setSingleShot(true);
    m_pFlushTimer->setInterval(kRepaintIntervalMs);
    connect(m_pFlushTimer, &QTimer::timeout, this, &CConsoleWnd::Flush);
}

CConsoleWnd::~CConsoleWnd() = default;

bool CConsoleWnd::Start(const ChildSpec& spec, const QString& title)
{
    if (m_pProcess) {
        // The pane shows one program: the one before goes quietly.
        m_pProcess->disconnect(this);
        m_pProcess.reset();
    }
    m_pending.clear();
    m_nPendingBytes = 0;
    m_nDropped = 0;
    m_nNoteLength = 0;
    m_pText->setReadOnly(false);
    m_pText->clear();
    m_pText->setReadOnly(true);
    if (!title.isEmpty())
        AppendNote(title);
    int nError = 0;
    m_pProcess = CConsoleProcess::Start(spec, &nError);
    if (!m_pProcess) {
        AppendNote(QStringLiteral("The program could not be started: %1.")
                       .arg(QString::fromLocal8Bit(::strerror(nError))));
        Flush();
        m_pInput->setEnabled(false);
        return false;
    }
    connect(m_pProcess.get(), &CConsoleProcess::Output, this, &CConsoleWnd::OnOutput);
    connect(m_pProcess.get(), &CConsoleProcess::Finished, this, &CConsoleWnd::OnFinished);
    m_pInput->setEnabled(true);
    return true;
}

void CConsoleWnd::Stop()
{
    if (IsRunning())
        m_pProcess->Kill();
}

void CConsoleWnd::SendLine(const QString& line)
{
    if (!m_pProcess || !m_pProcess->IsInputOpen())
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    Queue(bytes, kInputStyle);
    m_pProcess->Write(bytes);
}

void CConsoleWnd::EndInput()
{
    if (!m_pProcess || !m_pProcess->IsInputOpen())
        return;
    m_pProcess->CloseInput();
    m_pInput->setEnabled(false);
}

void CConsoleWnd::AppendNote(const QString& text)
{
    const QString ended = text.endsWith(u'\n') ? text : text + u'\n';
    // A note starts on a line of its own.
    const qint64 nLength = Send(m_pText, QsciScintillaBase::SCI_GETLENGTH);
    const char last =
        !m_pending.empty() && !m_pending.back().bytes.isEmpty() ? m_pending.back().bytes.back()
        : nLength > 0 ? char(Send(m_pText, QsciScintillaBase::SCI_GETCHARAT, nLength - 1))
                      : '\n';
    Queue((last == '\n' ? QByteArray() : QByteArray("\n")) + ended.toUtf8(), kNoteStyle);
}

bool CConsoleWnd::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject == m_pInput && pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_D && pKey->modifiers() == Qt::ControlModifier) {
            EndInput();
            return true;
        }
    }
    return QWidget::eventFilter(pObject, pEvent);
}

void CConsoleWnd::AppendOutput(CConsoleProcess::Stream stream, const QByteArray& bytes)
{
    OnOutput(stream, bytes);
}

void CConsoleWnd::OnOutput(CConsoleProcess::Stream stream, const QByteArray& bytes)
{
    Queue(bytes, stream == CConsoleProcess::Stream::Error ? kErrorStyle : kOutputStyle);
}

void CConsoleWnd::OnFinished(ChildExit exit)
{
    m_pInput->setEnabled(false);
    AppendNote(QString::fromUtf8(EndLine(exit)));
    Flush();
    emit ProgramEnded(exit);
}

void CConsoleWnd::Queue(const QByteArray& bytes, int nStyle)
{
    if (bytes.isEmpty())
        return;
    if (!m_pending.empty() && m_pending.back().nStyle == nStyle)
        m_pending.back().bytes += bytes;
    else
        m_pending.push_back({bytes, nStyle});
    m_nPendingBytes += bytes.size();
    // What waits is never more than the pane keeps: the oldest goes first.
    while (m_nPendingBytes > kMaxBytes) {
        Piece& first = m_pending.front();
        const qint64 nExcess = m_nPendingBytes - kMaxBytes;
        if (first.bytes.size() <= nExcess) {
            m_nPendingBytes -= first.bytes.size();
            m_nDropped += first.bytes.size();
            m_pending.erase(m_pending.begin());
        } else {
            first.bytes.remove(0, nExcess);
            m_nPendingBytes -= nExcess;
            m_nDropped += nExcess;
        }
    }
    if (!m_pFlushTimer->isActive())
        m_pFlushTimer->start();
}

void CConsoleWnd::Flush()
{
    m_pFlushTimer->stop();
    if (m_pending.empty())
        return;
    const long nLines = Send(m_pText, QsciScintillaBase::SCI_GETLINECOUNT);
    const long nFirst = Send(m_pText, QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long nOnScreen = Send(m_pText, QsciScintillaBase::SCI_LINESONSCREEN);
    // The pane follows the end unless the user has scrolled back from it.
    const bool bAtEnd = nFirst + nOnScreen >= nLines;
    m_pText->setReadOnly(false);
    for (const Piece& piece : m_pending) {
        const long nStart = Send(m_pText, QsciScintillaBase::SCI_GETLENGTH);
        m_pText->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT,
                               static_cast<unsigned long>(piece.bytes.size()),
                               piece.bytes.constData());
        Send(m_pText, QsciScintillaBase::SCI_STARTSTYLING, static_cast<unsigned long>(nStart));
        Send(m_pText, QsciScintillaBase::SCI_SETSTYLING,
             static_cast<unsigned long>(piece.bytes.size()), piece.nStyle);
    }
    m_pending.clear();
    m_nPendingBytes = 0;
    Trim();
    m_pText->setReadOnly(true);
    if (bAtEnd) {
        const long nNow = Send(m_pText, QsciScintillaBase::SCI_GETLINECOUNT);
        Send(m_pText, QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
             static_cast<unsigned long>(std::max(0L, nNow - nOnScreen)));
    }
}

void CConsoleWnd::Trim()
{
    const qint64 nLength = Send(m_pText, QsciScintillaBase::SCI_GETLENGTH);
    qint64 nCut = m_nNoteLength;
    if (nLength - m_nNoteLength > kMaxBytes) {
        // Down to three quarters, so that trimming is rare; cut at a line's start where
        // one is near.
        const qint64 nTarget = nLength - kMaxBytes * 3 / 4;
        const long nLine = Send(m_pText, QsciScintillaBase::SCI_LINEFROMPOSITION,
                                static_cast<unsigned long>(nTarget));
        nCut = Send(m_pText, QsciScintillaBase::SCI_POSITIONFROMLINE,
                    static_cast<unsigned long>(nLine + 1));
        if (nCut < nTarget || nCut > nLength - kMaxBytes / 2)
            nCut = nTarget;
        Send(m_pText, QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(m_nNoteLength),
             static_cast<long>(nCut - m_nNoteLength));
        m_nDropped += nCut - m_nNoteLength;
    }
    if (m_nDropped == 0)
        return;
    const QByteArray note = DroppedNote(m_nDropped);
    Send(m_pText, QsciScintillaBase::SCI_SETTARGETRANGE, 0, static_cast<long>(m_nNoteLength));
    m_pText->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                           static_cast<unsigned long>(note.size()), note.constData());
    Send(m_pText, QsciScintillaBase::SCI_STARTSTYLING, 0);
    Send(m_pText, QsciScintillaBase::SCI_SETSTYLING, static_cast<unsigned long>(note.size()),
         kNoteStyle);
    m_nNoteLength = note.size();
}

QString CConsoleWnd::Text()
{
    Flush();
    return m_pText->text();
}

int CConsoleWnd::StyleAt(qint64 nPosition) const
{
    return static_cast<int>(
        Send(m_pText, QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(nPosition)));
}
