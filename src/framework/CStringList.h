#pragma once

// A list of strings with stable positions. A position stays valid while other entries
// come and go. The list carries a generation number that changes whenever entries may
// have gone away (emptied, replaced, an entry removed), so a position held across calls
// can be checked before it is used.

#include <QString>
#include <cstdint>
#include <list>

class CStringList;

class POSITION
{
public:
    POSITION() = default;
    POSITION(std::nullptr_t) {}
    explicit operator bool() const { return m_bValid; }
    bool operator==(const POSITION& other) const;
    bool operator==(std::nullptr_t) const { return !m_bValid; }

private:
    friend class CStringList;
    std::list<QString>::iterator m_it;
    bool m_bValid = false;
};

class CStringList
{
public:
    CStringList() = default;
    CStringList(const CStringList&) = delete;
    CStringList& operator=(const CStringList&) = delete;

    int GetCount() const { return static_cast<int>(m_list.size()); }
    bool IsEmpty() const { return m_list.empty(); }

    POSITION GetHeadPosition();
    POSITION GetTailPosition();
    // Returns the entry at pos and moves pos to the next one (null after the last).
    QString& GetNext(POSITION& pos);
    QString& GetAt(POSITION pos);

    POSITION AddHead(const QString& text);
    POSITION AddTail(const QString& text);
    void RemoveAt(POSITION pos);
    void RemoveAll();

    // The first entry equal to text (exact, case significant), or null.
    POSITION Find(const QString& text);

    std::uint64_t GetGeneration() const { return m_nGeneration; }

private:
    POSITION Make(std::list<QString>::iterator it);

    std::list<QString> m_list;
    std::uint64_t m_nGeneration = 1;
};
