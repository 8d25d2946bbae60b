/*
 * Hands a build's Java sources to warm compilers before their turn and keeps each pending compile
 * under its source path. Start fills the map, Take moves an entry out into a job, and Record adds
 * what a finished job wrote to one shared tally. Each job holds a reference to that tally, so this
 * object must outlive its jobs, and Record belongs between compiles.
 */
#include "CSpeculation.h"

#include "CJavaToolchain.h"

#include <QDir>
#include <QFileInfo>

#include <set>

namespace
{
// The simple name of a class file's class: "Outer" for Outer$Inner.class.
QString ClassName(const QString& classFile)
{
    return QFileInfo(classFile).completeBaseName().section(u'$', 0, 0);
}
} // namespace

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

void CSpeculation::Start(const QStringList& sources)
{
    m_strFolder = m_toolchain.NewScratchFolder();
    if (m_strFolder.isEmpty())
        return;
    // The warm compilers of the first folders; a further folder would end one of them.
    std::set<QString> folders;
    int nFolder = 0;
    for (const QString& source : sources) {
        // A source listed twice is sent once.
        if (m_ahead.count(source))
            continue;
        CSpeculativeCompile::Ahead ahead;
        ahead.source = source;
        ahead.command = CJavaToolchain::CompileCommand(source);
        // The limit stops only new folders: a source whose folder already counts is still sent
        // once the set is full.
        if (!folders.count(ahead.command.workDir) && folders.size() >= CJavaToolchain::kMaxServices)
            continue;
        ahead.pService = m_toolchain.WarmService(ahead.command);
        if (!ahead.pService)
            continue;
        folders.insert(ahead.command.workDir);
        // Taken before the request goes out, so an edit made while javac reads the source shows up
        // as a difference later.
        ahead.status = StatFile(source);
        ahead.outDir = m_strFolder + u'/' + QString::number(++nFolder);
        if (!ahead.status.IsRegular() || !QDir().mkpath(ahead.outDir))
            continue;
        const std::optional<quint64> nId = ahead.pService->Send(
            ahead.command.args + QStringList{QStringLiteral("-d"), ahead.outDir});
        if (!nId)
            continue;
        ahead.nId = *nId;
        m_ahead.emplace(source, std::move(ahead));
    }
}

std::unique_ptr<CCompileJob> CSpeculation::Take(const QString& source, int nOutputFd)
{
    const auto it = m_ahead.find(source);
    if (it == m_ahead.end())
        return nullptr;
    // Moved out before the erase, so a second Take for the same source finds nothing and returns
    // null.
    CSpeculativeCompile::Ahead ahead = std::move(it->second);
    m_ahead.erase(it);
    return std::make_unique<CSpeculativeCompile>(std::move(ahead), m_writes, nOutputFd);
}

void CSpeculation::Record(const CCompileJob& job)
{
    const std::optional<std::vector<WrittenClass>> written = job.WrittenClasses();
    if (!written) {
        // Never reset: from here on, no compile sent ahead can pass StillValid.
        m_writes.bUnknown = true;
        return;
    }
    for (const WrittenClass& file : *written) {
        m_writes.classFiles.insert(file.path);
        if (file.bNew)
            m_writes.newNames.insert(ClassName(file.path));
    }
}
