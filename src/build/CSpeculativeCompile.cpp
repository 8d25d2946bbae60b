#include "CSpeculativeCompile.h"

#include "ReplaceFile.h"

#include "framework/SplitPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <csignal>

namespace
{
QString Canonical(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}
} // namespace

CSpeculativeCompile::CSpeculativeCompile(Ahead ahead, const BuildWrites& before, int nOutputFd)
    : m_ahead(std::move(ahead)), m_before(before), m_nOutputFd(nOutputFd)
{
}

CSpeculativeCompile::~CSpeculativeCompile()
{
    if (!HasEnded())
        Terminate();
    JoinWorker();
}

void CSpeculativeCompile::Terminate()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bTerminated = true;
    m_ahead.pService->Kill();
    if (m_pProcess)
        m_pProcess->Terminate();
}

pid_t CSpeculativeCompile::ProcessId() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_pProcess ? m_pProcess->ProcessId() : m_ahead.pService->ProcessId();
}

std::optional<std::vector<WrittenClass>> CSpeculativeCompile::WrittenClasses() const
{
    return m_written;
}

bool CSpeculativeCompile::StillValid(const CompileFacts& facts) const
{
    if (!facts.bKnown || m_before.bUnknown)
        return false;
    if (facts.parsed.size() != 1 || (facts.parsed[0] != m_ahead.source &&
                                     Canonical(facts.parsed[0]) != Canonical(m_ahead.source)))
        return false;
    for (const QString& read : facts.classesRead) {
        if (m_before.classFiles.count(Canonical(read)))
            return false;
    }
    // The names of a source are few; the new names of a build grow with it.
    for (const QString& name : facts.names) {
        if (m_before.newNames.count(name))
            return false;
    }
    const FileStatus now = StatFile(m_ahead.source);
    return now.IsRegular() && now.nModifiedNs == m_ahead.status.nModifiedNs &&
           now.nSize == m_ahead.status.nSize;
}

bool CSpeculativeCompile::Commit(std::vector<WrittenClass>* pWritten) const
{
    // Every file javac wrote is a class of this source: it goes beside the source.
    const QString dir = SplitPath(m_ahead.source).DriveDir();
    std::vector<QString> files;
    QDirIterator it(m_ahead.outDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.endsWith(QStringLiteral(".class")))
            return false;
        files.push_back(file);
    }
    for (const QString& file : files) {
        const QString target = dir + QFileInfo(file).fileName();
        QFile from(file);
        if (!from.open(QIODevice::ReadOnly))
            return false;
        const bool bNew = !StatFile(target).Exists();
        if (!ReplaceFile(target, from.readAll()))
            return false;
        pWritten->push_back({Canonical(target), bNew});
    }
    return true;
}

void CSpeculativeCompile::CompileInTurn()
{
    CompileResult result;
    const std::optional<quint64> nId = m_ahead.pService->Send(
        m_ahead.command.args, CCompilerService::OutputBound(m_ahead.nOutputLimit));
    const bool bResult =
        nId && m_ahead.pService->ReadResult(*nId, &result) == CCompilerService::Reply::Result;
    if (bResult && CCompilerService::NeedsProcess(result.nStatus)) {
        m_ahead.pService->Kill(); // started afresh for the next compile
    } else if (bResult && CCompilerService::ShowsAsPane(result, m_ahead.nOutputLimit)) {
        WriteOutput(m_nOutputFd, result.output, result.nOutputLength);
        if (result.facts.bKnown) {
            std::vector<WrittenClass> written;
            for (const QString& path : result.facts.classesWritten)
                written.push_back({Canonical(path), true});
            m_written = std::move(written);
        }
        SetEnded(ChildExit{false, result.nStatus});
        return;
    }
    // The service is gone: stopped, or it failed, when javac compiles as a process.
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bTerminated)
            m_pProcess = CCompilerProcess::Start(m_ahead.command.program, m_ahead.command.args,
                                                 m_ahead.command.workDir, m_nOutputFd);
    }
    if (!m_pProcess) {
        SetEnded(ChildExit{true, SIGKILL});
        return;
    }
    m_pProcess->Wait();
    SetEnded(m_pProcess->Exit());
}

int CSpeculativeCompile::Wait()
{
    CompileResult result;
    if (m_ahead.pService->ReadResult(m_ahead.nId, &result) == CCompilerService::Reply::Result &&
        !CCompilerService::NeedsProcess(result.nStatus) &&
        CCompilerService::ShowsAsPane(result, m_ahead.nOutputLimit) && StillValid(result.facts)) {
        std::vector<WrittenClass> written;
        if (Commit(&written)) {
            m_written = std::move(written);
            m_bCounted = true;
            WriteOutput(m_nOutputFd, result.output, result.nOutputLength);
            SetEnded(ChildExit{false, result.nStatus});
            return 0;
        }
        // Some files may be in place: nobody knows what this build has written now.
        m_written = std::nullopt;
    }
    CompileInTurn();
    return 0;
}
