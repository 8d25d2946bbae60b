#include "CProfileFile.h"

#include "FileSystemName.h"

#include <QSet>

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView Trimmed(QByteArrayView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && IsBlank(text[from]))
        ++from;
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

// The line without its end.
QByteArrayView Body(const QByteArray& line)
{
    qsizetype n = line.size();
    if (n > 0 && line[n - 1] == '\n')
        --n;
    if (n > 0 && line[n - 1] == '\r')
        --n;
    return QByteArrayView(line).first(n);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsEscapedByte(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

} // namespace

// --- the forms of keys and values ------------------------------------------------------

QByteArray CProfileFile::EscapeKey(const QString& key)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            out += '\\';
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(c >> shift) & 15];
        }
    }
    return out;
}

QString CProfileFile::UnescapeKey(QByteArrayView text)
{
    QString out;
    QByteArray raw;
    const auto flush = [&] {
        out += QString::fromUtf8(raw);
        raw.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            raw += '/';
            continue;
        }
        if (c == '%' && i + 5 < text.size() && text[i + 1] == 'U') {
            int value = 0;
            bool bOk = true;
            for (int k = 2; k < 6 && bOk; ++k) {
                const int h = HexValue(text[i + k]);
                bOk = h >= 0;
                value = value * 16 + h;
            }
            if (bOk) {
                flush();
                out += QChar(char16_t(value));
                i += 5;
                continue;
            }
        }
        if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            flush();
            out += QChar(char16_t(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
            continue;
        }
        raw += c;
    }
    flush();
    return out;
}

QByteArray CProfileFile::EscapeValue(const QString& value)
{
    // QSettings marks its own typed values with a leading '@'; a string that begins
    // with one has it doubled.
    const QString text = value.startsWith(u'@') ? u'@' + value : value;
    QByteArray out;
    bool bQuote = false;
    bool bEscapeHexDigit = false; // the last escape was \x: a hex digit after it is escaped
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u';' || c == u',' || c == u'=')
            bQuote = true;
        if (bEscapeHexDigit && c < 0x80 && HexValue(char(c)) >= 0) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        bEscapeHexDigit = false;
        switch (c) {
        case u'\0':
            out += "\\0";
            bEscapeHexDigit = true;
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F || c == 0x7F || IsEscapedByte(text, i)) {
                out += "\\x" + QByteArray::number(c, 16);
                bEscapeHexDigit = true;
            } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                       text[i + 1].isLowSurrogate()) {
                out += text.sliced(i, 2).toUtf8();
                ++i;
            } else {
                out += QStringView(text).sliced(i, 1).toUtf8();
            }
        }
    }
    if (bQuote || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' ')))
        out = '"' + out + '"';
    return out;
}

QString CProfileFile::UnescapeValue(QByteArrayView text)
{
    QString out;
    QByteArray raw; // bytes as they stand, taken as a file name's
    const auto flush = [&] {
        out += DecodeFileName(raw);
        raw.clear();
    };
    const auto put = [&](char16_t c) {
        flush();
        out += QChar(c);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            continue; // a quoted part: its commas and spaces are its own
        if (c != '\\' || i + 1 >= text.size()) {
            raw += c;
            continue;
        }
        const char e = text[++i];
        switch (e) {
        case 'a':
            put(u'\a');
            break;
        case 'b':
            put(u'\b');
            break;
        case 'f':
            put(u'\f');
            break;
        case 'n':
            put(u'\n');
            break;
        case 'r':
            put(u'\r');
            break;
        case 't':
            put(u'\t');
            break;
        case 'v':
            put(u'\v');
            break;
        case 'x': {
            unsigned value = 0;
            while (i + 1 < text.size() && HexValue(text[i + 1]) >= 0)
                value = (value << 4) + unsigned(HexValue(text[++i]));
            put(char16_t(value));
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                unsigned value = unsigned(e - '0');
                while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7')
                    value = (value << 3) + unsigned(text[++i] - '0');
                put(char16_t(value));
            } else {
                raw += e; // \\ \" \' \? and anything else: the character itself
            }
        }
    }
    flush();
    if (out.startsWith(QLatin1String("@@")))
        return out.mid(1);
    if (out.startsWith(QLatin1String("@ByteArray(")) && out.endsWith(u')'))
        return out.mid(11, out.size() - 12);
    if (out == QLatin1String("@Invalid()"))
        return QString();
    return out;
}

// --- the file ---------------------------------------------------------------------------

