/*
 * Wraps std::list iterators in POSITION values, with Make turning the end iterator into a null
 * position. Walks therefore end on null, and additions leave the generation unchanged while
 * removals raise it.
 */
#include "CStringList.h"

#include <cassert>

bool POSITION::operator==(const POSITION& other) const
{
    if (m_bValid != other.m_bValid)
        return false;
    // Two null positions are equal whatever their iterators hold; valid ones must come from the
    // same list.
    return !m_bValid || m_it == other.m_it;
}

POSITION CStringList::Make(std::list<QString>::iterator it)
{
    POSITION pos;
    if (it != m_list.end()) {
        pos.m_it = it;
        pos.m_bValid = true;
    }
    return pos;
}

POSITION CStringList::GetHeadPosition()
{
    return Make(m_list.begin());
}

POSITION CStringList::GetTailPosition()
{
    // An empty list has no element before end(), so std::prev must not run.
    return m_list.empty() ? POSITION() : Make(std::prev(m_list.end()));
}

QString& CStringList::GetNext(POSITION& pos)
{
    assert(pos.m_bValid);
    QString& text = *pos.m_it;
    // pos moves on before the return, so the caller may remove the returned entry and continue
    // walking.
    pos = Make(std::next(pos.m_it));
    return text;
}

QString& CStringList::GetAt(POSITION pos)
{
    assert(pos.m_bValid);
    return *pos.m_it;
}

POSITION CStringList::AddHead(const QString& text)
{
    return Make(m_list.insert(m_list.begin(), text));
}

POSITION CStringList::AddTail(const QString& text)
{
    return Make(m_list.insert(m_list.end(), text));
}

void CStringList::RemoveAt(POSITION pos)
{
    assert(pos.m_bValid);
    m_list.erase(pos.m_it);
    ++m_nGeneration;
}

void CStringList::RemoveAll()
{
    m_list.clear();
    ++m_nGeneration;
}

POSITION CStringList::Find(const QString& text)
{
    for (auto it = m_list.begin(); it != m_list.end(); ++it) {
        if (*it == text)
            return Make(it);
    }
    return POSITION();
}
