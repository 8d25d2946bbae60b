#include "CProjectRefactor.h"

#include "CProject.h"
#include "CProjectTreeItem.h"
#include "CProjectView.h"
#include "CRenameDlg.h"
#include "IProjectHost.h"
#include "JavaClassFile.h"
#include "JavaPackage.h"
#include "analysis/CAnalysisService.h"
#include "analysis/CLiveAnalysis.h"
#include "editor/CDravoltDoc.h"
#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "editor/IEditorRegistry.h"
#include "resources/Resource.h"

#include "framework/CCmdUI.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CMDIFrameWnd.h"
#include "framework/CPrompts.h"
#include "framework/CSaveFile.h"
#include "framework/FileSystemName.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
const CmdEntry<CProjectRefactor> kRefactorCommands[] = {
    {ID_PROJECT_RENAME, &CProjectRefactor::OnRename, &CProjectRefactor::OnUpdateRefactor},
    {ID_PROJECT_MOVE, &CProjectRefactor::OnMove, &CProjectRefactor::OnUpdateRefactor},
};

// Renames a file without replacing one of the new name, which may have appeared since
// it was looked for. A file system that cannot rename so gets a link and an unlink,
// which refuse as well.
bool RenameNoReplace(const QString& from, const QString& to, QString& error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return true;
        }
    }
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// A file's text, when it is UTF-8 as the code model read it.
bool ReadUtf8(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder(bytes);
    return !decoder.hasError();
}

bool WriteUtf8(const QString& path, const QString& text, QString& error)
{
    const QByteArray bytes = text.toUtf8();
    CSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.ErrorText();
        return false;
    }
    return true;
}

// The edits made in an editor as one undo step, in the bytes of its buffer: the offsets
// are those of text, the editor's text as the code model read it.
void EditEditor(CDravoltView* pView, const QString& text, std::vector<SourceEdit> edits)
{
    std::stable_sort(edits.begin(), edits.end(),
                     [](const SourceEdit& a, const SourceEdit& b) { return a.nStart < b.nStart; });
    struct ByteEdit {
        long nStart;
        long nLength;
        QByteArray bytes;
    };
    std::vector<ByteEdit> byteEdits;
    qsizetype nChars = 0;
    long nBytes = 0;
    for (const SourceEdit& edit : edits) {
        if (edit.nStart < nChars || edit.nStart + edit.nLength > text.size())
            continue;
        nBytes +=
            static_cast<long>(pView->EncodeText(text.mid(nChars, edit.nStart - nChars)).size());
        const long nLength =
            static_cast<long>(pView->EncodeText(text.mid(edit.nStart, edit.nLength)).size());
        byteEdits.push_back({nBytes, nLength, pView->EncodeText(edit.text)});
        nBytes += nLength;
        nChars = edit.nStart + edit.nLength;
    }
    pView->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    for (auto it = byteEdits.rbegin(); it != byteEdits.rend(); ++it) {
        pView->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, it->nStart);
        pView->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, it->nStart + it->nLength);
        pView->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                             static_cast<unsigned long>(it->bytes.size()), it->bytes.constData());
    }
    pView->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
}

// The class files javac wrote beside the source of a type that is no longer there under
// that name (the type and its nested and anonymous classes): a jar exported from the
// folder, or a class path through it, would still find the old class.
void RemoveClassFiles(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    const QStringList files =
        dir.entryList({name + QStringLiteral(".class"), name + QStringLiteral("$*.class")},
                      QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& file : files)
        QFile::remove(dir.filePath(file));
}

std::vector<CDravoltView*> OpenEditors()
{
    IEditorRegistry* pRegistry = CEditorPlaces::Registry();
    return pRegistry ? pRegistry->Editors() : std::vector<CDravoltView*>();
}

QString BaseName(const QString& path)
{
    return SplitPath(path).fname;
}
} // namespace

struct CProjectRefactor::Plan {
    bool bMove = false;
    QString path;    // the source, where it is
    QString newPath; // where it goes
    QString oldName; // its type
    QString newName;
    QString oldPackage;
    QString newPackage;
    // The open editors' texts as the code model was given them.
    std::map<QString, size_t> fingerprints;
};

