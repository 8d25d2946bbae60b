// Loading and saving a source file's bytes, with the conversion of Unix line ends, and
// Save As with its "Unix Format" box.

#include "CDravoltView.h"
#include "CEditorPlaces.h"
#include "CMyFileDialog.h"
#include "CTextScanner.h"
#include "EditorText.h"
#include "IEditorRegistry.h"
#include "resources/Resource.h"

#include "framework/CArchive.h"
#include "framework/CCmdUI.h"
#include "framework/CDocument.h"
#include "framework/CMDIFrameWnd.h"
#include "framework/CPrompts.h"
#include "framework/CWinApp.h"
#include "framework/FileCheck.h"
#include "framework/FileSystemName.h"
#include "framework/SplitPath.h"
#include "framework/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
// Files are read and written in pieces of this size: the whole text is never copied.
constexpr qint64 kChunkSize = qint64(256) << 10;

// The room the buffer gets beyond the loaded text, so that the first edits do not
// reallocate (and copy) the whole text and its styles. The styles' room is memory taken
// at once (the text's is given back until it is written, below): a 1024th of the text
// is 100 KB at 100 MB, more than any typing before Scintilla's own growth takes over.
qint64 BufferHeadroom(qint64 nTextLen)
{
    return nTextLen / 1024 + (qint64(64) << 10);
}

const char kSaveAsFilter[] = "Java Files (*.java)|*.java|All Files (*.*)|*.*||";

