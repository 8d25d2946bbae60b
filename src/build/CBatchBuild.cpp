#include "CBatchBuild.h"

#include "CCompilerProcess.h"
#include "CWarmCompile.h"
#include "OutOfDate.h"
#include "ReplaceFile.h"

#include "framework/SplitPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{
QString Clean(const QString& path)
{
    return QDir::cleanPath(path);
}

// javac's rule for a class file beside its source: used when it is not older, to the
// millisecond.
bool OlderForJavac(const FileStatus& source, const FileStatus& classFile)
{
    return !classFile.IsRegular() || classFile.nModifiedNs / 1000000 < source.nModifiedNs / 1000000;
}

bool SameStatus(const FileStatus& a, const FileStatus& b)
{
    return a.kind == b.kind && a.nModifiedNs == b.nModifiedNs && a.nSize == b.nSize;
}

// The walk's time of a file: whole seconds, nothing when it is not there.
std::optional<std::int64_t> Seconds(const FileStatus& status)
{
    if (!status.Exists())
        return std::nullopt;
    const qint64 nNs = status.nModifiedNs;
    return nNs >= 0 ? nNs / 1000000000 : -((-nNs + 999999999) / 1000000000);
}

// Puts a class file of the scratch folder in place of target, as javac writing it there
// now would: its bytes under that name at once, its time now. Within one file system
// the file itself is moved (none of it read or written again); else it is copied.
bool MoveClassFile(const QString& from, const QString& target)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(target);
    if (::rename(source.constData(), destination.constData()) == 0)
        return ::utimensat(AT_FDCWD, destination.constData(), nullptr, 0) == 0;
    if (errno != EXDEV)
        return false;
    QFile file(from);
    return file.open(QIODevice::ReadOnly) && ReplaceFile(target, file.readAll());
}

QString SimpleName(const QString& binaryName)
{
    return binaryName.section(u'.', -1);
}
} // namespace

CBatchBuild::CBatchBuild(CJavaToolchain& toolchain, const QStringList& javaSources)
    : m_toolchain(toolchain), m_javaSources(javaSources)
{
}

CBatchBuild::~CBatchBuild()
{
    if (m_pService && !m_bReplyRead)
        m_pService->Abandon(m_nId);
    if (m_first) {
        m_first->pService->Abandon(m_first->nId);
        m_strFirstOutDir = m_first->outDir;
    }
    if (!m_strOutDir.isEmpty())
        m_toolchain.DiscardScratchFolder(m_strOutDir);
    // A few class files at most.
    if (!m_strFirstOutDir.isEmpty())
        QDir(m_strFirstOutDir).removeRecursively();
}

bool CBatchBuild::Start(const QStringList& sources)
{
    if (sources.isEmpty())
        return false;
    const QString javac = CJavaToolchain::ToolPath(JavaTool::Compiler);
    QStringList options;
    QStringList files;
    JavaCommand first;
    for (const QString& source : sources) {
        const JavaCommand command =
            CJavaToolchain::CompileCommand(source, javac, m_toolchain.Libraries());
        if (command.args.isEmpty() || !command.note.isEmpty() || !command.refusal.isEmpty())
            return false;
        const QStringList commandOptions = command.args.mid(0, command.args.size() - 1);
        if (files.isEmpty()) {
            first = command;
            options = commandOptions;
        } else if (command.workDir != first.workDir || commandOptions != options) {
            return false; // compiles of different folders or class paths
        }
        files << command.args.last();
    }
    m_strWorkDir = first.workDir;
    m_pService = m_toolchain.WarmService(first);
    if (!m_pService)
        return false;
    // Every source of the project that these compiles can find on their source path,
    // by its class's binary name, as it is now.
    for (const QString& source : m_javaSources) {
        const QString clean = Clean(source);
        // The compiles find sources under their folder only (their source path is ".").
        if (!clean.startsWith(m_strWorkDir) || m_nodeBySource.count(clean))
            continue;
        const JavaCommand command =
            CJavaToolchain::CompileCommand(source, javac, m_toolchain.Libraries());
        if (command.workDir != m_strWorkDir || command.args.isEmpty())
            continue;
        QString relative = command.args.last();
        if (relative.startsWith(QStringLiteral("./")))
            relative = relative.mid(2);
        Node node;
        node.source = clean;
        node.classFile = ClassFilePath(clean);
        node.binaryName = relative.chopped(5).replace(u'/', u'.'); // less ".java"
        node.status = StatFile(clean);
        m_nodeBySource[clean] = static_cast<int>(m_nodes.size());
        m_nodes.push_back(std::move(node));
    }
    m_strOutDir = m_toolchain.NewScratchFolder();
    if (m_strOutDir.isEmpty())
        return false;
    const std::optional<quint64> nId =
        m_pService->Send(options + QStringList{QStringLiteral("-d"), m_strOutDir} + files,
                         CCompilerService::OutputBound(m_toolchain.OutputLimit()), true);
    if (!nId)
        return false;
    m_nId = *nId;
    SendFirstAhead(sources.first(), first);
    return true;
}

