#include "CProject.h"

#include "IProjectHost.h"
#include "resources/Resource.h"

#include "framework/CArchive.h"
#include "framework/CCmdUI.h"
#include "framework/CPrompts.h"
#include "framework/FileSystemName.h"
#include "framework/FrameworkIds.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <new>

namespace
{
constexpr int kVersionWithMainHTML = 2;
// The longest path the system takes, its terminating NUL not counted, and the longest
// name of one folder or file in it.
constexpr qint64 kMaxPathBytes = PATH_MAX - 1;
constexpr qsizetype kMaxNameBytes = NAME_MAX;

// An entry must be able to name a file: not empty, no NUL byte, no part longer than a
// file name may be. So every entry costs its bytes in the file, and memory follows
// the file's size, not the counts it claims.
bool CanNameFile(const QByteArray& path)
{
    if (path.isEmpty() || path.contains('\0'))
        return false;
    qsizetype start = 0;
    while (start <= path.size()) {
        qsizetype end = path.indexOf('/', start);
        if (end < 0)
            end = path.size();
        if (end - start > kMaxNameBytes)
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

CProject::CProject()
{
    m_bAutoDelete = FALSE;
}

void CProject::SetTitle(const QString&)
{
    CDocument::SetTitle(QString());
}

void CProject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteInt32(m_nVersion);
        ar.WriteCount(static_cast<std::uint32_t>(m_fileList.GetCount()));
        for (POSITION pos = m_fileList.GetHeadPosition(); pos;)
            ar.WritePath(m_fileList.GetNext(pos));
        ar.WritePath(m_strMainClass);
        ar.WritePath(m_strMainHTML);
        return;
    }
    m_nVersion = ar.ReadInt32();
    const std::uint32_t count = ar.ReadCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        // Only entries that are really there count towards the bound: a count beyond
        // what the file holds is a damaged file, read as far as it goes.
        if (qint64(i) >= nMaxEntries) {
            m_fileList.RemoveAll();
            AfxMessageBox(AfxLoadString(IDS_PROJECT_TOO_MANY_FILES)
                              .arg(DisplayFileName(ar.GetFileName()))
                              .arg(count)
                              .arg(nMaxEntries),
                          MB_OK | MB_ICONEXCLAMATION);
            throw CUserException();
        }
        // Each entry takes at least its length byte: a count beyond the bytes that are
        // left ends the read as a file of unexpected format.
        if (ar.BytesLeft() <= 0)
            throw CArchiveException(CArchiveException::endOfFile);
        const QByteArray entry = ar.ReadString(kMaxPathBytes);
        if (!CanNameFile(entry))
            throw CArchiveException(CArchiveException::generic);
        m_fileList.AddTail(DecodeFileName(entry));
    }
    m_strMainClass = ar.ReadPath(kMaxPathBytes);
    if (m_nVersion == kVersionWithMainHTML) {
        m_strMainHTML = ar.ReadPath(kMaxPathBytes);
    } else {
        m_strMainHTML.clear();
        m_nVersion = kVersionWithMainHTML;
    }
}

BOOL CProject::OpenProject(const QString& path, BOOL bCreate)
{
    m_strPath = path;
    m_bOpen = TRUE;
    const SplitPathResult parts = SplitPath(path);
    if (ProjectHost())
        ProjectHost()->OnProjectOpened(parts.fname);
    m_strName = parts.fname;
    m_fileList.RemoveAll();
    m_strMainClass.clear();
    m_strMainHTML.clear();
    m_nVersion = kVersionWithMainHTML;
    m_bReadInPart = FALSE;
    m_settings = CProjectSettings();

    if (bCreate) {
        if (!QFileInfo::exists(path)) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                // The project stays open under this name; it has no file to be saved to,
                // so a later save asks for one instead of writing to an old project's.
                m_strPathName.clear();
                SetModifiedFlag(FALSE);
                AfxMessageBox(IDS_FILE_CREATE_ERROR, MB_OK | MB_ICONINFORMATION);
                return FALSE;
            }
        }
        OnNewDocument();
        SetPathName(path, TRUE);
        m_nVersion = kVersionWithMainHTML;
        SetModifiedFlag(TRUE);
    } else {
        SetPathName(path, TRUE);
        try {
            // A read that failed after the file was opened leaves the project modified.
            m_bReadInPart = !OnOpenDocument(path) && IsModified();
            ReadSettings(path);
            UpdateAllViews(nullptr, kHintWholeProject, nullptr);
            return TRUE;
        } catch (const std::bad_alloc&) {
            // What was read goes, to give the memory back; the question before a save
            // keeps the file from being overwritten with less than it holds.
            m_fileList.RemoveAll();
            m_bReadInPart = TRUE;
            SetModifiedFlag(TRUE);
            AfxMessageBox(AfxLoadString(IDS_PROJECT_NO_MEMORY).arg(path),
                          MB_OK | MB_ICONEXCLAMATION);
        }
    }
    try {
        UpdateAllViews(nullptr, kHintWholeProject, nullptr);
    } catch (const std::bad_alloc&) {
        // Not even the empty tree could be shown: it stays as the close left it.
    }
    return TRUE;
}

