// Find in Files against ripgrep (rg) on a generated tree of about 1,000 Java sources
// (30 MB), warm cache, the same pattern, options and files, the two taking turns:
// a literal word and a regular expression. For Vesk, from the search's start (Find in
// the dialog) to the first hit painted in the Search Results pane, and to the last
// hit shown (the search done, the pane painted with its counts); for rg, from its start
// to its last line read. Also the peak memory the search adds, beside the tree's size.
//
//   bench_search [ROUNDS] [--threads N]    (QT_QPA_PLATFORM=offscreen, or an X server)
//
// Prints "key median value" lines and the rounds' figures on standard error.

#include "BenchFigures.h"

#include "resources/ResourceTables.h"
#include "search/CSearchCommands.h"
#include "search/CSearchEngine.h"
#include "search/CSearchResultsModel.h"
#include "search/CSearchResultsWnd.h"
#include "search/ISearchHost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
class BenchHost : public ISearchHost
{
public:
    bool HasProject() override { return false; }
    QString ProjectFolder() override { return {}; }
    QStringList ProjectFiles() override { return {}; }
    std::vector<CDravoltView*> Editors() override { return {}; }
    CDravoltView* ActiveEditor() override { return nullptr; }
    CDravoltView* OpenEditor(const QString&) override { return nullptr; }
    void ShowEditor(CDravoltView*) override {}
    void ShowResults() override {}
    QWidget* DialogParent() override { return nullptr; }
};

// Java-like lines; now and then one with the word looked for.
void MakeTree(const QString& root, int nFiles, qsizetype nBytesEach)
{
    static const char* const kLines[] = {
        "    private final Map<String, List<Integer>> cache = new HashMap<>();\n",
        "    public int computeTotal(int a, int b) { return a * 31 + b; }\n",
        "        for (int i = 0; i < values.length; ++i) sum += values[i];\n",
        "    // Keeps the entries sorted by their keys, as the index expects.\n",
        "        if (result == null) throw new IllegalStateException(\"no result\");\n",
        "    @Override public String toString() { return name + \"=\" + value; }\n",
        "        StringBuilder builder = new StringBuilder(capacity);\n",
    };
    QRandomGenerator random(7);
    for (int f = 0; f < nFiles; ++f) {
        const QString folder = QStringLiteral("%1/pkg%2/sub%3").arg(root).arg(f % 10).arg(f % 7);
        QDir().mkpath(folder);
        QByteArray text = "package pkg;\n\npublic class Source" + QByteArray::number(f) + " {\n";
        while (text.size() < nBytesEach) {
            if (random.bounded(400) == 0)
                text += "        Widget w = frobnicateWidget(count, 42);\n";
            else
                text += kLines[random.bounded(int(std::size(kLines)))];
        }
        text += "}\n";
        QFile file(QStringLiteral("%1/Source%2.java").arg(folder).arg(f));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write the tree");
    }
}

long StatusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Paints of the pane's hits after the first row is there, and after the search's end.
class PaintWatch : public QObject
{
public:
    PaintWatch(QTreeView* pTree, CSearchResultsModel* pModel) : m_pTree(pTree), m_pModel(pModel)
    {
        pTree->viewport()->installEventFilter(this);
    }
    QElapsedTimer timer;
    double dFirst = -1;
    double dLast = -1;
    double dEnded = -1;
    bool bEnded = false;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::Paint)
            return false;
        // Timed after the paint: the event is handled first.
        m_pTree->viewport()->removeEventFilter(this);
        QApplication::sendEvent(pObject, pEvent);
        m_pTree->viewport()->installEventFilter(this);
        const double dMs = timer.nsecsElapsed() / 1e6;
        if (dFirst < 0 && m_pModel->FileCount() > 0)
            dFirst = dMs;
        if (bEnded && dLast < 0)
            dLast = dMs;
        return true;
    }

private:
    QTreeView* m_pTree;
    CSearchResultsModel* m_pModel;
};

struct VeskRun {
    double dFirst = 0;
    double dLast = 0;
    double dEnded = 0;
    qsizetype nHits = 0;
    double dPeakGrowthMb = 0;
};

