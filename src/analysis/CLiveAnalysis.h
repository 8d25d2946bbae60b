#pragma once

// javac's diagnostics while typing: a short pause after an edit of a Java source sends
// its text to the analysis service, and the diagnostics that come back (unless another
// edit came first) are shown in the editor: a squiggle under the span javac reports, a
// mark in the margin, the message as the tooltip and in the status bar while the caret
// is on it. The switch in the Options menu turns it off (the service then ends).

#include "CAnalysisService.h"
#include "LiveDiagnostic.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class CDravoltView;
class QTimer;

class CLiveAnalysis : public QObject
{
    Q_OBJECT
public:
    explicit CLiveAnalysis(QObject* pParent = nullptr);
    ~CLiveAnalysis() override;

    // The pause after the last key before the text is analysed: with the analysis of a
    // source of thousands of lines the diagnostics show within 300 ms of the key.
    static constexpr int kPauseMs = 250;
    // The largest text analysed as it is typed (a larger one is analysed by F7 alone).
    static constexpr qint64 kMaxLiveBytes = qint64(4) * 1024 * 1024;
    // Scintilla's indicators and markers of the live diagnostics.
    static constexpr int kErrorIndicator = 10;
    static constexpr int kWarningIndicator = 11;
    static constexpr int kNoteIndicator = 12;
    static constexpr int kErrorMarker = 22;
    static constexpr int kWarningMarker = 23;

    void SetEnabled(bool bEnabled);
    bool IsEnabled() const { return m_bEnabled; }

    void Attach(CDravoltView* pView);
    void Detach(CDravoltView* pView);

    CAnalysisService& Service() { return m_service; }
    // The diagnostics shown in pView.
    QList<LiveDiagnostic> Diagnostics(const CDravoltView* pView) const;
    // The diagnostic under byte position nPos of pView, or null.
    const LiveDiagnostic* DiagnosticAt(const CDravoltView* pView, long nPos) const;

    // The file of pView when it is a Java source with a name, else empty.
    static QString SourcePath(const CDravoltView* pView);
    // The folder and the options of the compile of path, as F7 compiles it with the
    // project's libraries: the fields that the service's requests begin with after the
    // path.
    static QStringList CompileFields(const QString& path, const QStringList& libraries = {});
    // What gives the open project's libraries (jars and class folders, absolute).
    void SetLibrariesSource(std::function<QStringList()> libraries);
    QStringList Libraries() const { return m_libraries ? m_libraries() : QStringList(); }
    // Starts the service in the background once the events of this moment are handled,
    // when analysis is on and a project is open (bProject) or an editor shows a Java
    // source.
    void PrepareSoon(bool bProject);
    // The text of pView as it shows it.
    static QString EditorText(const CDravoltView* pView);
    // The byte position of a 1-based line and a column in characters.
    static long BytePosition(const CDravoltView* pView, int nLine, int nColumn);
    // The 0-based offset in characters of byte position nPos (the service's offsets).
    static int CharOffset(const CDravoltView* pView, long nPos);
    // Sends the text of pView to the service (before a request about it).
    void SendText(CDravoltView* pView);

signals:
    void DiagnosticsShown(CDravoltView* pView);

private:
    struct EditorState;
    void OnTextChanged(CDravoltView* pView);
    void Analyse(CDravoltView* pView);
    void Show(CDravoltView* pView, QList<LiveDiagnostic> diagnostics);
    void OnCaretMoved(CDravoltView* pView);
    void OnDwell(CDravoltView* pView, int nPosition, int x, int y);
    void Clear(CDravoltView* pView);
    EditorState* StateOf(const CDravoltView* pView) const;

    CAnalysisService m_service;
    bool m_bEnabled = true;
    bool m_bStatusShown = false;
    bool m_bPrepareQueued = false;
    bool m_bPrepareForProject = false;
    std::function<QStringList()> m_libraries;
    std::map<const CDravoltView*, std::unique_ptr<EditorState>> m_editors;
};
