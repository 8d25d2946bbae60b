#pragma once

// The places the user went to and came from with the code model's jumps (a definition,
// a usage, a symbol of the outline), walked back and forth with Alt+Left and Alt+Right
// as a browser walks its pages. A place is a file, a line and a column; the editors it
// lies in may have closed since. Pure: the commands move the caret, this keeps the list.

#include <QList>
#include <QString>

#include <optional>

struct NavigationPlace {
    QString path;
    long nLine = 0;  // 0-based
    int nColumn = 0; // 0-based, in UTF-16 units
    bool operator==(const NavigationPlace&) const = default;
};

class CNavigationHistory
{
public:
    // The most places kept; the oldest go first.
    static constexpr int kMaxPlaces = 100;

    // A jump from here to there: the places after the current one are dropped, as a new
    // page drops a browser's forward pages.
    void Jumped(const NavigationPlace& from, const NavigationPlace& to);
    // Where Back goes from here (the caret's place now, kept for Forward), or nothing at
    // the start of the list.
    std::optional<NavigationPlace> Back(const NavigationPlace& here);
    std::optional<NavigationPlace> Forward(const NavigationPlace& here);
    bool CanGoBack() const { return m_nCurrent > 0; }
    bool CanGoForward() const { return m_nCurrent + 1 < m_places.size(); }

    const QList<NavigationPlace>& Places() const { return m_places; }
    qsizetype Current() const { return m_nCurrent; }

private:
    QList<NavigationPlace> m_places;
    qsizetype m_nCurrent = -1;
};
