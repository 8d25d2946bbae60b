#pragma once

// |FONT: the face names and the font descriptors the topics' font commands name. Help
// compilers 3.1 and 4.0 write descriptors of 11 bytes (attributes, half points, family,
// face number, colours); media viewer files write longer ones with a weight and a height
// in twips.

#include "HlpTopicContent.h"

#include <QByteArrayView>
#include <vector>

class CHlpFontTable
{
public:
    // Returns false when the header does not fit; descriptors past the end are dropped.
    bool Load(QByteArrayView fontFile);

    const std::vector<HlpFont>& Fonts() const { return m_fonts; }
    bool Damaged() const { return m_damaged; }

    // The character set a face draws with: the symbol fonts put pictures where letters are.
    static HlpFont::Charset CharsetOf(const QString& face);

private:
    std::vector<HlpFont> m_fonts;
    bool m_damaged = false;
};
