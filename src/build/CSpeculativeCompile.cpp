#include "CSpeculativeCompile.h"

#include "ReplaceFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <csignal>

namespace
{
// A file that is not there yet by its folder's canonical path.
QString Canonical(const QString& path)
{
    const QFileInfo info(path);
    QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty()) {
        const QString dir = info.absoluteDir().canonicalPath();
        canonical = dir.isEmpty() ? QDir::cleanPath(path) : dir + u'/' + info.fileName();
    }
    return canonical;
}

bool SameFile(const FileStatus& a, const FileStatus& b)
{
    return a.kind == b.kind && a.nModifiedNs == b.nModifiedNs && a.nSize == b.nSize;
}
} // namespace

QString BuildWrites::ClassName(const QString& classFile)
{
    return QFileInfo(classFile).completeBaseName().section(u'$', 0, 0);
}

CSpeculativeCompile::CSpeculativeCompile(Ahead ahead, const BuildWrites& before, int nOutputFd)
    : m_ahead(std::move(ahead)), m_before(before), m_nOutputFd(nOutputFd)
{
}

CSpeculativeCompile::~CSpeculativeCompile()
{
    // Ending the service or process first lets a blocked Wait return; joining first could hang.
    if (!HasEnded())
        Terminate();
    JoinWorker();
}

void CSpeculativeCompile::Terminate()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Stays set, so that CompileInTurn starts no process after this point.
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
    if (!facts.bKnown)
        return false;
    // The sources it parsed, as they were when the build began (its own as it was sent).
    const QString own = Canonical(m_ahead.source);
    bool bOwnParsed = false;
    QSet<QString> looked = facts.names;
    for (const QString& parsed : facts.parsed) {
        const QString path = Canonical(parsed);
        looked.insert(QFileInfo(path).completeBaseName());
        if (path == own) {
            bOwnParsed = true;
            continue;
        }
        const auto found = m_before.sources.find(path);
        if (found == m_before.sources.end() || !SameFile(StatFile(path), found->second))
            return false;
    }
    const FileStatus now = StatFile(m_ahead.source);
    if (!bOwnParsed || !now.IsRegular() || !SameFile(now, m_ahead.status))
        return false;
    std::set<QString> read;
    for (const QString& file : facts.classesRead) {
        read.insert(Canonical(file));
        looked.insert(BuildWrites::ClassName(file));
    }
    // What was written since it was sent. A class file of a name it looked up may be
    // what javac would find now, where it found a source or nothing.
    for (std::size_t i = m_ahead.nSince; i < m_before.log.size(); ++i) {
        const BuildWrites::Write& write = m_before.log[i];
        if (write.bUnknown || read.count(write.path) || looked.contains(write.name))
            return false;
    }
    return true;
}

bool CSpeculativeCompile::Commit(const CompileFacts& facts,
                                 std::vector<WrittenClass>* pWritten) const
{
    // Each file javac wrote under the folder of its own goes where the same compile
    // without that folder writes it, beside the class's source: the same path under the
    // compile's folder, as the service's account of the classes written must confirm.
    const QString prefix = m_ahead.outDir + u'/';
    QString workDir = m_ahead.command.workDir;
    if (!workDir.endsWith(u'/'))
        workDir += u'/';
    std::set<QString> expected;
    for (const QString& path : facts.classesWritten)
        expected.insert(Canonical(path));
    std::vector<std::pair<QString, QString>> files; // from, to
    QDirIterator it(m_ahead.outDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = workDir + file.mid(prefix.size());
        if (!file.startsWith(prefix) || !file.endsWith(QStringLiteral(".class")) ||
            expected.erase(Canonical(target)) != 1)
            return false;
        files.emplace_back(file, target);
    }
    if (!expected.empty())
        return false;
    for (const auto& [file, target] : files) {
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
        if (Commit(result.facts, &written)) {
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