class CWaitCursor
{
public:
    CWaitCursor() { CCmdTarget::BeginWaitCursor(); }
    ~CWaitCursor() { CCmdTarget::EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

using ChunkSink = std::function<void(const char*, qint64)>;

// The control fills the room it makes for a text with zeros, the text's and the styles'
// alike, so all of it is taken from the system at once. The line index grows by copies
// of itself as the lines come in, a sixth to a third larger each time, so its last copy
// comes after three quarters of the lines at the earliest: the last quarter of the
// text's room is given back until the text is written into it, and that copy falls in
// memory not yet taken again. (All of the room would cost the time of taking it back
// page by page.) nRoom is the room just made for an empty text.
void GiveBackLastQuarter(const QsciScintillaBase* pEditor, qint64 nRoom)
{
    if (pEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) != 0 ||
        pEditor->SendScintilla(QsciScintillaBase::SCI_GETSTATUS) != 0)
        return;
    // With no text the buffer is all room, from its start.
    const auto nStart = reinterpret_cast<std::uintptr_t>(
        pEditor->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    const auto nPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto nSize = static_cast<std::uintptr_t>(nRoom);
    const std::uintptr_t nFirst = (nStart + nSize / 4 * 3 + nPage - 1) / nPage * nPage;
    const std::uintptr_t nEnd = (nStart + nSize) / nPage * nPage;
    // Pages given back read as zeros again, as they were: only whole pages inside it.
    if (nStart != 0 && nEnd > nFirst)
        madvise(reinterpret_cast<void*>(nFirst), nEnd - nFirst, MADV_DONTNEED);
}
} // namespace

// While a file goes into the buffer: no undo history, no reports of each piece.
class CLoadGuard
{
public:
    explicit CLoadGuard(CDravoltView* pView) : m_pView(pView)
    {
        m_pView->UpdateModificationEvents(true);
        m_pView->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    }
    ~CLoadGuard()
    {
        m_pView->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        m_pView->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
        m_pView->UpdateModificationEvents(false);
    }
    CLoadGuard(const CLoadGuard&) = delete;
    CLoadGuard& operator=(const CLoadGuard&) = delete;

private:
    CDravoltView* m_pView;
};

namespace
{

// Reads the nLen bytes from nStart of the file, piece by piece.
void ReadChunks(QIODevice* pFile, qint64 nStart, qint64 nLen, std::vector<char>& buffer,
                const ChunkSink& sink)
{
    if (!pFile->seek(nStart))
        throw CArchiveException(CArchiveException::generic);
    qint64 nLeft = nLen;
    while (nLeft > 0) {
        const qint64 nRead = pFile->read(buffer.data(), std::min<qint64>(nLeft, kChunkSize));
        if (nRead <= 0)
            throw CArchiveException(CArchiveException::endOfFile);
        sink(buffer.data(), nRead);
        nLeft -= nRead;
    }
}
} // namespace

void CDravoltView::Serialize(CArchive& ar)
{
    if (ar.IsLoading()) {
        QIODevice* pFile = ar.GetFile();
        const qint64 nLen = ar.BytesLeft();
        if (nLen > nMaxSize) {
            AfxMessageBox(AfxLoadString(AFX_IDP_FILE_TOO_LARGE)
                              .arg(DisplayFileName(QDir::toNativeSeparators(ar.GetFileName()))),
                          MB_OK | MB_ICONEXCLAMATION);
            throw CUserException();
        }

        // Two passes over the file: the first decides how the text is shown, the
        // second puts it into the buffer, converted on the way if it is a Unix file.
        // So the file's bytes are never held twice.
        std::vector<char> buffer(static_cast<size_t>(std::min(nLen, kChunkSize)) + 1);
        QByteArray whole;
        const bool bSeekable = !pFile->isSequential();
        const qint64 nStart = bSeekable ? pFile->pos() : 0;
        const auto forEachChunk = [&](const ChunkSink& sink) {
            if (bSeekable)
                ReadChunks(pFile, nStart, nLen, buffer, sink);
            else
                sink(whole.constData(), whole.size());
        };
        if (!bSeekable)
            whole = ar.Read(nLen);

        CTextScanner scanner;
        forEachChunk([&](const char* p, qint64 n) { scanner.Feed(p, n); });
        scanner.Finish();
        const bool bConvert = scanner.NeedsCRLF();

        std::optional<CWaitCursor> waitCursor;
        if (bConvert) {
            waitCursor.emplace();
            if (IEditorRegistry* pWindow = CEditorPlaces::Registry())
                pWindow->SetStatusText(
                    QStringLiteral("Wait, Converting to DOS format text file..."));
        }

        // The load is no edit: nothing of it goes into the undo history.
        CLoadGuard loading(this);
        SendScintilla(SCI_CLEARALL);
        setUtf8(scanner.IsUtf8());
        const qint64 nTextLen = nLen + (bConvert ? scanner.LFCount() : 0);
        const qint64 nRoom = nTextLen + BufferHeadroom(nTextLen);
        SendScintilla(SCI_SETSTATUS, 0UL);
        SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(nRoom));
        GiveBackLastQuarter(this, nRoom);
        std::vector<char> converted(bConvert ? 2 * buffer.size() : 0);
        qint64 nRead = 0;
        bool bChanged = false;
        forEachChunk([&](const char* p, qint64 n) {
            nRead += n;
            if (!bConvert) {
                SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(n), p);
                return;
            }
            // A CR that was not there in the first pass would be lost on saving.
            bChanged = bChanged || std::memchr(p, '\r', static_cast<size_t>(n)) != nullptr;
            const qsizetype nOut = CopyWithCRLF(converted.data(), p, n);
            SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(nOut), converted.data());
        });
        SendScintilla(SCI_GOTOPOS, 0UL);
        const long nStatus = SendScintilla(SCI_GETSTATUS);
        SendScintilla(SCI_SETSTATUS, 0UL);

        if (bConvert) {
            if (IEditorRegistry* pWindow = CEditorPlaces::Registry())
                pWindow->SetStatusText(AfxLoadString(AFX_IDS_IDLEMESSAGE));
            waitCursor.reset();
            m_bUnixFormat = TRUE;
        }
        m_nLineEnds = bConvert ? LineEnds::CRLF : DetectLineEnds(LockBuffer(), GetBufferLength());
        if (nStatus == SC_STATUS_BADALLOC)
            throw std::bad_alloc();
        if (bChanged || nRead != nLen)
            throw CArchiveException(CArchiveException::generic);
        return;
    }

    // The text is written as the buffer holds it, on both sides of its gap: moving
    // the gap to the end would copy the text after the last edit.
    if (!m_bUnixFormat) {
        ForEachTextPiece(
            [&](const char* p, qsizetype n) { ar.Write(QByteArray::fromRawData(p, n)); });
        return;
    }
    // The file gets the text with every CR taken out; the editor keeps its text.
    const qsizetype nLen = GetBufferLength();
    std::vector<char> stripped;
    try {
        stripped.resize(static_cast<size_t>(std::min<qint64>(nLen, kChunkSize)));
    } catch (const std::bad_alloc&) {
        if (IEditorRegistry* pWindow = CEditorPlaces::Registry())
            pWindow->AppendOutput(QStringLiteral(
                "Error allocating memory during conversion. Proceeding without conversion"));
        ForEachTextPiece(
            [&](const char* p, qsizetype n) { ar.Write(QByteArray::fromRawData(p, n)); });
        return;
    }
    CWaitCursor waitCursor;
    ForEachTextPiece([&](const char* pText, qsizetype nPieceLen) {
        for (qsizetype nDone = 0; nDone < nPieceLen;) {
            const qsizetype nPiece = std::min<qsizetype>(nPieceLen - nDone, kChunkSize);
            const qsizetype nOut = CopyWithoutCR(stripped.data(), pText + nDone, nPiece);
            ar.Write(QByteArray::fromRawData(stripped.data(), nOut));
            nDone += nPiece;
        }
    });
}

