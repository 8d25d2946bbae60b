#include "CNavigationHistory.h"

void CNavigationHistory::Jumped(const NavigationPlace& from, const NavigationPlace& to)
{
    if (m_nCurrent >= 0)
        m_places.resize(m_nCurrent + 1);
    // Where the caret was stands for the current place: it has moved since it was
    // reached (a second jump from the same place is not two entries).
    if (m_nCurrent >= 0)
        m_places[m_nCurrent] = from;
    else
        m_places.append(from);
    if (m_places.last() != to)
        m_places.append(to);
    while (m_places.size() > kMaxPlaces)
        m_places.removeFirst();
    m_nCurrent = m_places.size() - 1;
}

std::optional<NavigationPlace> CNavigationHistory::Back(const NavigationPlace& here)
{
    if (!CanGoBack())
        return std::nullopt;
    m_places[m_nCurrent] = here;
    --m_nCurrent;
    return m_places[m_nCurrent];
}

std::optional<NavigationPlace> CNavigationHistory::Forward(const NavigationPlace& here)
{
    if (!CanGoForward())
        return std::nullopt;
    m_places[m_nCurrent] = here;
    ++m_nCurrent;
    return m_places[m_nCurrent];
}
