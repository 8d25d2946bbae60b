#pragma once

// The text of the profile, an INI file of sections and keys, kept line by line as it was
// read: a change rewrites the one line of its key (or adds one), and every other byte of
// the file (comments, keys of other programs or later versions, their order, spacing and
// line ends) stays as it was.
//
// Values are written as QSettings writes strings, so files of either read the same. A
// value's bytes are taken as a file name's (FileSystemName.h): text that is not UTF-8
// reads back as the same bytes, and a name holding such bytes is written with each of
// them escaped as its stand-in character ("\xdce9" for the byte E9), which reads back as
// that byte, so the file itself stays UTF-8.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class CProfileFile
{
public:
    // Far more than any profile: a file larger than this is not taken for one.
    static constexpr qint64 kMaxSize = qint64(8) << 20;

    // Takes the text of a file; false, with the reason as a sentence, when it does not
    // read as settings (bytes that are no text, a line that is neither a section, a
    // key, a comment nor empty, more than kMaxSize). Then nothing is kept.
    bool Parse(const QByteArray& text, QString* pReason = nullptr);

    std::optional<QString> Value(const QString& section, const QString& key) const;
    // The keys of the section, each once.
    int EntryCount(const QString& section) const;

    // Gives the key its value; false when it had it already, so that nothing changes.
    bool SetValue(const QString& section, const QString& key, const QString& value);

    QByteArray Text() const;

    // The forms QSettings gives keys and string values in its files, and reads back.
    static QByteArray EscapeKey(const QString& key);
    static QString UnescapeKey(QByteArrayView text);
    static QByteArray EscapeValue(const QString& value);
    static QString UnescapeValue(QByteArrayView text);

private:
    struct Entry {
        QString section;
        QString key;
        qsizetype nLine; // in m_lines
    };

    // The entry of the key, its last one when the file has it twice.
    const Entry* Find(const QString& section, const QString& key) const;
    QByteArray LineEnd() const;

    std::vector<QByteArray> m_lines; // each with its own line end
    std::vector<Entry> m_entries;
    // Where each section's last line is (the section's last block when it is split).
    struct Section {
        QString name;
        qsizetype nLastLine;
    };
    std::vector<Section> m_sections;
};
