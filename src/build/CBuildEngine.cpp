#include "CBuildEngine.h"

#include "BuildMessages.h"
#include "BuildState.h"
#include "CBatchBuild.h"
#include "CCompileJob.h"
#include "CRedirectFile.h"
#include "CSpeculation.h"
#include "IBuildHost.h"
#include "MessageFile.h"
#include "OutOfDate.h"
#include "editor/CDravoltView.h"
#include "project/CProject.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/FileCheck.h"
#include "framework/FileSystemName.h"
#include "framework/PostedMessage.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QDir>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <new>

namespace
{
const char kErrorsTail[] =
    "\n\n-----------------------------------------------------------------------------";
const char kRebuildSeparator[] = "\n\n--------------------------------------------\n";

QString Text(const char* psz)
{
    return QString::fromLatin1(psz);
}

// The compiler's output reaches the pane in pieces of this size, so that no copy of all
// of it is ever held.
constexpr qint64 kPieceBytes = qint64(4) << 20;
// How far back from a cut a line end is looked for.
constexpr qint64 kCutSearchBytes = qint64(64) << 10;

// Where output of nLength bytes is cut to show at most nLimit: after the last line end
// before the limit, or, in a line longer than the search, at the limit moved back to
// the start of a UTF-8 sequence.
qint64 CutPoint(const CRedirectFile& file, qint64 nLength, qint64 nLimit)
{
    if (nLength <= nLimit)
        return nLength;
    const qint64 nFrom = std::max<qint64>(0, nLimit - kCutSearchBytes);
    const std::optional<QByteArray> tail = file.ReadAt(nFrom, nLimit - nFrom);
    if (!tail)
        return nLimit;
    const qsizetype lf = tail->lastIndexOf('\n');
    if (lf >= 0)
        return nFrom + lf + 1;
    qsizetype cut = tail->size();
    for (int i = 0; i < 3 && cut > 0 && (uchar(tail->at(cut - 1)) & 0xC0) == 0x80; ++i)
        --cut;
    if (cut > 0 && uchar(tail->at(cut - 1)) >= 0xC0)
        --cut;
    return nFrom + cut;
}

// The end of the last whole line in bytes, or all of them when there is no line end.
qsizetype WholeLines(const QByteArray& bytes)
{
    const qsizetype lf = bytes.lastIndexOf('\n');
    return lf >= 0 ? lf + 1 : bytes.size();
}

QString SizeText(qint64 nBytes)
{
    return AfxLoadString(IDS_OUTPUT_SIZE)
        .arg(QLocale::c().toString(nBytes))
        .arg(QLocale::c().toString(double(nBytes) / double(1 << 20), 'f', 1));
}
} // namespace

CBuildEngine::CBuildEngine(IBuildHost& host) : m_host(host) {}

CBuildEngine::~CBuildEngine()
{
    if (!m_pJob)
        return;
    // The window goes during a compile: the compiler is ended at once, and its worker,
    // which then finds no window, is waited for.
    g_buildState.m_hWndNotify = nullptr;
    m_pJob.reset();
    g_redirectFile.Remove();
    g_buildState.Reset();
}

void CBuildEngine::TakeProjectLibraries()
{
    const CProject* pProject = m_host.Project();
    m_toolchain.SetLibraries(pProject && pProject->m_bOpen ? pProject->Settings().ClassPathEntries()
                                                           : QStringList());
}

bool CBuildEngine::Compile(const QString& path)
{
    TakeProjectLibraries();
    return StartCompile(path, path, NextFile{}, true);
}

