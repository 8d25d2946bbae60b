#include "CSpeculation.h"

#include "CJavaToolchain.h"

#include <QDir>
#include <QFileInfo>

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
    // Each folder's is looked up once: they are all sent to now.
    std::map<QString, std::shared_ptr<CCompilerService>> services;
    std::size_t nServices = 0;
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    int nFolder = 0;
    for (const QString& source : sources) {
        if (m_ahead.count(source))
            continue;
        CSpeculativeCompile::Ahead ahead;
        ahead.source = source;
        ahead.command = CJavaToolchain::CompileCommand(source, javac, m_toolchain.Libraries());
        auto found = services.find(ahead.command.workDir);
        if (found == services.end()) {
            if (nServices >= CJavaToolchain::kMaxServices)
                continue;
            found = services.emplace(ahead.command.workDir, m_toolchain.WarmService(ahead.command))
                        .first;
            nServices += found->second ? 1 : 0;
        }
        ahead.pService = found->second;
        if (!ahead.pService)
            continue;
        ahead.status = StatFile(source);
        ahead.outDir = m_strFolder + u'/' + QString::number(++nFolder);
        if (!ahead.status.IsRegular() || !QDir().mkdir(ahead.outDir))
            continue;
        ahead.nOutputLimit = m_toolchain.OutputLimit();
        const std::optional<quint64> nId = ahead.pService->Send(
            ahead.command.args + QStringList{QStringLiteral("-d"), ahead.outDir},
            CCompilerService::OutputBound(ahead.nOutputLimit));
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
    CSpeculativeCompile::Ahead ahead = std::move(it->second);
    m_ahead.erase(it);
    return std::make_unique<CSpeculativeCompile>(std::move(ahead), m_writes, nOutputFd);
}

void CSpeculation::Record(const CCompileJob& job)
{
    const std::optional<std::vector<WrittenClass>> written = job.WrittenClasses();
    if (!written) {
        m_writes.bUnknown = true;
        return;
    }
    for (const WrittenClass& file : *written) {
        m_writes.classFiles.insert(file.path);
        if (file.bNew)
            m_writes.newNames.insert(ClassName(file.path));
    }
}