CProjectRefactor::CProjectRefactor(CMDIFrameWnd& frame, CProject& project, CLiveAnalysis& analysis)
    : QObject(&frame), m_frame(frame), m_project(project), m_analysis(analysis)
{
    if (auto* pTree = dynamic_cast<CProjectView*>(m_project.GetFirstView())) {
        connect(pTree, &CProjectView::SourceDropped, this,
                [this](const QString& path, const QString& package) { Move(path, package); });
    }
}

CProjectRefactor::~CProjectRefactor()
{
    if (m_nRequest)
        m_analysis.Service().Cancel(m_nRequest);
}

BOOL CProjectRefactor::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CProjectRefactor>(this, kRefactorCommands, nID, pCmdUI);
}

QString CProjectRefactor::CommandSource() const
{
    if (!m_project.m_bOpen)
        return QString();
    QString path;
    auto* pTree = dynamic_cast<CProjectView*>(m_project.GetFirstView());
    POSITION pos;
    if (pTree && pTree->IsTreeActive()) {
        if (pTree->GetItemPosition(pTree->GetSelectedItem(), pos))
            path = m_project.m_fileList.GetAt(pos);
    } else if (CMDIChildWnd* pChild = m_frame.MDIGetActive()) {
        if (CDocument* pDoc = pChild->GetActiveDocument())
            path = pDoc->GetPathName();
    }
    if (path.isEmpty() || !ExtEquals(SplitPath(path).ext, ".java") ||
        !m_project.m_fileList.Find(path))
        return QString();
    return path;
}

void CProjectRefactor::OnUpdateRefactor(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!IsBusy() && !ProjectBuildRunning() && !CommandSource().isEmpty());
}

void CProjectRefactor::OnRename()
{
    const QString path = CommandSource();
    if (path.isEmpty() || IsBusy())
        return;
    CRenameDlg dialog(QStringLiteral("Rename"), QStringLiteral("&New name"), BaseName(path),
                      &m_frame);
    if (dialog.DoModal() == IDOK)
        Rename(path, dialog.Text());
}

void CProjectRefactor::OnMove()
{
    const QString path = CommandSource();
    QString text;
    if (path.isEmpty() || IsBusy() || !SourceText(path, text))
        return;
    const std::optional<PackageDeclaration> declaration = FindPackageDeclaration(text);
    CRenameDlg dialog(QStringLiteral("Move to Package"), QStringLiteral("&Package"),
                      declaration ? declaration->name : QString(), &m_frame);
    if (dialog.DoModal() == IDOK)
        Move(path, dialog.Text());
}

bool CProjectRefactor::SourceText(const QString& path, QString& text) const
{
    if (CDravoltView* pView = CEditorPlaces::FindEditor(path)) {
        text = CLiveAnalysis::EditorText(pView);
        return true;
    }
    return ReadUtf8(path, text);
}