void CBatchBuild::SendFirstAhead(const QString& source, const JavaCommand& command)
{
    // Beside the compilation, the first file's compile of its own, in case that must be
    // compiled in turn: nothing is written before it.
    CSpeculativeCompile::Ahead ahead;
    ahead.source = source;
    ahead.command = command;
    ahead.pService = m_pService;
    ahead.status = StatFile(source);
    ahead.outDir = m_toolchain.NewScratchFolder();
    ahead.nOutputLimit = m_toolchain.OutputLimit();
    if (ahead.outDir.isEmpty() || !ahead.status.IsRegular())
        return;
    for (const Node& node : m_nodes) {
        const QString canonical = QFileInfo(node.source).canonicalFilePath();
        if (!canonical.isEmpty())
            m_firstWrites.sources.emplace(canonical, node.status);
    }
    const std::optional<quint64> nId =
        m_pService->Send(command.args + QStringList{QStringLiteral("-d"), ahead.outDir},
                         CCompilerService::OutputBound(ahead.nOutputLimit));
    if (!nId) {
        QDir(ahead.outDir).removeRecursively();
        return;
    }
    ahead.nId = *nId;
    m_first = std::move(ahead);
}

std::unique_ptr<CCompileJob> CBatchBuild::TakeFirstAhead(const QString& source, int nOutputFd)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_first || Clean(m_first->source) != Clean(source))
        return nullptr;
    m_strFirstOutDir = m_first->outDir;
    auto pJob =
        std::make_unique<CSpeculativeCompile>(std::move(*m_first), m_firstWrites, nOutputFd);
    m_first.reset();
    return pJob;
}

std::unique_ptr<CCompileJob> CBatchBuild::Take(const QString& source, const JavaCommand& command,
                                               int nOutputFd)
{
    if (m_bGivenUp || !m_nodeBySource.count(Clean(source)))
        return nullptr;
    return std::make_unique<CBatchCompile>(*this, source, command, m_toolchain.WarmService(command),
                                           nOutputFd, m_toolchain.OutputLimit());
}

void CBatchBuild::Stop()
{
    if (m_pService)
        m_pService->Kill();
}

