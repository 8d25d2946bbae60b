#pragma once

// One run of a project's JUnit tests: Vesk's test runner (vesk-testrunner.jar, on the
// JUnit Platform's launcher) in a JVM of its own, a child of Vesk's, reporting each
// test and each test class as it starts and ends. What the tests print is kept apart
// (the first 4 MB of it) and passed on as it comes, standard output and error apart.

#include "debug/CConsoleProcess.h"

#include <QObject>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

struct TestResult {
    enum class Status { Running, Passed, Failed, Aborted, Skipped };
    QString id;     // the platform's unique id
    QString parent; // the id of the class (or the engine) it belongs to
    QString className;
    QString method;     // empty for a class
    QString parameters; // the method's parameter types, "int, java.lang.String"
    QString name;       // the display name
    bool bTest = false;
    Status status = Status::Running;
    qint64 nMillis = 0;
    QString message;
    QString expected;
    QString actual;
    QString exception; // the class of what was thrown
    QString stack;
    QString source; // the failing line's source, from its root ("com/acme/ATest.java")
    int nLine = 0;
};

class CTestRun : public QObject
{
    Q_OBJECT
public:
    struct Setup {
        QString java;
        QStringList classPath; // the classes and the libraries the tests need
        QStringList selectors; // --classes FOLDER, --class NAME, --method CLASS#METHOD
        QString workDir;
        std::optional<QStringList> environment;
    };

    explicit CTestRun(QObject* parent = nullptr);
    ~CTestRun() override;

    // False with the reason in error when the runner or JUnit is missing or the JVM
    // cannot start.
    bool Start(const Setup& setup, QString* pError = nullptr);
    void Stop();
    bool IsRunning() const { return m_pProcess && m_pProcess->IsRunning(); }

    const std::vector<TestResult>& Results() const { return m_results; }
    const TestResult* Find(const QString& id) const;
    // What the tests wrote, and the runner's own complaints.
    const QByteArray& Printed() const { return m_printed; }
    int Count(TestResult::Status status) const;

    // The runner's jar: $VESK_TEST_RUNNER when it is set, else beside the program or in
    // its share/vesk folder; and JUnit's: $VESK_JUNIT_JAR, else Debian's junit5.
    static QString RunnerJar();
    static QString JUnitJar();

signals:
    void Started(const TestResult& result);
    void Finished(const TestResult& result);
    void Done(ChildExit exit);
    // What the tests printed on System.out (Output) or System.err (Error), as it comes.
    void TestOutput(CConsoleProcess::Stream stream, const QByteArray& bytes);

private:
    void OnOutput(CConsoleProcess::Stream stream, const QByteArray& bytes);
    void OnLine(const QStringList& fields);
    void Keep(CConsoleProcess::Stream stream, const QByteArray& bytes);

    std::unique_ptr<CConsoleProcess> m_pProcess;
    std::vector<TestResult> m_results;
    std::map<QString, std::size_t> m_index;
    QByteArray m_partial;
    QByteArray m_printed;
};
