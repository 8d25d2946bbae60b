#include "CBreakpoints.h"

#include "DebugTypes.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <Qsci/qsciscintilla.h>

namespace
{
long Send(QsciScintilla* p, unsigned int message, unsigned long w = 0, long l = 0)
{
    return p->SendScintilla(message, w, l);
}
} // namespace

void CBreakpoints::DefineMarkers(QsciScintilla* pEditor)
{
    pEditor->markerDefine(QsciScintilla::Circle, kBreakpointMarker);
    pEditor->setMarkerBackgroundColor(QColor(0xc0, 0x10, 0x10), kBreakpointMarker);
    pEditor->setMarkerForegroundColor(QColor(0x80, 0x00, 0x00), kBreakpointMarker);
    pEditor->markerDefine(QsciScintilla::RightArrow, kCurrentLineMarker);
    pEditor->setMarkerBackgroundColor(QColor(0xf0, 0xc0, 0x00), kCurrentLineMarker);
    pEditor->setMarkerForegroundColor(QColor(0x60, 0x40, 0x00), kCurrentLineMarker);
    pEditor->markerDefine(QsciScintilla::Background, kCurrentLineBackground);
    pEditor->setMarkerBackgroundColor(QColor(0xff, 0xf0, 0xa0), kCurrentLineBackground);
    // The symbol margin shows them beside the build's marks.
    constexpr int kMarkMargin = 1;
    const long mask = Send(pEditor, QsciScintillaBase::SCI_GETMARGINMASKN, kMarkMargin);
    pEditor->setMarginMarkerMask(kMarkMargin,
                                 int(mask | (1 << kBreakpointMarker) | (1 << kCurrentLineMarker)));
    pEditor->setMarginSensitivity(0, true);
    pEditor->setMarginSensitivity(kMarkMargin, true);
    // Open while a breakpoint or the stopped line is in it.
    constexpr int kMarkMarginWidth = 14;
    if (pEditor->marginWidth(kMarkMargin) < kMarkMarginWidth &&
        Send(pEditor, QsciScintillaBase::SCI_MARKERNEXT, 0,
             (1 << kBreakpointMarker) | (1 << kCurrentLineMarker)) >= 0)
        pEditor->setMarginWidth(kMarkMargin, kMarkMarginWidth);
}

CBreakpoints::CBreakpoints(QObject* parent) : QObject(parent) {}

CBreakpoints::Entry* CBreakpoints::FindEntry(int nId)
{
    for (Entry& entry : m_entries) {
        if (entry.nId == nId)
            return &entry;
    }
    return nullptr;
}

const CBreakpoints::Entry* CBreakpoints::Find(int nId) const
{
    return const_cast<CBreakpoints*>(this)->FindEntry(nId);
}

const CBreakpoints::Entry* CBreakpoints::At(const QString& path, int nLine) const
{
    for (const Entry& entry : m_entries) {
        if (entry.path == path && entry.nLine == nLine)
            return &entry;
    }
    return nullptr;
}

int CBreakpoints::Toggle(QsciScintilla* pEditor, const QString& path, int nLine)
{
    if (pEditor)
        AttachEditor(pEditor, path);
    if (const Entry* pEntry = At(path, nLine)) {
        Remove(pEntry->nId);
        return 0;
    }
    return Add(path, nLine);
}

int CBreakpoints::Add(const QString& path, int nLine, const QString& condition, int nHits)
{
    Entry entry;
    entry.nId = m_nNextId++;
    entry.path = path;
    entry.nLine = nLine;
    entry.condition = condition;
    entry.nHits = nHits;
    m_entries.push_back(entry);
    Place(m_entries.back());
    emit Changed();
    return entry.nId;
}

void CBreakpoints::Place(Entry& entry)
{
    const auto range = m_editors.equal_range(entry.path);
    for (auto it = range.first; it != range.second; ++it) {
        QsciScintilla* pEditor = it->second;
        if (!pEditor)
            continue;
        // Editors of one document share its markers: one is enough.
        const int nHandle = pEditor->markerAdd(entry.nLine, kBreakpointMarker);
        if (nHandle >= 0)
            m_markers[entry.nId] = Marker{pEditor, nHandle};
        DefineMarkers(pEditor);
        return;
    }
}

void CBreakpoints::Remove(int nId)
{
    const auto marker = m_markers.find(nId);
    if (marker != m_markers.end()) {
        if (marker->second.pEditor)
            marker->second.pEditor->markerDeleteHandle(marker->second.nHandle);
        m_markers.erase(marker);
    }
    std::erase_if(m_entries, [nId](const Entry& entry) { return entry.nId == nId; });
    emit Changed();
}

