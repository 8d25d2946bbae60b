#include "JavaPackage.h"

#include "framework/FileCheck.h"
#include "framework/SplitPath.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

namespace
{
// A package declaration comes first in a source; this much of a file holds it unless
// the file opens with an extraordinary comment.
constexpr qint64 kHeadBytes = 64 * 1024;

// A scanner over the beginning of a source: white space and comments are skipped
// between tokens, as the compiler skips them.
class HeadScanner
{
public:
    explicit HeadScanner(const QString& text) : m_text(text) {}

    // Moves past white space and comments. False on a comment that does not end.
    bool SkipBlanks()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c.isSpace() || c == u'\x1a') {
                ++m_pos;
            } else if (c == u'/' && Peek(1) == u'/') {
                while (m_pos < m_text.size() && m_text[m_pos] != u'\n' && m_text[m_pos] != u'\r')
                    ++m_pos;
            } else if (c == u'/' && Peek(1) == u'*') {
                const qsizetype end = m_text.indexOf(QStringLiteral("*/"), m_pos + 2);
                if (end < 0)
                    return false;
                m_pos = end + 2;
            } else {
                return true;
            }
        }
        return true;
    }

    // A Java identifier at the current position, or empty.
    QString Identifier()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && IsIdentifierChar(m_text[m_pos], m_pos == start))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    bool Take(QChar c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // After an opening parenthesis: moves past its closing one, over nested groups,
    // comments and literals. False when it does not close.
    bool SkipToClosingParenthesis()
    {
        int depth = 1;
        while (depth > 0) {
            if (!SkipBlanks() || m_pos >= m_text.size())
                return false;
            const QChar c = m_text[m_pos++];
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                --depth;
            } else if (c == u'"' || c == u'\'') {
                while (m_pos < m_text.size() && m_text[m_pos] != c) {
                    if (m_text[m_pos] == u'\\')
                        ++m_pos;
                    ++m_pos;
                }
                if (m_pos >= m_text.size())
                    return false;
                ++m_pos;
            }
        }
        return true;
    }

private:
    QChar Peek(qsizetype n) const
    {
        return m_pos + n < m_text.size() ? m_text[m_pos + n] : QChar();
    }
    static bool IsIdentifierChar(QChar c, bool bFirst)
    {
        if (c == u'_' || c == u'$' || c.isLetter())
            return true;
        return !bFirst && (c.isDigit() || c.isMark());
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

QString DecodeSource(QByteArrayView text)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(text);
    if (decoder.hasError())
        return QString::fromLatin1(text.data(), text.size());
    return decoded;
}

// A dotted name ("a.b.c") at the scanner's position; empty when there is none.
QStringList QualifiedName(HeadScanner& scanner)
{
    QStringList parts;
    for (;;) {
        if (!scanner.SkipBlanks())
            return {};
        const QString part = scanner.Identifier();
        if (part.isEmpty())
            return {};
        parts << part;
        if (!scanner.SkipBlanks())
            return {};
        if (!scanner.Take(u'.'))
            return parts;
    }
}
} // namespace

QString DeclaredPackage(QByteArrayView text)
{
    const QString source = DecodeSource(text);
    HeadScanner scanner(source);
    // Annotations may come before the declaration (in package-info.java).
    for (;;) {
        if (!scanner.SkipBlanks())
            return QString();
        if (!scanner.Take(u'@'))
            break;
        if (QualifiedName(scanner).isEmpty())
            return QString();
        if (scanner.Take(u'(') && !scanner.SkipToClosingParenthesis())
            return QString();
    }
    if (scanner.Identifier() != u"package")
        return QString();
    const QStringList parts = QualifiedName(scanner);
    if (parts.isEmpty() || !scanner.Take(u';'))
        return QString();
    return parts.join(u'.');
}

QString ReadDeclaredPackage(const QString& path)
{
    // A project entry may name anything; only a regular file is opened.
    QFile file;
    if (!OpenRegularFile(file, path))
        return QString();
    return DeclaredPackage(file.read(kHeadBytes));
}

std::optional<QString> SourceRoot(const QString& sourcePath, const QString& package)
{
    QString dir = SplitPath(sourcePath).DriveDir();
    if (package.isEmpty())
        return dir;
    const QString tail = QString(package).replace(u'.', u'/') + u'/';
    // The package path must be whole folders: "/w/xcom/acme/" is not in "com.acme".
    if (!dir.endsWith(tail) ||
        (dir.size() > tail.size() && dir[dir.size() - tail.size() - 1] != u'/'))
        return std::nullopt;
    if (dir.size() == tail.size())
        return std::nullopt; // a relative path with no folder above the package
    dir.chop(tail.size());
    return dir;
}