bool CBatchBuild::ReadReply()
{
    CompileResult result;
    if (m_pService->ReadResult(m_nId, &result) != CCompilerService::Reply::Result)
        return false;
    // Anything javac said belongs to some compile of the walk, and which one is not told.
    if (result.nStatus != 0 || result.nOutputLength != 0 || !result.facts.bKnown ||
        result.facts.bUnitsUnknown || result.facts.units.empty())
        return false;
    std::map<QString, int> byClass;
    std::multimap<QString, int> bySimpleName;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        byClass[m_nodes[i].binaryName] = static_cast<int>(i);
        bySimpleName.emplace(SimpleName(m_nodes[i].binaryName), static_cast<int>(i));
    }
    for (const CompileFacts::Unit& facts : result.facts.units) {
        const auto node = m_nodeBySource.find(Clean(facts.source));
        // A source javac found on its own (not in the project), or a second top-level
        // class or one not named after its file, which a compile of another file finds
        // only once it has a class file.
        if (node == m_nodeBySource.end() || m_nodes[node->second].nUnit >= 0 ||
            facts.topLevel.size() != 1 ||
            facts.topLevel.first() != m_nodes[node->second].binaryName || facts.generated.isEmpty())
            return false;
        Unit unit;
        unit.nNode = node->second;
        unit.generated = facts.generated;
        for (const QString& name : facts.certain) {
            if (const auto it = byClass.find(name); it != byClass.end())
                unit.certain.push_back(it->second);
        }
        unit.possible = unit.certain;
        for (const QString& name : facts.possible) {
            if (const auto it = byClass.find(name); it != byClass.end())
                unit.possible.push_back(it->second);
        }
        // A simple name may be looked up in every package a source imports on demand
        // and in its own: any class of that name may be loaded.
        for (const QString& name : facts.names) {
            const auto [from, to] = bySimpleName.equal_range(name);
            for (auto it = from; it != to; ++it)
                unit.possible.push_back(it->second);
        }
        m_nodes[node->second].nUnit = static_cast<int>(m_units.size());
        m_units.push_back(std::move(unit));
    }
    return true;
}

int CBatchBuild::OutOfDate(int nNode, std::vector<signed char>& known) const
{
    if (known[nNode] != kUnknown)
        return known[nNode];
    const Node& node = m_nodes[nNode];
    // The source as the compilation read it, and its class file as the walk and javac
    // both see it.
    const FileStatus now = StatFile(node.source);
    const FileStatus classFile = StatFile(node.classFile);
    const bool bOlder = OlderForJavac(now, classFile);
    known[nNode] =
        !SameStatus(now, node.status) || bOlder != NeedsCompiling(Seconds(now), Seconds(classFile))
            ? kNotKnown
            : bOlder;
    return known[nNode];
}

std::optional<std::set<int>> CBatchBuild::BroughtAlong(int nFrom, std::vector<signed char>& known,
                                                       bool bPossible) const
{
    std::set<int> found{nFrom};
    std::vector<int> todo{nFrom};
    while (!todo.empty()) {
        const Unit& unit = m_units[m_nodes[todo.back()].nUnit];
        todo.pop_back();
        for (const int nUsed : bPossible ? unit.possible : unit.certain) {
            if (found.count(nUsed))
                continue;
            const int nState = OutOfDate(nUsed, known);
            // A source that changed, or one out of date that the compilation did not
            // see: what javac does with it is not known.
            if (nState == kNotKnown || (nState == 1 && m_nodes[nUsed].nUnit < 0))
                return std::nullopt;
            if (nState == 1) {
                found.insert(nUsed);
                todo.push_back(nUsed);
            }
        }
    }
    return found;
}

bool CBatchBuild::Commit(const Unit& unit, std::vector<WrittenClass>* pWritten) const
{
    const QString dir = SplitPath(m_nodes[unit.nNode].source).DriveDir();
    for (const QString& name : unit.generated) {
        const QString from =
            m_strOutDir + u'/' + QString(name).replace(u'.', u'/') + QStringLiteral(".class");
        const QString target = dir + SimpleName(name) + QStringLiteral(".class");
        const bool bNew = !StatFile(target).Exists();
        if (!MoveClassFile(from, target))
            return false;
        const QString canonical = QFileInfo(target).canonicalFilePath();
        pWritten->push_back({canonical.isEmpty() ? target : canonical, bNew});
    }
    return true;
}

bool CBatchBuild::Answer(const QString& source, std::vector<WrittenClass>* pWritten)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return AnswerLocked(source, pWritten);
}

std::optional<bool> CBatchBuild::AnswerAtOnce(const QString& source,
                                              std::vector<WrittenClass>* pWritten)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bReplyRead && !m_bGivenUp)
        return std::nullopt;
    return AnswerLocked(source, pWritten);
}