void CBreakpoints::Clear()
{
    for (const auto& [nId, marker] : m_markers) {
        if (marker.pEditor)
            marker.pEditor->markerDeleteHandle(marker.nHandle);
    }
    m_markers.clear();
    m_entries.clear();
    emit Changed();
}

void CBreakpoints::SetCondition(int nId, const QString& condition, int nHits)
{
    if (Entry* pEntry = FindEntry(nId)) {
        pEntry->condition = condition;
        pEntry->nHits = nHits;
        emit Changed();
    }
}

void CBreakpoints::SetState(int nId, const QString& state)
{
    if (Entry* pEntry = FindEntry(nId); pEntry && pEntry->state != state) {
        pEntry->state = state;
        emit Changed();
    }
}

void CBreakpoints::AttachEditor(QsciScintilla* pEditor, const QString& path)
{
    const auto range = m_editors.equal_range(path);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == pEditor)
            return;
    }
    std::erase_if(m_editors, [](const auto& item) { return item.second.isNull(); });
    m_editors.emplace(path, pEditor);
    DefineMarkers(pEditor);
    // Breakpoints kept from an earlier run, or set while no editor of the document was
    // open, are put into its margin.
    for (Entry& entry : m_entries) {
        const auto marker = m_markers.find(entry.nId);
        if (entry.path == path && (marker == m_markers.end() || !marker->second.pEditor))
            Place(entry);
    }
}

void CBreakpoints::FileMoved(const QString& from, const QString& to)
{
    ReadLines();
    bool bMoved = false;
    for (Entry& entry : m_entries) {
        if (entry.path == from) {
            entry.path = to;
            bMoved = true;
        }
    }
    for (auto it = m_editors.find(from); it != m_editors.end() && it->first == from;) {
        m_editors.emplace(to, it->second);
        it = m_editors.erase(it);
    }
    if (bMoved)
        emit Changed();
}

const std::vector<CBreakpoints::Entry>& CBreakpoints::Entries()
{
    ReadLines();
    return m_entries;
}

void CBreakpoints::SyncLines()
{
    if (ReadLines())
        emit Changed();
}

bool CBreakpoints::ReadLines()
{
    bool bChanged = false;
    for (Entry& entry : m_entries) {
        const auto marker = m_markers.find(entry.nId);
        if (marker == m_markers.end() || !marker->second.pEditor)
            continue;
        const long nLine = Send(marker->second.pEditor, QsciScintillaBase::SCI_MARKERLINEFROMHANDLE,
                                static_cast<unsigned long>(marker->second.nHandle));
        if (nLine >= 0 && nLine != entry.nLine) {
            entry.nLine = static_cast<int>(nLine);
            bChanged = true;
        }
    }
    return bChanged;
}

QString CBreakpoints::FileFor(const QString& projectPath)
{
    return projectPath + QStringLiteral(".breakpoints");
}

bool CBreakpoints::Load(const QString& projectPath)
{
    Clear();
    QFile file(FileFor(projectPath));
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QDir base = QFileInfo(projectPath).absoluteDir();
    // A few thousand breakpoints at most are read: the file is small or not ours.
    constexpr int kMaxEntries = 10000;
    int nRead = 0;
    while (!file.atEnd() && nRead++ < kMaxEntries) {
        const QStringList f = SplitDebugLine(QString::fromUtf8(file.readLine(64 * 1024)).trimmed());
        bool bLine = false, bHits = false;
        if (f.size() < 5 || f[0] != u"breakpoint")
            continue;
        const int nLine = f[2].toInt(&bLine);
        const int nHits = f[3].toInt(&bHits);
        if (!bLine || !bHits || nLine < 1 || nHits < 0 || f[1].isEmpty())
            continue;
        Add(QDir::cleanPath(base.absoluteFilePath(f[1])), nLine - 1, f[4], nHits);
    }
    return true;
}

bool CBreakpoints::Save(const QString& projectPath) const
{
    const QString path = FileFor(projectPath);
    if (m_entries.empty())
        return !QFileInfo::exists(path) || QFile::remove(path);
    const QDir base = QFileInfo(projectPath).absoluteDir();
    QByteArray text;
    for (const Entry& entry : m_entries) {
        const QStringList fields{QStringLiteral("breakpoint"), base.relativeFilePath(entry.path),
                                 QString::number(entry.nLine + 1), QString::number(entry.nHits),
                                 entry.condition};
        QStringList escaped;
        for (const QString& field : fields)
            escaped << EscapeDebugField(field);
        text += escaped.join(u'\t').toUtf8() + '\n';
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}
