#pragma once

// A class-data-sharing archive of a Java service: the classes its JVM loads (the
// service's own, and the JDK's it uses, javac's for the warm compiler), stored ready to
// be mapped, so that a JVM started with it neither reads nor checks them again. It is made
// once, in the background, by a run of the service that writes it at its exit, and kept
// in the user's own cache folder ($XDG_CACHE_HOME/vesk/jvm, mode 0700) under a name made
// of the JDK, the jar and the options it was made with. A JVM given an archive it cannot
// use (another JDK, another jar) runs without it (-Xshare:auto); Vesk hands it only one it
// has seen written whole, by this user, and the JVM checks its contents (VerifySharedSpaces).

#include <QString>
#include <QStringList>

class CServiceArchive
{
public:
    struct Service {
        QString name;        // the service's name in the archive's ("compiler")
        QString java;        // the JDK's java
        QString jar;         // the service's jar, its class path
        QStringList jvmArgs; // the JVM's options, the class path left out
        QString mainClass;
        QString workDir;
    };

    // The options a JVM of the service is started with: the archive's when there is a
    // usable one, and always those that keep the JVM's own warnings (an archive it cannot
    // use among them) off the service's output. With no archive, starts making it.
    static QStringList Options(const Service& service);

    // The folder the archives are kept in, made when missing; empty when there is none
    // that only this user can write to.
    static QString Folder();
    // The usable archive of the service, or empty.
    static QString Find(const Service& service);
    // Makes the archive unless it is there or being made by another run; waits for it.
    // True when an archive is there at the end.
    static bool Make(const Service& service);
};