bool CBatchBuild::AnswerLocked(const QString& source, std::vector<WrittenClass>* pWritten)
{
    if (m_bGivenUp)
        return false;
    if (!m_bReplyRead) {
        m_bReplyRead = true;
        if (!ReadReply()) {
            GiveUp();
            return false;
        }
    }
    const auto found = m_nodeBySource.find(Clean(source));
    if (found == m_nodeBySource.end() || m_nodes[found->second].nUnit < 0) {
        GiveUp();
        return false;
    }
    // Only the sources this file's compile may come to are looked at.
    std::vector<signed char> known(m_nodes.size(), kUnknown);
    const std::optional<std::set<int>> possible = OutOfDate(found->second, known) == kNotKnown
                                                      ? std::nullopt
                                                      : BroughtAlong(found->second, known, true);
    if (!possible) {
        GiveUp();
        return false;
    }
    const std::optional<std::set<int>> certain = BroughtAlong(found->second, known, false);
    if (!certain || *certain != *possible)
        return false; // compiled in turn
    for (const int n : *possible) {
        if (!Commit(m_units[m_nodes[n].nUnit], pWritten)) {
            GiveUp();
            return false;
        }
    }
    ++m_nDerived;
    return true;
}

// --- a compile of the walk -------------------------------------------------------------

CBatchCompile::CBatchCompile(CBatchBuild& batch, QString source, JavaCommand command,
                             std::shared_ptr<CCompilerService> pService, int nOutputFd,
                             qint64 nOutputLimit)
    : m_batch(batch), m_strSource(std::move(source)), m_command(std::move(command)),
      m_pService(std::move(pService)), m_nOutputFd(nOutputFd), m_nOutputLimit(nOutputLimit)
{
}

CBatchCompile::~CBatchCompile()
{
    if (!HasEnded())
        Terminate();
    JoinWorker();
}

void CBatchCompile::Terminate()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bTerminated = true;
    m_batch.Stop();
    if (m_pService)
        m_pService->Kill();
    if (m_pInTurn)
        m_pInTurn->Terminate();
}

pid_t CBatchCompile::ProcessId() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pInTurn)
        return m_pInTurn->ProcessId();
    return m_pService ? m_pService->ProcessId() : -1;
}

std::optional<std::vector<WrittenClass>> CBatchCompile::WrittenClasses() const
{
    return m_written;
}

bool CBatchCompile::EndsAtOnce()
{
    std::vector<WrittenClass> written;
    const std::optional<bool> answered = m_batch.AnswerAtOnce(m_strSource, &written);
    if (!answered)
        return false; // the worker waits for the reply
    m_bAnswered = true;
    if (!*answered)
        return false; // the worker compiles it in turn
    m_written = std::move(written);
    m_bDerived = true;
    SetEnded(ChildExit{false, 0});
    return true;
}

int CBatchCompile::Wait()
{
    if (m_bDerived)
        return 0;
    std::vector<WrittenClass> written;
    if (!m_bAnswered && m_batch.Answer(m_strSource, &written)) {
        m_written = std::move(written);
        m_bDerived = true;
        SetEnded(ChildExit{false, 0});
        return 0;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bTerminated) {
            m_pInTurn = m_batch.TakeFirstAhead(m_strSource, m_nOutputFd);
            if (!m_pInTurn && m_pService && m_pService->IsUsable())
                m_pInTurn = CWarmCompile::Start(m_pService, m_command, m_nOutputFd, m_nOutputLimit);
            // This thread waits for it, so the process may be started here.
            if (!m_pInTurn)
                m_pInTurn = CCompilerProcess::Start(m_command.program, m_command.args,
                                                    m_command.workDir, m_nOutputFd);
        }
    }
    if (!m_pInTurn) {
        SetEnded(ChildExit{true, SIGKILL});
        return 0;
    }
    m_pInTurn->Wait();
    const ChildExit exit = m_pInTurn->Exit();
    SetOutputLength(m_pInTurn->OutputLength());
    m_written = m_pInTurn->WrittenClasses();
    // A compile in turn that said something, or failed: what javac does here is not what
    // the one compilation showed, and the rest is compiled in turn too.
    struct stat output {
    };
    if (exit.bSignalled || exit.nCode != 0 || m_pInTurn->OutputLength() > 0 ||
        (::fstat(m_nOutputFd, &output) == 0 && output.st_size > 0))
        m_batch.GiveUp();
    SetEnded(exit);
    return 0;
}
