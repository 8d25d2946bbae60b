#include "CTestRun.h"

#include "debug/DebugTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace
{
// What the tests print is kept up to this much.
constexpr qint64 kMaxPrinted = 4 * 1024 * 1024;

QString FirstFile(const QString& variable, const QStringList& candidates)
{
    if (qEnvironmentVariableIsSet(variable.toLatin1().constData()))
        return qEnvironmentVariable(variable.toLatin1().constData());
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return QString();
}
} // namespace

CTestRun::CTestRun(QObject* parent) : QObject(parent) {}

CTestRun::~CTestRun() = default;

QString CTestRun::RunnerJar()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return FirstFile(QStringLiteral("VESK_TEST_RUNNER"),
                     {dir + QStringLiteral("/vesk-testrunner.jar"),
                      dir + QStringLiteral("/../share/vesk/vesk-testrunner.jar")});
}

QString CTestRun::JUnitJar()
{
    return FirstFile(QStringLiteral("VESK_JUNIT_JAR"),
                     {QStringLiteral("/usr/share/java/junit-platform-console-standalone.jar")});
}

bool CTestRun::Start(const Setup& setup, QString* pError)
{
    auto fail = [pError](const QString& text) {
        if (pError)
            *pError = text;
        return false;
    };
    const QString runner = RunnerJar();
    const QString junit = JUnitJar();
    if (runner.isEmpty())
        return fail(
            QStringLiteral("The test runner (vesk-testrunner.jar) is not installed beside Vesk."));
    if (junit.isEmpty())
        return fail(QStringLiteral("JUnit is not installed: the package junit5 has it."));
    if (m_pProcess) {
        m_pProcess->disconnect(this);
        m_pProcess.reset();
    }
    m_results.clear();
    m_index.clear();
    m_partial.clear();
    m_printed.clear();
    ChildSpec spec;
    spec.program = setup.java;
    spec.args = {QStringLiteral("-classpath"),
                 (QStringList{runner} + setup.classPath + QStringList{junit}).join(u':'),
                 QStringLiteral("TestRunner")};
    spec.args += setup.selectors;
    spec.workDir = setup.workDir;
    spec.environment = setup.environment;
    int nError = 0;
    m_pProcess = CConsoleProcess::Start(spec, &nError);
    if (!m_pProcess)
        return fail(QStringLiteral("%1 could not be started: %2.")
                        .arg(setup.java, QString::fromLocal8Bit(::strerror(nError))));
    connect(m_pProcess.get(), &CConsoleProcess::Output, this, &CTestRun::OnOutput);
    connect(m_pProcess.get(), &CConsoleProcess::Finished, this, [this](ChildExit exit) {
        // Tests that never ended (the JVM was stopped, or ended on its own) stay as they were.
        emit Done(exit);
    });
    return true;
}

void CTestRun::Stop()
{
    if (m_pProcess)
        m_pProcess->Kill();
}

const TestResult* CTestRun::Find(const QString& id) const
{
    const auto it = m_index.find(id);
    return it == m_index.end() ? nullptr : &m_results[it->second];
}

int CTestRun::Count(TestResult::Status status) const
{
    int n = 0;
    for (const TestResult& result : m_results)
        n += result.bTest && result.status == status ? 1 : 0;
    return n;
}

void CTestRun::OnOutput(CConsoleProcess::Stream stream, const QByteArray& bytes)
{
    if (stream == CConsoleProcess::Stream::Error) {
        Keep(stream, bytes);
        return;
    }
    m_partial += bytes;
    qsizetype nFrom = 0;
    for (qsizetype nEnd; (nEnd = m_partial.indexOf('\n', nFrom)) >= 0; nFrom = nEnd + 1)
        OnLine(SplitDebugLine(QString::fromUtf8(m_partial.constData() + nFrom, nEnd - nFrom)));
    m_partial.remove(0, nFrom);
}

void CTestRun::OnLine(const QStringList& f)
{
    auto field = [&f](int i) { return i < f.size() ? f[i] : QString(); };
    if (f[0] == u"started" || f[0] == u"skipped") {
        TestResult result;
        result.id = field(1);
        result.parent = field(2);
        result.className = field(3);
        result.method = field(4);
        result.name = field(5);
        if (f[0] == u"started") {
            result.bTest = field(6) == u"test";
            result.parameters = field(7);
        } else {
            result.bTest = !result.method.isEmpty();
            result.status = TestResult::Status::Skipped;
            result.message = field(6);
        }
        const auto it = m_index.find(result.id);
        if (it != m_index.end()) {
            m_results[it->second] = result;
        } else {
            m_index[result.id] = m_results.size();
            m_results.push_back(result);
        }
        emit Started(result);
        if (result.status == TestResult::Status::Skipped)
            emit Finished(result);
    } else if (f[0] == u"finished") {
        const auto it = m_index.find(field(1));
        if (it == m_index.end())
            return;
        TestResult& result = m_results[it->second];
        result.status = field(2) == u"passed"    ? TestResult::Status::Passed
                        : field(2) == u"aborted" ? TestResult::Status::Aborted
                                                 : TestResult::Status::Failed;
        result.nMillis = field(3).toLongLong();
        result.message = field(4);
        result.expected = field(5);
        result.actual = field(6);
        result.exception = field(7);
        result.stack = field(8);
        result.source = field(9);
        result.nLine = field(10).toInt();
        emit Finished(result);
    } else if (f[0] == u"out") {
        Keep(CConsoleProcess::Stream::Output, field(1).toUtf8());
    }
}

void CTestRun::Keep(CConsoleProcess::Stream stream, const QByteArray& bytes)
{
    if (m_printed.size() < kMaxPrinted)
        m_printed += bytes.left(kMaxPrinted - m_printed.size());
    emit TestOutput(stream, bytes);
}
