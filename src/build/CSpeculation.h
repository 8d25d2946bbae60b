#pragma once

// Rebuild All's compiles sent ahead: the sources the walk is about to compile are sent
// to the warm compilers, which compile them side by side, each into a folder of its own,
// a few files ahead of the walk. The walk still goes one file after another as it always
// does; when it comes to a source that was sent ahead, it takes that compile, which
// counts only if javac would have done the same in turn (CSpeculativeCompile). Nothing a
// compile sent ahead does reaches the sources' folders before its turn. Each file taken
// sends the next ones, from the disk as the compiles before have left it.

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

    // The sources in the order the walk will come to them, from the next one; the first
    // ones are sent. Sources whose folder has no warm compiler are left to be compiled
    // in turn.
    void Start(const QStringList& sources);
    // At source's turn: its compile that was sent ahead, the first time it is asked for
    // (null when there is none); the files after it are sent.
    std::unique_ptr<CCompileJob> Take(const QString& source, int nOutputFd);
    // After a compile of this build: what it wrote.
    void Record(const CCompileJob& job);

    // How many compiles run ahead of the walk at most.
    static int Window();

private:
    // Sends the files after the walk's position that are still to be compiled, as far
    // as the window goes; those it has passed or that are up to date now are let go.
    void SendAhead();
    void Send(int nPlace);

    CJavaToolchain& m_toolchain;
    QString m_strFolder;
    QStringList m_order;  // a source may come twice (the main class)
    int m_nPosition = -1; // the walk's, in m_order
    // The warm compilers of the first folders; a further folder would end one of them.
    std::map<QString, std::shared_ptr<CCompilerService>> m_services;
    std::size_t m_nServices = 0;
    int m_nFolder = 0;
    std::map<int, CSpeculativeCompile::Ahead> m_ahead; // by place in m_order
    int m_nSent = -1;                                  // the last place sent (or passed over)
    BuildWrites m_writes;
};