bool CProfileFile::Parse(const QByteArray& text, QString* pReason)
{
    m_lines.clear();
    m_entries.clear();
    m_sections.clear();
    const auto refuse = [&](const QString& reason) {
        m_lines.clear();
        m_entries.clear();
        m_sections.clear();
        if (pReason)
            *pReason = reason;
        return false;
    };
    if (text.size() > kMaxSize)
        return refuse(QStringLiteral("It is larger than %1 MB, far larger than settings are.")
                          .arg(kMaxSize >> 20));
    if (text.contains('\0'))
        return refuse(QStringLiteral("It holds bytes that are not text."));
    QString section;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype end = text.indexOf('\n', from);
        end = end < 0 ? text.size() : end + 1;
        m_lines.push_back(text.sliced(from, end - from));
        from = end;
        const qsizetype nLine = qsizetype(m_lines.size()) - 1;
        const QByteArrayView line = Trimmed(Body(m_lines.back()));
        for (const char c : line) {
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                return refuse(QStringLiteral("Line %1 is not text.").arg(nLine + 1));
        }
        if (line.isEmpty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return refuse(
                    QStringLiteral("Line %1 is neither a section nor a key.").arg(nLine + 1));
            section = UnescapeKey(Trimmed(line.sliced(1, line.size() - 2)));
            m_sections.push_back({section, nLine});
            continue;
        }
        const qsizetype nEquals = line.indexOf('=');
        if (nEquals < 0)
            return refuse(QStringLiteral("Line %1 is neither a section nor a key.").arg(nLine + 1));
        m_entries.push_back({section, UnescapeKey(Trimmed(line.first(nEquals))), nLine});
        if (m_sections.empty() || m_sections.back().name != section)
            m_sections.push_back({section, nLine});
        m_sections.back().nLastLine = nLine;
    }
    return true;
}

const CProfileFile::Entry* CProfileFile::Find(const QString& section, const QString& key) const
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->key == key && it->section == section)
            return &*it;
    }
    return nullptr;
}

std::optional<QString> CProfileFile::Value(const QString& section, const QString& key) const
{
    const Entry* pEntry = Find(section, key);
    if (!pEntry)
        return std::nullopt;
    const QByteArrayView line = Body(m_lines[size_t(pEntry->nLine)]);
    return UnescapeValue(Trimmed(line.sliced(line.indexOf('=') + 1)));
}

int CProfileFile::EntryCount(const QString& section) const
{
    QSet<QString> keys;
    for (const Entry& entry : m_entries) {
        if (entry.section == section)
            keys.insert(entry.key);
    }
    return int(keys.size());
}

QByteArray CProfileFile::LineEnd() const
{
    return !m_lines.empty() && m_lines.front().endsWith("\r\n") ? QByteArrayLiteral("\r\n")
                                                                : QByteArrayLiteral("\n");
}

bool CProfileFile::SetValue(const QString& section, const QString& key, const QString& value)
{
    const std::optional<QString> old = Value(section, key);
    if (old && *old == value)
        return false;
    const QByteArray escaped = EscapeValue(value);
    if (const Entry* pEntry = Find(section, key)) {
        // The key as it was spelled, and the spacing after the '=', stay.
        QByteArray& line = m_lines[size_t(pEntry->nLine)];
        const QByteArrayView body = Body(line);
        qsizetype nValue = body.indexOf('=') + 1;
        while (nValue < body.size() && IsBlank(body[nValue]))
            ++nValue;
        line = line.first(nValue) + escaped + line.sliced(body.size());
        return true;
    }
    const QByteArray newLine = EscapeKey(key) + '=' + escaped + LineEnd();
    auto itSection = m_sections.rbegin();
    while (itSection != m_sections.rend() && itSection->name != section)
        ++itSection;
    if (itSection == m_sections.rend()) {
        // A section of its own at the end, after an empty line as QSettings puts them.
        if (!m_lines.empty() && !m_lines.back().endsWith('\n'))
            m_lines.back() += LineEnd();
        if (!m_lines.empty() && !Trimmed(Body(m_lines.back())).isEmpty())
            m_lines.push_back(LineEnd());
        m_lines.push_back('[' + EscapeKey(section) + ']' + LineEnd());
        m_sections.push_back({section, qsizetype(m_lines.size()) - 1});
        m_lines.push_back(newLine);
        m_entries.push_back({section, key, qsizetype(m_lines.size()) - 1});
        m_sections.back().nLastLine = m_entries.back().nLine;
        return true;
    }
    const qsizetype nAt = itSection->nLastLine + 1;
    if (!m_lines[size_t(nAt - 1)].endsWith('\n'))
        m_lines[size_t(nAt - 1)] += LineEnd();
    m_lines.insert(m_lines.begin() + nAt, newLine);
    for (Entry& entry : m_entries) {
        if (entry.nLine >= nAt)
            ++entry.nLine;
    }
    for (Section& other : m_sections) {
        if (other.nLastLine >= nAt)
            ++other.nLastLine;
    }
    itSection->nLastLine = nAt;
    m_entries.push_back({section, key, nAt});
    return true;
}

QByteArray CProfileFile::Text() const
{
    QByteArray text;
    for (const QByteArray& line : m_lines)
        text += line;
    return text;
}