bool CBuildEngine::StartCompile(const QString& path, const QString& displayText,
                                const NextFile& next, bool bFreshPane)
{
    const JavaCommand command = m_toolchain.CompileCommandFor(path);
    if (!g_redirectFile.Create()) {
        m_host.AppendOutput(
            AfxLoadString(IDS_REDIRECT_CREATE_ERROR)
                .arg(DisplayFileName(QDir::toNativeSeparators(g_redirectFile.GetFailedFolder())),
                     g_redirectFile.GetFailure()));
        return false;
    }
    if (bFreshPane) {
        m_host.ShowOutput();
        m_host.ClearOutput();
    }
    m_pJob.reset();
    // Once the one compilation has told nothing, the files not compiled by then are sent
    // ahead instead.
    if (m_pBatch && m_pBatch->HasGivenUp() && !m_toSendAhead.isEmpty()) {
        const qsizetype nFrom = m_toSendAhead.indexOf(path);
        m_pSpeculation = std::make_unique<CSpeculation>(m_toolchain);
        m_pSpeculation->Start(m_toSendAhead.mid(std::max<qsizetype>(nFrom, 0)));
        m_toSendAhead.clear();
    }
    std::unique_ptr<CCompileJob> pJob =
        m_pBatch ? m_pBatch->Take(path, command, g_redirectFile.Handle()) : nullptr;
    if (!pJob && m_pSpeculation)
        pJob = m_pSpeculation->Take(path, g_redirectFile.Handle());
    if (!pJob)
        pJob = m_toolchain.StartCompile(command, g_redirectFile.Handle());
    if (!pJob) {
        m_host.AppendOutput(CJavaToolchain::MissingToolMessage(JavaTool::Compiler));
        g_redirectFile.Remove();
        return false;
    }

    g_buildState.Reset();
    g_buildState.m_bBuilding = true;
    m_host.AppendOutput(AfxLoadString(IDS_COMPILING_FILE).arg(displayText));
    if (!command.note.isEmpty())
        m_host.AppendOutput(command.note);
    m_strWorkDir = command.workDir;
    m_strSource = path;
    m_command = command;
    g_buildState.m_bRedirected = true;
    m_pJob = std::move(pJob);
    g_buildState.m_hProcess = m_pJob.get();
    g_buildState.m_hWndNotify = m_host.NotifyWindow();
    g_buildState.m_pRedirectFile = &g_redirectFile;
    g_buildState.m_posNextFile = next.pos;
    g_buildState.m_nFileListGeneration = next.nGeneration;
    // A compile answered from what is known already posts its end from here, as its
    // worker would have: no thread to start and no wait to hand back.
    if (m_pJob->EndsAtOnce())
        WaitForBuildProc(&g_buildState);
    else
        m_pJob->RunWorker([] { WaitForBuildProc(&g_buildState); });
    return true;
}

bool CBuildEngine::ShowCompilerOutput(WPARAM wParam)
{
    CRedirectFile* pFile = g_buildState.m_pRedirectFile;
    // A warm compile's output may be there only as far as the pane shows it.
    const qint64 nLength =
        m_pJob && m_pJob->OutputLength() >= 0 ? m_pJob->OutputLength() : pFile->GetLength();
    if (nLength == 0) {
        // A stopped compile without output shows no such line, and a compiler that failed
        // without a word has not compiled the file.
        if (wParam == kBuildStoppedResult)
            return true;
        if (wParam == kWaitEnded)
            MarkMessages();
        const ChildExit exit = m_pJob ? m_pJob->Exit() : ChildExit{};
        if (exit.bSignalled)
            m_host.AppendOutput(AfxLoadString(IDS_COMPILER_SIGNALLED).arg(exit.nCode));
        else if (exit.nCode != 0)
            m_host.AppendOutput(AfxLoadString(IDS_COMPILER_FAILED).arg(exit.nCode));
        else
            m_host.AppendOutput(AfxLoadString(IDS_NO_ERRORS));
        return true;
    }
    m_host.AppendOutput(AfxLoadString(IDS_ERRORS_HEAD));
    try {
        const qint64 nShown = nLength > 0 ? CutPoint(*pFile, nLength, m_nOutputLimit) : 0;
        // The marks of a compile that ran to its end; the compiled source loses its old
        // ones in any case.
        FoundMarks found;
        found[m_strSource];
        if (nLength < 0 || !AppendCompilerBytes(nShown, wParam == kWaitEnded ? &found : nullptr)) {
            m_host.AppendOutput(AfxLoadString(IDS_READ_OUTPUT_ERROR));
            return false;
        }
        if (wParam == kWaitEnded)
            ApplyFoundMarks(found);
        if (nShown < nLength)
            m_host.AppendOutput(
                AfxLoadString(IDS_OUTPUT_CUT).arg(SizeText(nShown), SizeText(nLength)));
    } catch (const std::bad_alloc&) {
        m_host.AppendOutput(AfxLoadString(IDS_OUTPUT_MEMORY_ERROR));
        return false;
    }
    m_host.AppendOutput(Text(kErrorsTail));
    m_host.AppendOutput(AfxLoadString(IDS_ERRORS_HINT));
    return true;
}

