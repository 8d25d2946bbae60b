#include "CReplaceInFiles.h"

#include "CSearchResultsModel.h"
#include "ISearchHost.h"
#include "editor/CDravoltView.h"
#include "resources/Resource.h"

#include "framework/CDocument.h"
#include "framework/CSaveFile.h"
#include "framework/StringTable.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace
{
struct Change {
    qsizetype nStart = 0;
    qsizetype nEnd = 0;
    QByteArray bytes;
};

QString NameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

CDravoltView* OpenEditorOf(ISearchHost& host, const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (CDravoltView* pView : host.Editors()) {
        const CDocument* pDoc = pView->GetDocument();
        if (!pDoc || pDoc->GetPathName().isEmpty())
            continue;
        if (pDoc->GetPathName() == path ||
            (!canonical.isEmpty() &&
             QFileInfo(pDoc->GetPathName()).canonicalFilePath() == canonical))
            return pView;
    }
    return nullptr;
}

// The ticked hits of a file as changes of its text from the first to the last; false
// when the text at one of them is not what was found there.
bool ChangesIn(const CSearchResultsModel& model, int nFile, const QByteArray& text,
               const std::function<qsizetype(const CSearchHit&)>& startOf,
               std::vector<Change>& changes)
{
    const CFileHits& file = model.FileAt(nFile);
    for (size_t i = 0; i < file.hits.size(); ++i) {
        if (!model.IsHitTicked(nFile, static_cast<int>(i)))
            continue;
        const CSearchHit& hit = file.hits[i];
        const qsizetype nStart = startOf(hit);
        if (nStart < 0 || nStart + hit.nLength > text.size() ||
            QByteArrayView(text).sliced(nStart, hit.nLength) != hit.matched)
            return false;
        // Hits never overlap, but a later one must not start inside an earlier one.
        if (!changes.empty() && nStart < changes.back().nEnd)
            return false;
        changes.push_back({nStart, nStart + hit.nLength, hit.replacement});
    }
    return true;
}

bool ApplyInEditor(const CSearchResultsModel& model, int nFile, CDravoltView& view)
{
    const CFileHits& file = model.FileAt(nFile);
    const QByteArray text = view.GetBytes();
    if (file.bFromEditor) {
        if (text.size() != file.nTextLength ||
            qHashBits(text.constData(), size_t(text.size())) != file.nTextHash)
            return false;
    } else {
        // The file was read from disk and opened since: the editor must show it as it
        // was read, unchanged.
        CDocument* pDoc = view.GetDocument();
        if ((pDoc && pDoc->IsModified()) || CFileStamp::Of(file.strPath) != file.stamp)
            return false;
    }
    std::vector<Change> changes;
    const auto startOf = [&](const CSearchHit& hit) -> qsizetype {
        if (file.bFromEditor)
            return hit.nOffset;
        // Its line ends may have become CR LF in the editor: the place by line.
        const long nLine = hit.nLine - 1;
        if (nLine >= view.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT))
            return -1;
        return view.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, nLine) + hit.nColumn;
    };
    if (!ChangesIn(model, nFile, text, startOf, changes))
        return false;
    view.SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        view.SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART,
                           static_cast<uintptr_t>(it->nStart));
        view.SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, static_cast<uintptr_t>(it->nEnd));
        view.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                           static_cast<uintptr_t>(it->bytes.size()), it->bytes.constData());
    }
    view.SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    return true;
}

enum class Written { Ok, Changed, Failed };

Written ApplyToFile(const CSearchResultsModel& model, int nFile, QString& strError)
{
    const CFileHits& file = model.FileAt(nFile);
    if (file.bFromEditor || CFileStamp::Of(file.strPath) != file.stamp)
        return Written::Changed;
    QFile in(file.strPath);
    if (!in.open(QIODevice::ReadOnly))
        return Written::Changed;
    const QByteArray text = in.readAll();
    in.close();
    if (text.size() != file.nTextLength ||
        qHashBits(text.constData(), size_t(text.size())) != file.nTextHash)
        return Written::Changed;
    std::vector<Change> changes;
    if (!ChangesIn(
            model, nFile, text, [](const CSearchHit& hit) { return hit.nOffset; }, changes))
        return Written::Changed;
    QByteArray result;
    qsizetype nFrom = 0;
    for (const Change& change : changes) {
        result.append(text.constData() + nFrom, change.nStart - nFrom);
        result.append(change.bytes);
        nFrom = change.nEnd;
    }
    result.append(text.constData() + nFrom, text.size() - nFrom);
    CSaveFile out(file.strPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(result) != result.size() || !out.commit()) {
        strError = out.ErrorText();
        out.cancelWriting();
        return Written::Failed;
    }
    return Written::Ok;
}
} // namespace

QString CReplaceInFiles::Outcome::Summary() const
{
    QString text = AfxLoadString(IDS_REPLACE_DONE).arg(nReplaced).arg(nFiles);
    if (!changed.isEmpty())
        text += AfxLoadString(IDS_REPLACE_CHANGED).arg(changed.join(QStringLiteral(", ")));
    if (!failed.isEmpty())
        text += AfxLoadString(IDS_REPLACE_FAILED).arg(failed.join(QStringLiteral(", ")));
    return text;
}

CReplaceInFiles::Outcome CReplaceInFiles::Apply(const CSearchResultsModel& model, ISearchHost& host)
{
    Outcome outcome;
    for (int nFile = 0; nFile < model.FileCount(); ++nFile) {
        const CFileHits& file = model.FileAt(nFile);
        int nTicked = 0;
        for (size_t i = 0; i < file.hits.size(); ++i)
            nTicked += model.IsHitTicked(nFile, static_cast<int>(i)) ? 1 : 0;
        if (nTicked == 0)
            continue;
        bool bDone = false;
        if (CDravoltView* pView = OpenEditorOf(host, file.strPath)) {
            bDone = ApplyInEditor(model, nFile, *pView);
            if (!bDone)
                outcome.changed << NameOf(file.strPath);
        } else {
            QString strError;
            switch (ApplyToFile(model, nFile, strError)) {
            case Written::Ok:
                bDone = true;
                break;
            case Written::Changed:
                outcome.changed << NameOf(file.strPath);
                break;
            case Written::Failed:
                outcome.failed << QStringLiteral("%1 (%2)").arg(NameOf(file.strPath), strError);
                break;
            }
        }
        if (bDone) {
            outcome.nReplaced += nTicked;
            ++outcome.nFiles;
        }
    }
    return outcome;
}
