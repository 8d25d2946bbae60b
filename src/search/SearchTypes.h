#pragma once

// What a search across files asks for and what it finds: the query, each hit with its
// line as the results show it, and the hits of one file. Plain values: the workers make
// them and hand them to the window's thread.

#include "editor/CTextFinder.h"
#include "framework/CFileStamp.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

struct CSearchQuery {
    QString strFind;
    CTextFinder::Options options;
    // With bReplace, each hit also carries what replaces it (\1 to \9 the groups of an
    // expression, \n the file's own line end).
    bool bReplace = false;
    QString strReplace;

    // Where to look: the files given, or with strFolder a folder's files whose names
    // match a pattern of strPatterns ("*.java;*.html"), in its subfolders too with
    // bSubfolders. Hidden files and folders of a folder (".git") are passed over.
    QStringList files;
    QString strFolder;
    QString strPatterns = QStringLiteral("*.java;*.html");
    bool bSubfolders = true;

    // The most hits kept for the whole search; those past it are only counted.
    qsizetype nMaxHits = 10000;

    // The patterns as expressions over a file's name, case not counted.
    std::vector<QRegularExpression> PatternExpressions() const;
};

struct CSearchHit {
    int nLine = 0;         // 1-based
    qsizetype nColumn = 0; // the match's start in its line, in bytes
    qsizetype nOffset = 0; // the match's start in the text, in bytes
    qsizetype nLength = 0; // in bytes
    // The line as shown (a long one cut around the match), and where the match is in it
    // in characters of the string.
    QString strLine;
    int nMatchStart = 0;
    int nMatchLength = 0;
    // Replace: the bytes that matched and those that replace them.
    QByteArray matched;
    QByteArray replacement;
};

struct CFileHits {
    QString strPath;
    // The file's place in the order the files were taken up: the results keep it.
    qsizetype nOrder = 0;
    // The text searched was an open editor's rather than the file on disk.
    bool bFromEditor = false;
    bool bUtf8 = true;
    // Every hit in the file, also those past the search's bound that were not kept.
    qsizetype nTotal = 0;
    std::vector<CSearchHit> hits;
    // What was searched, so that a replace can tell whether it is still there: the
    // file's stamp before it was read, and the text's length and hash.
    CFileStamp stamp;
    qsizetype nTextLength = 0;
    size_t nTextHash = 0;
};

// The count of what a search has done so far.
struct CSearchStats {
    qsizetype nFilesSearched = 0;
    qsizetype nFilesWithHits = 0;
    qsizetype nHits = 0;     // all hits found
    qsizetype nHitsKept = 0; // of them, those kept (at most the bound)
    qsizetype nBinarySkipped = 0;
    qsizetype nUnreadable = 0;
    bool bStopped = false;
    // An expression that cannot be used, or one that needed too many steps.
    QString strError;

    qsizetype HitsNotKept() const { return nHits - nHitsKept; }
};