bool CBuildEngine::AppendCompilerBytes(qint64 nBytes, FoundMarks* pFound)
{
    const CRedirectFile& file = *g_buildState.m_pRedirectFile;
    // UTF-8 when all of it is UTF-8, Latin-1 otherwise: one look over the pieces first.
    QStringDecoder check(QStringDecoder::Utf8);
    for (qint64 nAt = 0; nAt < nBytes && !check.hasError(); nAt += kPieceBytes) {
        const std::optional<QByteArray> piece =
            file.ReadAt(nAt, std::min(kPieceBytes, nBytes - nAt));
        if (!piece)
            return false;
        // The decoder works only when its result is taken.
        const QString text = check.decode(*piece);
    }
    const bool bUtf8 = !check.hasError();
    QStringDecoder utf8(QStringDecoder::Utf8);
    for (qint64 nAt = 0; nAt < nBytes;) {
        std::optional<QByteArray> piece = file.ReadAt(nAt, std::min(kPieceBytes, nBytes - nAt));
        if (!piece || piece->isEmpty())
            return false;
        // Whole lines, so that a message is never parted between two appends.
        if (nAt + piece->size() < nBytes)
            piece->truncate(WholeLines(*piece));
        nAt += piece->size();
        const QString text = bUtf8 ? utf8.decode(*piece) : QString::fromLatin1(*piece);
        const std::vector<MessageRecord> messages = m_host.AppendCompilerOutput(text, m_strWorkDir);
        if (pFound)
            CollectMarks(messages, *pFound);
    }
    return true;
}

LRESULT CBuildEngine::OnBuildFinished(WPARAM wParam, LPARAM lParam)
{
    if (!g_buildState.m_bBuilding)
        return 0; // the build was given up already
    switch (wParam) {
    case kWaitEnded:
        m_host.AppendOutput(AfxLoadString(IDS_FILE_COMPILED));
        break;
    case kWaitTimedOut:
        m_host.AppendOutput(AfxLoadString(IDS_JAVAC_ERROR));
        break;
    case kBuildStoppedResult:
        m_host.AppendOutput(AfxLoadString(IDS_USER_ABORT));
        break;
    default:
        break;
    }
    bool bShown = true;
    if (CRedirectFile* pFile = g_buildState.m_pRedirectFile; pFile && g_buildState.m_bRedirected) {
        bShown = ShowCompilerOutput(wParam);
        pFile->Remove();
    }
    if (m_pSpeculation && m_pJob) {
        m_pSpeculation->Record(*m_pJob);
        if (const auto* pAhead = dynamic_cast<const CSpeculativeCompile*>(m_pJob.get());
            pAhead && pAhead->CountedAsAhead())
            ++m_nTakenAhead;
    }
    if (const auto* pDerived = dynamic_cast<const CBatchCompile*>(m_pJob.get());
        pDerived && pDerived->WasDerived())
        ++m_nDerived;
    ReleaseCompiler();

    // A close confirmed after the compiler had ended by itself reached no worker: the
    // close goes on from here.
    const bool bClosing = g_buildState.m_bCloseRequested;
    // A stop ended the warm compiler with the compile: the next compile finds a new one.
    if (wParam == kBuildStoppedResult && !bClosing)
        m_toolchain.Prepare(m_command);
    if (bClosing && !g_buildState.m_bClosePosted)
        AfxPostMessage(m_host.NotifyWindow(), WM_CLOSE, 0, 0);

    if (g_buildState.m_posNextFile && wParam == kWaitEnded && bShown && !bClosing &&
        !g_buildState.m_bUserAbort) {
        AfxPostMessage(m_host.NotifyWindow(), WM_BUILD_NEXT, wParam, lParam);
        return 0;
    }
    EndBuild();
    return 0;
}

LRESULT CBuildEngine::OnBuildNext(WPARAM, LPARAM)
{
    // A build that has ended meanwhile (the window was closed between two files) does
    // not go on.
    if (!g_buildState.m_bBuilding || !g_buildState.m_posNextFile)
        return 0;
    RebuildAll(g_buildState.m_posNextFile);
    return 0;
}

void CBuildEngine::ReleaseCompiler()
{
    g_buildState.m_hProcess = nullptr;
    m_pJob.reset();
}

void CBuildEngine::EndBuild()
{
    g_buildState.m_bBuilding = false;
    m_nCompiled = m_nToCompile = 0;
    m_pSpeculation.reset();
    m_pBatch.reset();
    m_toSendAhead.clear();
    m_host.SetBuildStatus(QString());
    m_host.Beep();
}

void CBuildEngine::Stop()
{
    // The flag first: the worker reads it when the compiler has ended.
    g_buildState.m_bUserAbort = true;
    if (g_buildState.m_hProcess)
        g_buildState.m_hProcess->Terminate();
}

