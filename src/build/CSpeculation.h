#pragma once

// Rebuild All's compiles sent ahead: at the fresh start, the sources the walk will
// compile are sent to the warm compilers at once, which compile them side by side, each
// into a folder of its own. The walk still goes one file after another as it always does;
// when it comes to a source that was sent ahead, it takes that compile, which counts only
// if javac would have done the same in turn (CSpeculativeCompile). Nothing a compile sent
// ahead does reaches the sources' folders before its turn.

#include "CSpeculativeCompile.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class CJavaToolchain;

class CSpeculation
{
public:
    explicit CSpeculation(CJavaToolchain& toolchain);
    // The replies not taken are not wanted; the folder of the class files goes.
    ~CSpeculation();
    CSpeculation(const CSpeculation&) = delete;
    CSpeculation& operator=(const CSpeculation&) = delete;

    // Sends the compiles of sources, in the order the walk will come to them. Sources
    // whose folder has no warm compiler are left to be compiled in turn.
    void Start(const QStringList& sources);
    // How many compiles were sent ahead.
    std::size_t Count() const { return m_ahead.size(); }
    // The compile of source that was sent ahead, the first time it is asked for.
    std::unique_ptr<CCompileJob> Take(const QString& source, int nOutputFd);
    // After a compile of this build: what it wrote.
    void Record(const CCompileJob& job);

private:
    CJavaToolchain& m_toolchain;
    QString m_strFolder;
    std::map<QString, CSpeculativeCompile::Ahead> m_ahead;
    BuildWrites m_writes;
};
