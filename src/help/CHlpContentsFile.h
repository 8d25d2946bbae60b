#pragma once

// The contents file (.cnt) beside a help file: lines "level text" for a heading and
// "level text=context" for a topic, and ':' commands (":Title", ":Base", ...) of which only
// the title is used. Included files are not followed.

#include <QByteArrayView>
#include <QString>
#include <vector>

class CHlpContentsFile
{
public:
    struct Entry {
        QString title;
        QString context; // empty for a heading
        std::vector<Entry> children;
    };

    void Parse(QByteArrayView bytes);

    QString Title() const { return m_title; }
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    QString m_title;
    std::vector<Entry> m_entries;
};
