#pragma once

// The project's breakpoints: a file and a line each, with an optional condition (a Java
// boolean expression) or hit count. In an open editor a breakpoint is a marker of its
// document, so it moves with the text as lines are inserted or removed above it; its
// line is read back from the marker whenever the text's lines change. They are kept
// between runs in a text file beside the project's .vesk, paths relative to it.

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <vector>

class QsciScintilla;

class CBreakpoints : public QObject
{
    Q_OBJECT
public:
    struct Entry {
        int nId = 0;
        QString path;  // the source's full path
        int nLine = 0; // 0-based
        QString condition;
        int nHits = 0;
        QString state; // what the debugger said of it: "verified", "pending", "invalid", ""
    };

    // The editor's markers: a breakpoint, and the line where the program is stopped.
    static constexpr int kBreakpointMarker = 24;
    static constexpr int kCurrentLineMarker = 25;
    static constexpr int kCurrentLineBackground = 26;
    // Defines the markers in an editor and lets a click in its margins toggle a breakpoint.
    static void DefineMarkers(QsciScintilla* pEditor);

    explicit CBreakpoints(QObject* parent = nullptr);

    // Sets a breakpoint on the line, or removes the one that is there. The id of the one
    // set, 0 when one was removed.
    int Toggle(QsciScintilla* pEditor, const QString& path, int nLine);
    int Add(const QString& path, int nLine, const QString& condition = {}, int nHits = 0);
    void Remove(int nId);
    void Clear();
    void SetCondition(int nId, const QString& condition, int nHits);
    void SetState(int nId, const QString& state);
    // The breakpoint on a line of a file, or null.
    const Entry* At(const QString& path, int nLine) const;
    const Entry* Find(int nId) const;
    // The breakpoints, their lines read from the markers of open editors.
    const std::vector<Entry>& Entries();
    // Reads the lines back from the markers; Changed when one has moved. The editors
    // tell of no change of lines (their modification notices are few), so this is
    // called as the commands' states are brought up to date, and before an editor goes.
    void SyncLines();

    // The breakpoints of the file that pEditor shows go into its margin, and follow it.
    void AttachEditor(QsciScintilla* pEditor, const QString& path);
    // The source at from was renamed or moved to to: its breakpoints, and its editors'
    // markers, follow it.
    void FileMoved(const QString& from, const QString& to);

    // The file beside a project that keeps its breakpoints.
    static QString FileFor(const QString& projectPath);
    // Reads the breakpoints kept for the project (the ones before go); false when the
    // file is there and cannot be read. Lines that make no sense are passed over.
    bool Load(const QString& projectPath);
    bool Save(const QString& projectPath) const;

signals:
    void Changed();

private:
    void Place(Entry& entry);
    bool ReadLines();
    Entry* FindEntry(int nId);

    std::vector<Entry> m_entries;
    struct Marker {
        QPointer<QsciScintilla> pEditor;
        int nHandle = -1;
    };
    std::map<int, Marker> m_markers;
    // The editors attached, by the path they show.
    std::multimap<QString, QPointer<QsciScintilla>> m_editors;
    int m_nNextId = 1;
};