void CBuildEngine::StopForClose()
{
    g_buildState.m_bCloseRequested = true;
    if (g_buildState.m_hProcess) {
        g_buildState.m_hProcess->Terminate();
        return;
    }
    // Between two files of a Rebuild All no compiler runs and no worker will post: the
    // build ends here, and the close goes on.
    g_buildState.m_bBuilding = false;
    m_pSpeculation.reset();
    m_pBatch.reset();
    m_toSendAhead.clear();
    m_host.SetBuildStatus(QString());
    AfxPostMessage(m_host.NotifyWindow(), WM_CLOSE, 0, 0);
}

void CBuildEngine::PrepareCompilers(const QStringList& sources)
{
    if (g_buildState.m_bBuilding || !m_toolchain.IsWarmCompilerEnabled())
        return;
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    if (javac.isEmpty())
        return;
    QStringList folders;
    for (const QString& source : sources) {
        if (!m_toolchain.IsSource(source))
            continue;
        const JavaCommand command = CJavaToolchain::CompileCommand(source, javac);
        if (folders.contains(command.workDir) || !command.refusal.isEmpty())
            continue;
        folders << command.workDir;
        m_toolchain.PrepareInBackground(command);
        if (static_cast<std::size_t>(folders.size()) >= CJavaToolchain::kMaxServices)
            break;
    }
}

// --- Rebuild All ---------------------------------------------------------------------

void CBuildEngine::RebuildAll(POSITION pos)
{
    if (!pos && g_buildState.m_bBuilding) {
        EndBuild();
        return;
    }
    CProject* pProject = m_host.Project();
    if (!pProject) {
        if (g_buildState.m_bBuilding)
            EndBuild();
        return;
    }
    CStringList& list = pProject->m_fileList;

    if (pos) {
        // A position is good only in the list it was taken from: opening another
        // project replaces the list.
        if (g_buildState.m_nFileListGeneration != list.GetGeneration()) {
            m_host.AppendOutput(AfxLoadString(IDS_FILE_LIST_CHANGED));
            EndBuild();
            return;
        }
        // A Stop Build between two files reached no compiler.
        if (g_buildState.m_bUserAbort) {
            m_host.AppendOutput(QLatin1Char('\n') + AfxLoadString(IDS_USER_ABORT));
            EndBuild();
            return;
        }
    }

    QString chosen;
    QString displayText;
    POSITION posNext;
    if (!pos) {
        TakeProjectLibraries();
        m_host.ClearOutput();
        m_host.ShowOutput();
        m_host.AppendOutput(AfxLoadString(IDS_SEARCHING_MODIFIED));
        if (!m_host.SaveModifiedEditors())
            return;
        pos = list.GetHeadPosition();
        // The main class first, whatever its state.
        POSITION posMainEntry;
        for (POSITION posMain = pos; posMain;) {
            const POSITION posEntry = posMain;
            const QString& entry = list.GetNext(posMain);
            const QString name = SplitPath(entry).NameWithExt();
            if (!pProject->m_strMainClass.isEmpty() &&
                name.compare(pProject->m_strMainClass, Qt::CaseInsensitive) == 0) {
                chosen = entry;
                displayText = name;
                posNext = pos;
                posMainEntry = posEntry;
                break;
            }
        }
        // How many files there are to compile, for the status bar: the main class, and
        // every other source that is out of date now.
        m_nCompiled = 0;
        QStringList toCompile;
        if (!chosen.isEmpty())
            toCompile << chosen;
        for (POSITION posCount = pos; posCount;) {
            const POSITION posEntry = posCount;
            const QString& entry = list.GetNext(posCount);
            if (!(posEntry == posMainEntry) && m_toolchain.IsSource(entry) &&
                SourceNeedsCompiling(entry))
                toCompile << entry;
        }
        // The files in the order the walk may come to them: the main class, then the
        // list's from its head, the main class again at its place.
        QStringList walkOrder = toCompile.mid(0, chosen.isEmpty() ? 0 : 1);
        const QSet<QString> outOfDate(toCompile.begin(), toCompile.end());
        for (POSITION posEntry = pos; posEntry;) {
            const POSITION posThis = posEntry;
            const QString& entry = list.GetNext(posEntry);
            if (posThis == posMainEntry || outOfDate.contains(entry))
                walkOrder << entry;
        }
        m_nToCompile = static_cast<int>(toCompile.size());
        if (m_nToCompile == 0) {
            m_host.AppendOutput(AfxLoadString(IDS_NO_MODIFIED_FILES));
            return;
        }
        // One compilation of them all in the warm compiler, which the walk takes its
        // compiles from; when they cannot be compiled as one, the warm compilers start
        // on them all at once, and the walk takes each in turn.
        m_pSpeculation.reset();
        m_pBatch.reset();
        m_toSendAhead.clear();
        m_nTakenAhead = 0;
        m_nDerived = 0;
        if (m_nToCompile > 1 && m_toolchain.IsWarmCompilerEnabled()) {
            QStringList javaSources;
            for (POSITION posEntry = list.GetHeadPosition(); posEntry;) {
                const QString& entry = list.GetNext(posEntry);
                if (m_toolchain.IsSource(entry))
                    javaSources << entry;
            }
            m_pBatch = std::make_unique<CBatchBuild>(m_toolchain, javaSources);
            if (m_pBatch->Start(toCompile)) {
                // The batch's job compiles the first file itself when it must.
                m_toSendAhead = walkOrder.mid(1);
            } else {
                m_pBatch.reset();
                m_pSpeculation = std::make_unique<CSpeculation>(m_toolchain);
                m_pSpeculation->Start(walkOrder);
            }
        }
    }

    if (chosen.isEmpty()) {
        if (g_buildState.m_bBuilding)
            m_host.AppendOutput(Text(kRebuildSeparator));
        while (pos) {
            const QString& entry = list.GetNext(pos);
            if (!m_toolchain.IsSource(entry))
                continue;
            if (SourceNeedsCompiling(entry)) {
                chosen = entry;
                displayText = entry;
                posNext = pos;
                break;
            }
        }
    }

    if (chosen.isEmpty()) {
        if (g_buildState.m_bBuilding)
            EndBuild();
        else
            m_host.AppendOutput(AfxLoadString(IDS_NO_MODIFIED_FILES));
        return;
    }

    ++m_nCompiled;
    m_nToCompile = std::max(m_nToCompile, m_nCompiled);
    m_host.SetBuildStatus(AfxLoadString(IDS_COMPILING_N_OF_M)
                              .arg(m_nCompiled)
                              .arg(m_nToCompile)
                              .arg(SplitPath(chosen).NameWithExt()));
    const NextFile next{posNext, list.GetGeneration()};
    if (!StartCompile(chosen, displayText, next, false)) {
        // No worker will report this file: the build ends here.
        if (g_buildState.m_bBuilding)
            EndBuild();
        else
            m_host.SetBuildStatus(QString());
    }
}