void CDravoltView::RestoreText(const QByteArray& bytes, bool bUtf8)
{
    CLoadGuard loading(this);
    SendScintilla(SCI_CLEARALL);
    setUtf8(bUtf8);
    SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
}

void CDravoltView::SetUnixFormatOfAllViews(BOOL bUnixFormat)
{
    // The document saves through its first editor: every window on it has one format.
    m_bUnixFormat = bUnixFormat;
    if (CDocument* pDoc = GetDocument()) {
        for (CView* pView : pDoc->GetViews()) {
            if (auto* pEditor = dynamic_cast<CDravoltView*>(pView))
                pEditor->m_bUnixFormat = bUnixFormat;
        }
    }
}

void CDravoltView::OnFileSaveAs()
{
    CDocument* pDoc = GetDocument();
    if (!pDoc)
        return;
    CMyFileDialog dialog(FALSE, QStringLiteral("java"), QString(),
                         OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, QString::fromLatin1(kSaveAsFilter),
                         CEditorPlaces::Registry() ? CEditorPlaces::Registry()->Frame() : nullptr);
    dialog.SetTitle(QStringLiteral("Save as"));
    const QString path = pDoc->GetPathName();
    if (!path.isEmpty()) {
        const SplitPathResult parts = SplitPath(path);
        dialog.SetInitialDir(parts.DriveDir());
        dialog.SetFileName(parts.NameWithExt());
    } else {
        // A new document: where sources were last saved or opened, else the current
        // folder.
        const QString folder =
            AfxGetApp() ? AfxGetApp()->GetDialogFolder(FolderKind::Sources) : QString();
        dialog.SetInitialDir(folder.isEmpty() ? QDir::currentPath() : folder);
    }
    dialog.m_bUnixFormat = m_bUnixFormat;
    if (dialog.DoModal() != IDOK)
        return;
    SetUnixFormatOfAllViews(dialog.m_bUnixFormat);

    const QString newPath = dialog.GetPathName();
    // The file is made first, so that a name that cannot be had is told at once.
    FileStatus made;
    if (!StatFile(newPath).Exists()) {
        const int fd = ::open(EncodeFileName(newPath).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            AfxMessageBox(IDS_FILE_CREATE_ERROR, MB_OK | MB_ICONINFORMATION);
            return;
        }
        ::close(fd);
        made = StatFile(newPath);
    }
    const QString oldPath = pDoc->GetPathName();
    const QString oldTitle = pDoc->GetTitle();
    pDoc->SetPathName(newPath, FALSE);
    if (pDoc->DoFileSave()) {
        if (CWinApp* pApp = AfxGetApp())
            pApp->AddToRecentFileList(pDoc->GetPathName());
        return;
    }
    // A failed Save As changes nothing: the document keeps its name, and the empty file
    // made for it goes again (when it is still that empty file).
    pDoc->SetPathName(oldPath, FALSE);
    pDoc->SetTitle(oldTitle);
    if (!made.IsRegular())
        return;
    const FileStatus now = StatFile(newPath);
    const bool bSame = now.IsRegular() && now.nSize == 0 && now.nInode == made.nInode &&
                       now.nDevice == made.nDevice;
    if (bSame && ::unlink(EncodeFileName(newPath).constData()) != 0)
        AfxMessageBox(AfxLoadString(IDS_SAVE_AS_EMPTY_LEFT).arg(newPath, FileErrorText(errno)),
                      MB_OK | MB_ICONEXCLAMATION);
}

void CDravoltView::OnUpdateLineEnds(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetText(LineEndsName(m_nLineEnds, m_bUnixFormat != FALSE));
}

void CDravoltView::OnUpdateEncoding(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetText(isUtf8() ? QStringLiteral("UTF-8") : QStringLiteral("Latin-1"));
}
