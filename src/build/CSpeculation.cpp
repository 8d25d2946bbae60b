#include "CSpeculation.h"

#include "CJavaToolchain.h"
#include "OutOfDate.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

CSpeculation::CSpeculation(CJavaToolchain& toolchain) : m_toolchain(toolchain) {}

CSpeculation::~CSpeculation()
{
    for (auto& [source, ahead] : m_ahead)
        ahead.pService->Abandon(ahead.nId);
    // A compile not taken may still write here; what it writes goes with the toolchain's
    // scratch folder.
    if (!m_strFolder.isEmpty())
        QDir(m_strFolder).removeRecursively();
}

int CSpeculation::Window()
{
    // As many as the service compiles side by side, less one for the walk's own.
    return std::clamp(QThread::idealThreadCount() - 2, 2, 11);
}

void CSpeculation::Start(const QStringList& sources)
{
    m_strFolder = m_toolchain.NewScratchFolder();
    if (m_strFolder.isEmpty())
        return;
    m_order = sources;
    for (const QString& source : sources) {
        const QString canonical = QFileInfo(source).canonicalFilePath();
        if (!canonical.isEmpty())
            m_writes.sources.emplace(canonical, StatFile(canonical));
    }
    SendAhead();
}

void CSpeculation::Send(int nPlace)
{
    const QString& source = m_order[nPlace];
    CSpeculativeCompile::Ahead ahead;
    ahead.source = source;
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    ahead.command = CJavaToolchain::CompileCommand(source, javac, m_toolchain.Libraries());
    auto found = m_services.find(ahead.command.workDir);
    if (found == m_services.end()) {
        if (m_nServices >= CJavaToolchain::kMaxServices)
            return;
        found =
            m_services.emplace(ahead.command.workDir, m_toolchain.WarmService(ahead.command)).first;
        m_nServices += found->second ? 1 : 0;
    }
    ahead.pService = found->second;
    if (!ahead.pService || !ahead.pService->IsUsable())
        return;
    ahead.status = StatFile(source);
    ahead.outDir = m_strFolder + u'/' + QString::number(++m_nFolder);
    if (!ahead.status.IsRegular() || !QDir().mkdir(ahead.outDir))
        return;
    ahead.nOutputLimit = m_toolchain.OutputLimit();
    ahead.nSince = m_writes.log.size();
    const std::optional<quint64> nId =
        ahead.pService->Send(ahead.command.args + QStringList{QStringLiteral("-d"), ahead.outDir},
                             CCompilerService::OutputBound(ahead.nOutputLimit));
    if (!nId)
        return;
    ahead.nId = *nId;
    m_ahead.emplace(nPlace, std::move(ahead));
}

void CSpeculation::SendAhead()
{
    // Those the walk has passed, or that an earlier compile brought up to date, are not
    // wanted any more.
    // Those sent before a write nobody can judge would be refused at their turn: they
    // are sent again.
    std::vector<int> again;
    for (auto it = m_ahead.begin(); it != m_ahead.end();) {
        const bool bPassed = it->first <= m_nPosition || !SourceNeedsCompiling(m_order[it->first]);
        const bool bStale = m_writes.nLastUnknown && *m_writes.nLastUnknown >= it->second.nSince;
        if (bPassed || bStale) {
            it->second.pService->Abandon(it->second.nId);
            if (!bPassed)
                again.push_back(it->first);
            it = m_ahead.erase(it);
        } else {
            ++it;
        }
    }
    for (const int nPlace : again)
        Send(nPlace);
    const std::size_t nWindow = Window();
    for (int i = std::max(m_nSent, m_nPosition) + 1; i < m_order.size() && m_ahead.size() < nWindow;
         ++i) {
        m_nSent = i;
        if (SourceNeedsCompiling(m_order[i]))
            Send(i);
    }
}

std::unique_ptr<CCompileJob> CSpeculation::Take(const QString& source, int nOutputFd)
{
    // The walk goes forward through the order; a source it does not hold leaves the
    // place where it is.
    for (int i = m_nPosition + 1; i < m_order.size(); ++i) {
        if (m_order[i] == source) {
            m_nPosition = i;
            break;
        }
    }
    std::unique_ptr<CCompileJob> pJob;
    if (const auto it = m_ahead.find(m_nPosition);
        it != m_ahead.end() && m_order[m_nPosition] == source) {
        CSpeculativeCompile::Ahead ahead = std::move(it->second);
        m_ahead.erase(it);
        pJob = std::make_unique<CSpeculativeCompile>(std::move(ahead), m_writes, nOutputFd);
    }
    SendAhead();
    return pJob;
}

void CSpeculation::Record(const CCompileJob& job)
{
    const std::optional<std::vector<WrittenClass>> written = job.WrittenClasses();
    if (!written) {
        m_writes.nLastUnknown = m_writes.log.size();
        m_writes.log.push_back({QString(), QString(), true});
        return;
    }
    for (const WrittenClass& file : *written) {
        const QString canonical = QFileInfo(file.path).canonicalFilePath();
        const QString name = BuildWrites::ClassName(file.path);
        // A new class of a source of another name: a compile may have looked for it by
        // a name only a class file it read holds, and found nothing.
        const bool bUnknown =
            file.bNew && !QFileInfo::exists(QFileInfo(file.path).dir().filePath(name + ".java"));
        if (bUnknown)
            m_writes.nLastUnknown = m_writes.log.size();
        m_writes.log.push_back(
            {canonical.isEmpty() ? QDir::cleanPath(file.path) : canonical, name, bUnknown});
    }
}