// --- error navigation ----------------------------------------------------------------

QString CBuildEngine::LocateFile(const QString& filePart, const QString& workDir)
{
    QStringList entries;
    if (CProject* pProject = m_host.Project(); pProject && pProject->m_bOpen) {
        for (POSITION pos = pProject->m_fileList.GetHeadPosition(); pos;)
            entries << pProject->m_fileList.GetNext(pos);
    }
    return LocateMessageFile(filePart, workDir, entries, m_host.EditorPaths(),
                             [](const QString& path) { return StatFile(path).IsRegular(); });
}

CDravoltView* CBuildEngine::OpenMessageFile(const MessageRecord& message)
{
    const QString path = LocateFile(message.filePart, message.workDir);
    CDravoltView* pView =
        path.isEmpty() ? m_host.FindOrOpenEditor(message.fileName) : m_host.OpenEditor(path);
    if (pView && pView->GetDocument())
        ApplyMarks(pView->GetDocument()->GetPathName());
    return pView;
}

std::vector<MessageMark> CBuildEngine::MarksFor(const QString& path) const
{
    const auto it = m_marks.find(path);
    return it == m_marks.end() ? std::vector<MessageMark>() : it->second;
}

void CBuildEngine::MarkMessages()
{
    FoundMarks found;
    found[m_strSource]; // the compiled source loses its old marks in any case
    ApplyFoundMarks(found);
}

void CBuildEngine::CollectMarks(const std::vector<MessageRecord>& messages, FoundMarks& found)
{
    for (const MessageRecord& message : messages) {
        if (!message.IsCompilerMessage())
            continue;
        const QString path = LocateFile(message.filePart, message.workDir);
        if (!path.isEmpty())
            found[path].push_back({message.nLine - 1, message.kind == MessageKind::Warning});
    }
}

void CBuildEngine::ApplyFoundMarks(FoundMarks& found)
{
    for (auto& [path, marks] : found) {
        if (marks.empty())
            m_marks.erase(path);
        else
            m_marks[path] = std::move(marks);
        ApplyMarks(path);
    }
}

void CBuildEngine::ApplyMarks(const QString& path)
{
    CDravoltView* pView = m_host.FindEditor(path);
    if (!pView)
        return;
    QList<int> errors;
    QList<int> warnings;
    for (const MessageMark& mark : MarksFor(path))
        (mark.bWarning ? warnings : errors) << mark.nLine;
    pView->SetMessageMarks(errors, warnings);
}