bool CProjectRefactor::Rename(const QString& path, const QString& newName)
{
    if (IsBusy() || !m_project.m_fileList.Find(path))
        return false;
    Plan plan;
    plan.path = path;
    plan.oldName = BaseName(path);
    plan.newName = newName;
    if (!IsJavaIdentifier(newName)) {
        AfxMessageBox(AfxLoadString(IDS_RENAME_BAD_NAME).arg(newName), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (newName == plan.oldName)
        return false;
    plan.newPath = SplitPath(path).DriveDir() + newName + SplitPath(path).ext;
    return Start(std::move(plan));
}

bool CProjectRefactor::Move(const QString& path, const QString& newPackage)
{
    if (IsBusy() || !m_project.m_fileList.Find(path))
        return false;
    Plan plan;
    plan.bMove = true;
    plan.path = path;
    plan.oldName = plan.newName = BaseName(path);
    plan.newPackage = newPackage;
    if (newPackage.isEmpty() || !IsJavaPackageName(newPackage)) {
        AfxMessageBox(AfxLoadString(IDS_RENAME_BAD_PACKAGE).arg(newPackage),
                      MB_OK | MB_ICONINFORMATION);
        return false;
    }
    QString text;
    if (SourceText(path, text)) {
        if (const std::optional<PackageDeclaration> declaration = FindPackageDeclaration(text))
            plan.oldPackage = declaration->name;
    }
    if (plan.oldPackage == newPackage)
        return false;
    const std::optional<QString> root = SourceRoot(path, plan.oldPackage);
    if (!root) {
        AfxMessageBox(AfxLoadString(IDS_RENAME_FAILED)
                          .arg(DisplayFileName(path), newPackage,
                               QStringLiteral("Its folder is not that of its package %1.")
                                   .arg(plan.oldPackage)),
                      MB_OK | MB_ICONINFORMATION);
        return false;
    }
    plan.newPath = NewTypePath(*root, newPackage, plan.oldName);
    return Start(std::move(plan));
}

bool CProjectRefactor::Start(Plan plan)
{
    if (QFileInfo::exists(plan.newPath) || QFileInfo(plan.newPath).isSymLink() ||
        m_project.m_fileList.Find(plan.newPath)) {
        AfxMessageBox(AfxLoadString(IDS_RENAME_CLASH).arg(DisplayFileName(plan.newPath)),
                      MB_OK | MB_ICONINFORMATION);
        return false;
    }
    QString text;
    const std::optional<qsizetype> nDeclaration =
        SourceText(plan.path, text) ? TopLevelTypeNameOffset(text, plan.oldName) : std::nullopt;
    if (!nDeclaration) {
        AfxMessageBox(AfxLoadString(IDS_RENAME_NO_TYPE)
                          .arg(DisplayFileName(SplitPath(plan.path).NameWithExt()), plan.oldName),
                      MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // The code model reads the open editors' texts in place of their files.
    CAnalysisService& service = m_analysis.Service();
    for (CDravoltView* pView : OpenEditors()) {
        const QString source = CLiveAnalysis::SourcePath(pView);
        if (source.isEmpty())
            continue;
        const QString editorText = CLiveAnalysis::EditorText(pView);
        service.SendText(source, editorText);
        plan.fingerprints[source] = qHash(editorText);
    }
    QStringList sources;
    for (POSITION pos = m_project.m_fileList.GetHeadPosition(); pos;) {
        const QString& entry = m_project.m_fileList.GetNext(pos);
        if (ExtEquals(SplitPath(entry).ext, ".java"))
            sources << entry;
    }
    const QStringList fields = QStringList{plan.path} + CLiveAnalysis::CompileFields(plan.path) +
                               QStringList{QString::number(*nDeclaration), sources.join(u'\n')};
    m_pPlan = std::make_unique<Plan>(std::move(plan));
    QPointer<CProjectRefactor> pGuard(this);
    m_nRequest = service.Request("usages", fields, [pGuard](const AnalysisReply& reply) {
        if (pGuard)
            pGuard->OnUsages(reply);
    });
    if (!m_nRequest) {
        const QString name = m_pPlan->oldName;
        m_pPlan.reset();
        AfxMessageBox(
            AfxLoadString(IDS_RENAME_NO_SERVICE)
                .arg(name, QStringLiteral("Java or Vesk's analysis service is not installed.")),
            MB_OK | MB_ICONINFORMATION);
        return false;
    }
    m_frame.SetMessageText(AfxLoadString(IDS_RENAME_FINDING).arg(m_pPlan->oldName));
    return true;
}

void CProjectRefactor::Finish(bool bDone, const QString& message, bool bMessageBox)
{
    m_pPlan.reset();
    if (bMessageBox)
        AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
    else
        m_frame.SetMessageText(message);
    emit Finished(bDone);
}

void CProjectRefactor::OnUsages(const AnalysisReply& reply)
{
    m_nRequest = 0;
    if (!m_pPlan)
        return;
    const Plan plan = *m_pPlan;
    if (reply.status != AnalysisReply::Status::Ok) {
        QStringList reason;
        for (const QStringList& record : reply.records)
            reason << record.join(u' ');
        Finish(false, AfxLoadString(IDS_RENAME_NO_SERVICE).arg(plan.oldName, reason.join(u'\n')),
               true);
        return;
    }
    // Nothing is changed when a source changed meanwhile, or the project or the new name.
    // A build started meanwhile reads the files that would be renamed.
    bool bChanged = ProjectBuildRunning() || !m_project.m_bOpen ||
                    !m_project.m_fileList.Find(plan.path) || QFileInfo::exists(plan.newPath) ||
                    QFileInfo(plan.newPath).isSymLink() || m_project.m_fileList.Find(plan.newPath);
    for (CDravoltView* pView : OpenEditors()) {
        const QString source = CLiveAnalysis::SourcePath(pView);
        const auto it = plan.fingerprints.find(source);
        if (!source.isEmpty() && (it == plan.fingerprints.end() ||
                                  it->second != qHash(CLiveAnalysis::EditorText(pView))))
            bChanged = true;
    }
    if (bChanged) {
        Finish(false, AfxLoadString(IDS_RENAME_CHANGED).arg(plan.oldName), true);
        return;
    }

    // The texts the places are in, and the places that still hold the name.
    std::map<QString, QString> texts;
    std::map<QString, std::vector<qsizetype>> places;
    QStringList leftAlone;
    texts[plan.path];
    SourceText(plan.path, texts[plan.path]);
    for (const QStringList& record : reply.records) {
        const QString& file = record.value(0);
        if (!texts.count(file) && !SourceText(file, texts[file])) {
            leftAlone << DisplayFileName(SplitPath(file).NameWithExt());
            texts[file].clear();
            continue;
        }
        const qsizetype nAt = record.value(3).toLongLong();
        if (QStringView(texts[file]).mid(nAt, plan.oldName.size()) == plan.oldName)
            places[file].push_back(nAt);
    }
    if (!plan.bMove) {
        // javac names a constructor <init>: its declarations are found in the text.
        for (qsizetype nAt : ConstructorNameOffsets(texts[plan.path], plan.oldName))
            places[plan.path].push_back(nAt);
    }

    std::map<QString, std::vector<SourceEdit>> edits;
    int nPlaces = 0;
    if (!plan.bMove) {
        for (auto& [file, offsets] : places) {
            std::sort(offsets.begin(), offsets.end());
            offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
            for (qsizetype nAt : offsets)
                edits[file].push_back({nAt, plan.oldName.size(), plan.newName});
            nPlaces += static_cast<int>(offsets.size());
        }
    } else {
        const QString oldQualifier = plan.oldPackage.isEmpty() ? QString() : plan.oldPackage + u'.';
        const QString oldQualified = oldQualifier + plan.oldName;
        const QString newQualified = plan.newPackage + u'.' + plan.oldName;
        for (auto& [file, offsets] : places) {
            const QString& text = texts[file];
            bool bNeedsImport = false;
            for (qsizetype nAt : offsets) {
                const qsizetype nQualifier = nAt - oldQualifier.size();
                if (!oldQualifier.isEmpty() && nQualifier >= 0 &&
                    QStringView(text).mid(nQualifier, oldQualifier.size()) == oldQualifier) {
                    edits[file].push_back(
                        {nQualifier, oldQualifier.size(), plan.newPackage + u'.'});
                    ++nPlaces;
                } else {
                    bNeedsImport = true;
                }
            }
            const std::optional<PackageDeclaration> declaration = FindPackageDeclaration(text);
            const QString package = declaration ? declaration->name : QString();
            if (bNeedsImport && file != plan.path && package != plan.newPackage &&
                !ImportsType(text, newQualified) && !ImportsType(text, oldQualified)) {
                edits[file].push_back(ImportEdit(text, newQualified));
                ++nPlaces;
            }
        }
        // The moved source: its package, and the types of its old package it names.
        const QString& text = texts[plan.path];
        if (std::optional<SourceEdit> edit = PackageEdit(text, plan.newPackage)) {
            edits[plan.path].push_back(*edit);
            ++nPlaces;
        }
        const QString folder = SplitPath(plan.path).DriveDir();
        for (POSITION pos = m_project.m_fileList.GetHeadPosition();
             pos && !plan.oldPackage.isEmpty();) {
            const QString& entry = m_project.m_fileList.GetNext(pos);
            const QString name = BaseName(entry);
            if (entry == plan.path || !ExtEquals(SplitPath(entry).ext, ".java") ||
                SplitPath(entry).DriveDir() != folder || !IsJavaIdentifier(name) ||
                JavaWordOffsets(text, name).empty() || ImportsType(text, oldQualifier + name))
                continue;
            edits[plan.path].push_back(ImportEdit(text, oldQualifier + name));
            ++nPlaces;
        }
    }

    // The editors, looked for before the moved one follows its file.
    std::map<QString, CDravoltView*> editors;
    for (const auto& [file, fileEdits] : edits)
        editors[file] = CEditorPlaces::FindEditor(file);
    editors[plan.path] = CEditorPlaces::FindEditor(plan.path);

    QString error;
    if (!QDir().mkpath(SplitPath(plan.newPath).DriveDir()) ||
        !RenameNoReplace(plan.path, plan.newPath, error)) {
        Finish(false,
               AfxLoadString(IDS_RENAME_FAILED)
                   .arg(DisplayFileName(plan.path), DisplayFileName(plan.newPath),
                        error.isEmpty() ? QStringLiteral("Its folder cannot be made.") : error),
               true);
        return;
    }
    if (CDravoltView* pView = editors[plan.path]) {
        if (auto* pDoc = dynamic_cast<CDravoltDoc*>(pView->GetDocument()))
            pDoc->FileMovedTo(plan.newPath);
    }
    CAnalysisService& service = m_analysis.Service();
    service.Forget(plan.path);
    RemoveClassFiles(SplitPath(plan.path).DriveDir(), plan.oldName);
    emit SourceMoved(plan.path, plan.newPath);

    int nFiles = 0;
    for (const auto& [file, fileEdits] : edits) {
        if (fileEdits.empty())
            continue;
        const QString target = file == plan.path ? plan.newPath : file;
        ++nFiles;
        if (CDravoltView* pView = editors[file]) {
            CDocument* pDoc = pView->GetDocument();
            const bool bHadChanges = pDoc && pDoc->IsModified();
            EditEditor(pView, texts[file], fileEdits);
            // An editor with changes of its own keeps them unsaved, with these.
            if (pDoc && !bHadChanges && !pDoc->DoFileSave())
                leftAlone << DisplayFileName(SplitPath(target).NameWithExt());
            continue;
        }
        if (!WriteUtf8(target, ApplySourceEdits(texts[file], fileEdits), error))
            leftAlone << DisplayFileName(SplitPath(target).NameWithExt()) + u' ' + error;
        service.Forget(target);
    }
    // The editors' texts again, or none where the live analysis does not keep them.
    for (CDravoltView* pView : OpenEditors()) {
        const QString source = CLiveAnalysis::SourcePath(pView);
        if (source.isEmpty())
            continue;
        if (m_analysis.IsEnabled())
            service.SendText(source, CLiveAnalysis::EditorText(pView));
        else
            service.Forget(source);
    }

    // The project's entry, its main class, and the tree's selection on it.
    const POSITION pos = m_project.m_fileList.Find(plan.path);
    const bool bWasModified = m_project.IsModified();
    m_project.m_fileList.GetAt(pos) = plan.newPath;
    if (m_project.m_strMainClass.compare(plan.oldName + QStringLiteral(".java"),
                                         Qt::CaseInsensitive) == 0)
        m_project.m_strMainClass = plan.newName + QStringLiteral(".java");
    m_project.SetModifiedFlag(TRUE);
    m_project.UpdateAllViews(nullptr, CProject::kHintWholeProject);
    if (auto* pTree = dynamic_cast<CProjectView*>(m_project.GetFirstView())) {
        for (CProjectTreeItem* pItem : pTree->FileItems()) {
            POSITION itemPos;
            if (pItem->GetPosition(itemPos) && itemPos == pos)
                pTree->setCurrentItem(pItem);
        }
    }
    // A project that was saved stays saved: its list names the file where it is now.
    if (!bWasModified && !m_project.m_strPath.isEmpty())
        m_project.DoFileSave();

    QString message = plan.bMove ? AfxLoadString(IDS_MOVED).arg(plan.oldName, plan.newPackage)
                                 : AfxLoadString(IDS_RENAMED).arg(plan.oldName, plan.newName);
    message = message.arg(nPlaces).arg(nFiles);
    if (!leftAlone.isEmpty())
        message += AfxLoadString(IDS_RENAME_LEFT_ALONE).arg(leftAlone.join(QStringLiteral(", ")));
    Finish(true, message, !leftAlone.isEmpty());
}
