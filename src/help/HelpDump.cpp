// vesk-helpdump: shows what the help viewer reads from a help file or a javadoc folder.

#include "CHelpSource.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace
{

// Writes UTF-8 whatever the locale. The length is passed along, so a null character in the text
// does not cut the line short.
void Print(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

// Returns the exit code 1, so that main can report and leave in one statement.
int Fail(const QString& message)
{
    const QByteArray bytes = message.toUtf8();
    std::fprintf(stderr, "vesk-helpdump: %s\n", bytes.constData());
    return 1;
}

// Headings and topics of the contents, two spaces deeper for each level; an entry whose
// topic cannot be found is marked.
void PrintContents(const CHelpSource& source, const std::vector<HelpContentsNode>& nodes, int depth)
{
    for (const HelpContentsNode& node : nodes) {
        // A node without a topic is a plain heading if it has children, such as a package without
        // a page; without children it is an entry that leads nowhere.
        const bool heading = node.topic < 0 && !node.children.empty();
        QString line = QString(depth * 2, QLatin1Char(' ')) + node.title;
        if (!heading && node.topic < 0)
            line += QLatin1String(" (no such topic)");
        Print(line);
        PrintContents(source, node.children, depth + 1);
    }
}

int Usage()
{
    std::fputs("usage: vesk-helpdump --keywords PATH\n"
               "       vesk-helpdump --titles PATH\n"
               "       vesk-helpdump --topic PATH KEYWORD\n"
               "       vesk-helpdump --contents PATH\n"
               "PATH is a WinHelp file (.hlp) or a javadoc folder or its index.html.\n",
               stderr);
    // Differs from the 1 of Fail, so a script can tell a wrong call from a failed one.
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return Usage();
    const QString& mode = args[0];
    const bool topicMode = mode == QLatin1String("--topic");
    // The mode and the path are always needed; only --topic takes a third argument, the keyword.
    if ((topicMode && args.size() != 3) || (!topicMode && args.size() != 2))
        return Usage();
    if (!topicMode && mode != QLatin1String("--keywords") && mode != QLatin1String("--titles") &&
        mode != QLatin1String("--contents"))
        return Usage();

    QString error;
    const std::unique_ptr<CHelpSource> source = CHelpSource::Open(args[1], &error);
    if (!source)
        return Fail(error);
    // Problems do not stop the dump: they go to stderr, the result of Fail is ignored, and the
    // exit code can still be 0.
    for (const QString& problem : source->Problems())
        Fail(problem);

    if (mode == QLatin1String("--keywords")) {
        for (const QString& keyword : source->Keywords())
            Print(keyword);
    } else if (mode == QLatin1String("--titles")) {
        for (const QString& title : source->TopicTitles())
            Print(title);
    } else if (mode == QLatin1String("--contents")) {
        PrintContents(*source, source->Contents(), 0);
    } else {
        // Only --topic is left here. A keyword may lead to several topics, of which just the first
        // is printed.
        const QList<int> topics = source->Lookup(args[2]).topics;
        if (topics.isEmpty())
            return Fail(QStringLiteral("no topic has the keyword \"%1\"").arg(args[2]));
        Print(source->TopicText(topics.first()));
    }
    std::fflush(stdout);
    return 0;
}