VeskRun RunVesk(CSearchCommands& commands, CSearchResultsWnd& pane, const CSearchQuery& query)
{
    ResetPeak();
    const long nBefore = StatusKb("VmRSS:");
    PaintWatch watch(pane.Tree(), pane.Model());
    QObject context;
    QObject::connect(&commands.Engine(), &CSearchEngine::Finished, &context, [&] {
        watch.bEnded = true;
        watch.dEnded = watch.timer.nsecsElapsed() / 1e6;
        pane.Tree()->viewport()->update();
    });
    watch.timer.start();
    commands.Search(query);
    while (watch.dLast < 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    VeskRun run;
    run.dFirst = watch.dFirst;
    run.dLast = watch.dLast;
    run.dEnded = watch.dEnded;
    run.nHits = commands.Engine().Stats().nHits;
    run.dPeakGrowthMb = double(StatusKb("VmHWM:") - nBefore) / 1024.0;
    return run;
}

double RunRg(const QString& rg, const QStringList& args, qsizetype& nLines)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(rg, args);
    nLines = 0;
    // Read as it comes, as a terminal or a pane would take it.
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(1000);
        nLines += process.readAll().count('\n');
    }
    process.waitForFinished();
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    RegisterResourceStrings();
    const QStringList args = QApplication::arguments();
    const int nRounds = std::max(1, args.value(1).toInt() > 0 ? args.value(1).toInt() : 5);
    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));
    if (const int nAt = int(args.indexOf(QStringLiteral("--threads"))); nAt > 0)
        CSearchEngine::nThreads = std::max(1, args.value(nAt + 1).toInt());

    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/tree");
    MakeTree(root, 1000, 30 * 1024);
    qint64 nTreeBytes = 0;
    {
        // Warm cache: every file read once.
        CSearchQuery warm;
        warm.strFind = QStringLiteral("warm-up that is found nowhere");
        warm.strFolder = root;
        CSearchEngine engine;
        QEventLoop loop;
        QObject::connect(&engine, &CSearchEngine::Finished, &loop, &QEventLoop::quit);
        engine.Start(warm);
        loop.exec();
        for (const QFileInfo& info : QDir(root).entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot))
            for (const QFileInfo& sub :
                 QDir(info.filePath()).entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot))
                for (const QFileInfo& file : QDir(sub.filePath()).entryInfoList(QDir::Files))
                    nTreeBytes += file.size();
    }

    BenchHost host;
    CSearchResultsWnd pane;
    pane.resize(900, 300);
    pane.show();
    CSearchCommands commands(host, pane);
    QApplication::processEvents();

    struct Case {
        const char* key;
        QString strFind;
        bool bRegex;
    };
    const Case cases[] = {
        {"literal", QStringLiteral("frobnicateWidget"), false},
        {"regex", QStringLiteral("frob\\w+Widget\\(\\w+, \\d+\\)"), true},
    };
    std::printf("tree_files 1000\ntree_mb %.1f\nthreads %d\nrounds %d\n", nTreeBytes / 1048576.0,
                CSearchEngine::nThreads, nRounds);
    for (const Case& c : cases) {
        CSearchQuery query;
        query.strFind = c.strFind;
        query.options.bCase = true;
        query.options.bRegex = c.bRegex;
        query.strFolder = root;
        QStringList rgArgs = {"--no-config",
                              "--no-heading",
                              "--line-number",
                              "--color=never",
                              "--case-sensitive",
                              "-g",
                              "*.java",
                              "-g",
                              "*.html"};
        if (!c.bRegex)
            rgArgs << "--fixed-strings";
        rgArgs << "--regexp" << c.strFind << root;
        std::vector<double> first, last, rgMs, growth;
        qsizetype nHits = 0;
        qsizetype nRgLines = 0;
        for (int r = 0; r < nRounds; ++r) {
            const VeskRun run = RunVesk(commands, pane, query);
            first.push_back(run.dFirst);
            last.push_back(run.dLast);
            growth.push_back(run.dPeakGrowthMb);
            nHits = run.nHits;
            if (!rg.isEmpty())
                rgMs.push_back(RunRg(rg, rgArgs, nRgLines));
            std::fprintf(
                stderr, "%s round %d: vesk first %.1f ms, done %.1f ms, last %.1f ms; rg %.1f ms\n",
                c.key, r, run.dFirst, run.dEnded, run.dLast, rgMs.empty() ? 0.0 : rgMs.back());
        }
        std::printf("%s_hits %lld\n", c.key, static_cast<long long>(nHits));
        std::printf("%s_rg_lines %lld\n", c.key, static_cast<long long>(nRgLines));
        std::printf("%s_first_painted_ms median %.1f\n", c.key, Median(first));
        std::printf("%s_last_shown_ms median %.1f\n", c.key, Median(last));
        std::printf("%s_peak_growth_mb median %.1f\n", c.key, Median(growth));
        if (!rgMs.empty()) {
            std::printf("%s_rg_ms median %.1f\n", c.key, Median(rgMs));
            std::printf("%s_ratio %.2f\n", c.key, Median(last) / Median(rgMs));
        }
    }
    if (rg.isEmpty())
        std::printf("rg_missing 1\n");
    return 0;
}
