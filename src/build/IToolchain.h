#pragma once

// What the build asks of a compiler's toolchain that does not depend on how it runs:
// which files it compiles, and how its output names places in them. CJavaToolchain
// answers for javac; a second compiler gives the same answers for its sources.

#include "MessageRecord.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

class IToolchain
{
public:
    virtual ~IToolchain() = default;

    // Whether path names a source that the toolchain compiles.
    virtual bool IsSource(const QString& path) const = 0;

    // The place that one line of output (without its line end) names; nothing for a line
    // that names none. The folder and the span are the reader's to fill in.
    virtual std::optional<MessageRecord> ReadMessage(QStringView line) const = 0;
    // How many lines after a message may tell more of it (javac prints the source line
    // and a caret under it).
    virtual int FollowingLines() const = 0;
    // The column that those lines (FollowingLines() of them, in order) show for the
    // message, or nothing.
    virtual std::optional<int> MessageColumn(const MessageRecord& message,
                                             const QList<QStringView>& following) const = 0;
};