void CProject::ReadSettings(const QString& path)
{
    QString error;
    if (!m_settings.Read(path, &error)) {
        AfxMessageBox(AfxLoadString(IDS_SETTINGS_UNREADABLE)
                          .arg(DisplayFileName(CProjectSettings::FilePath(path)), error),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const QString oldFolder = m_settings.m_strSavedFolder;
    const int nMoved = FollowMovedFolder();
    if (nMoved > 0 && ProjectHost())
        ProjectHost()->SetStatusText(
            AfxLoadString(IDS_PROJECT_MOVED).arg(DisplayFileName(oldFolder)).arg(nMoved));
}

int CProject::FollowMovedFolder()
{
    const QString folder = QFileInfo(m_strPath).absolutePath();
    const QString oldFolder = m_settings.m_strSavedFolder;
    if (oldFolder.isEmpty() || oldFolder == folder)
        return 0;
    const QString oldPrefix = oldFolder.endsWith(u'/') ? oldFolder : oldFolder + u'/';
    int nMoved = 0;
    for (POSITION pos = m_fileList.GetHeadPosition(); pos;) {
        QString& entry = m_fileList.GetNext(pos);
        if (!entry.startsWith(oldPrefix) || QFileInfo::exists(entry))
            continue;
        const QString moved = folder + u'/' + entry.mid(oldPrefix.size());
        if (!QFileInfo::exists(moved))
            continue;
        entry = moved;
        ++nMoved;
    }
    if (nMoved > 0)
        SetModifiedFlag(TRUE);
    return nMoved;
}

bool CProject::SetSettings(const CProjectSettings& settings, QString* pError)
{
    CProjectSettings written = settings;
    written.m_strSavedFolder = QFileInfo(m_strPath).absolutePath();
    if (!written.Write(m_strPath, pError))
        return false;
    m_settings = written;
    return true;
}

BOOL CProject::OnSaveDocument(const QString& path)
{
    if (!CDocument::OnSaveDocument(path))
        return FALSE;
    // The project's file is written; its settings follow it when it has any, so that
    // they say where the project is now. Their failure is told, the save stands.
    if (m_settings.IsDefault() && !QFileInfo::exists(CProjectSettings::FilePath(path)))
        return TRUE;
    CProjectSettings written = m_settings;
    written.m_strSavedFolder = QFileInfo(path).absolutePath();
    QString error;
    if (written.Write(path, &error))
        m_settings = written;
    else
        AfxMessageBox(AfxLoadString(IDS_SETTINGS_UNWRITABLE)
                          .arg(DisplayFileName(CProjectSettings::FilePath(path)), error),
                      MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

BOOL CProject::CloseProject()
{
    if (IsModified() && !SaveModified())
        return FALSE;
    if (ProjectHost())
        ProjectHost()->OnProjectClosed();
    m_strPath.clear();
    m_bOpen = FALSE;
    m_bReadInPart = FALSE;
    SetModifiedFlag(FALSE);
    UpdateAllViews(nullptr, kHintClosed, nullptr);
    return TRUE;
}

BOOL CProject::SaveModified()
{
    if (!m_bReadInPart || !IsModified())
        return CDocument::SaveModified();
    // Saving a project read in part drops what could not be read: No is the default.
    const QString question = AfxLoadString(IDS_PROJECT_PART_CLOSE)
                                 .arg(QFileInfo(m_strPathName).fileName())
                                 .arg(m_fileList.GetCount());
    switch (AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2)) {
    case IDYES:
        return SaveWrittenInFull();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CProject::DoFileSave()
{
    if (!m_bReadInPart)
        return SaveWrittenInFull();
    const QString question =
        AfxLoadString(IDS_PROJECT_PART_SAVE).arg(m_strPathName).arg(m_fileList.GetCount());
    if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return FALSE;
    return SaveWrittenInFull();
}

BOOL CProject::SaveWrittenInFull()
{
    // After a failed creation the project has no path of its own: ask for one.
    const BOOL bSaved = m_strPathName.isEmpty() ? DoSave(QString()) : CDocument::DoFileSave();
    if (bSaved)
        m_bReadInPart = FALSE;
    return bSaved;
}

BOOL CProject::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    // A closed project keeps its list and its path until the next open, changes the
    // user chose not to keep included: saving it then would write them after all.
    // Closing the document would take the tree from it, and a new name would part
    // the file from m_strPath; the project commands do both.
    const bool bRefused =
        nID == ID_FILE_CLOSE || nID == ID_FILE_SAVE_AS || (nID == ID_FILE_SAVE && !m_bOpen);
    if (!bRefused)
        return CDocument::OnCmdMsg(nID, pCmdUI);
    if (pCmdUI)
        pCmdUI->Enable(FALSE);
    return TRUE;
}

bool CProject::IsProjectFile(const QString& path)
{
    const QString ext = SplitPath(path).ext;
    return !ext.isEmpty() && ExtEquals(ext.mid(1), "vesk");
}

POSITION CProject::AddFile(const QString& path)
{
    POSITION pos = m_fileList.AddHead(path);
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr, kHintFileAdded, &pos);
    return pos;
}

void CProject::AddFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        m_fileList.AddHead(*it);
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr, kHintWholeProject);
}

void CProject::RemoveFile(POSITION pos)
{
    const QString name = SplitPath(m_fileList.GetAt(pos)).NameWithExt();
    if (name.compare(m_strMainClass, Qt::CaseInsensitive) == 0)
        m_strMainClass.clear();
    if (name.compare(m_strMainHTML, Qt::CaseInsensitive) == 0)
        m_strMainHTML.clear();
    // The views let go of the entry while it is still there.
    UpdateAllViews(nullptr, kHintFileRemoved, &pos);
    m_fileList.RemoveAt(pos);
    SetModifiedFlag(TRUE);
}

BOOL CProject::FindFileByName(const QString& name, QString& strPath)
{
    for (POSITION pos = m_fileList.GetHeadPosition(); pos;) {
        const QString& entry = m_fileList.GetNext(pos);
        if (SplitPath(entry).NameWithExt() == name) {
            strPath = entry;
            return TRUE;
        }
    }
    return FALSE;
}
