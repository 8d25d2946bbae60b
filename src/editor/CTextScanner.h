#pragma once

// Looks at a source file's bytes as they are read, piece by piece, and tells how the
// editor takes them: whether the file is a Unix file to be shown with CR LF line ends,
// how many LFs it holds, and whether it is valid UTF-8 (else it is shown as Latin-1).

#include <QtGlobal>

class CTextScanner
{
public:
    void Feed(const char* pData, qsizetype nLen);
    // Ends the text: a UTF-8 sequence left open makes it invalid.
    void Finish();

    // A Unix file: its text before the first NUL holds an LF, and no CR is anywhere in
    // the file. (A CR after a NUL keeps the file as it is: saving a converted file
    // removes every CR, and that one would be lost.)
    bool NeedsCRLF() const { return m_bLFBeforeNul && !m_bAnyCR; }
    bool IsUtf8() const { return m_bUtf8; }
    qsizetype LFCount() const { return m_nLF; }
    qsizetype Length() const { return m_nLen; }

private:
    void ScanUtf8(const unsigned char* p, qsizetype n);

    qsizetype m_nLen = 0;
    qsizetype m_nLF = 0;
    bool m_bNulSeen = false;
    bool m_bLFBeforeNul = false;
    bool m_bAnyCR = false;
    bool m_bUtf8 = true;
    // An open UTF-8 sequence: continuation bytes still due, and the range allowed for
    // the next one (narrower after E0, ED, F0 and F4).
    int m_nPending = 0;
    unsigned char m_nNextLow = 0x80;
    unsigned char m_nNextHigh = 0xBF;
};
