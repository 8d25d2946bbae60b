#include "JavaSourceEdits.h"

#include <algorithm>

namespace
{
bool IsIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The brace depth at each unit, counting the braces of the code only.
std::vector<int> BraceDepths(const QString& text, const std::vector<bool>& code)
{
    std::vector<int> depths(text.size(), 0);
    int nDepth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (code[i] && text[i] == u'}')
            nDepth = std::max(nDepth - 1, 0);
        depths[i] = nDepth;
        if (code[i] && text[i] == u'{')
            ++nDepth;
    }
    return depths;
}

// The offset of the code unit before nAt that is not white space, or -1.
qsizetype PreviousCode(const QString& text, const std::vector<bool>& code, qsizetype nAt)
{
    for (qsizetype i = nAt - 1; i >= 0; --i) {
        if (code[i] && !text[i].isSpace())
            return i;
    }
    return -1;
}

qsizetype NextCode(const QString& text, const std::vector<bool>& code, qsizetype nAt)
{
    for (qsizetype i = nAt; i < text.size(); ++i) {
        if (code[i] && !text[i].isSpace())
            return i;
    }
    return -1;
}

// The identifier that ends at nLast (inclusive).
QString WordEndingAt(const QString& text, qsizetype nLast)
{
    qsizetype nStart = nLast + 1;
    while (nStart > 0 && IsIdentifierPart(text[nStart - 1]))
        --nStart;
    return text.mid(nStart, nLast + 1 - nStart);
}

// The statement from nStart to its ';' in the code, or -1 when it has none.
qsizetype StatementEnd(const QString& text, const std::vector<bool>& code, qsizetype nStart)
{
    for (qsizetype i = nStart; i < text.size(); ++i) {
        if (code[i] && text[i] == u';')
            return i;
        if (code[i] && (text[i] == u'{' || text[i] == u'}'))
            return -1;
    }
    return -1;
}

// The code of a range without its white space and comments: "a.b.C".
QString CodeWithoutSpace(const QString& text, const std::vector<bool>& code, qsizetype nStart,
                         qsizetype nEnd)
{
    QString out;
    for (qsizetype i = nStart; i < nEnd; ++i) {
        if (code[i] && !text[i].isSpace())
            out += text[i];
    }
    return out;
}

// The end of the line that nAt is on: the offset of its line end, or the text's end.
qsizetype LineEndAt(const QString& text, qsizetype nAt)
{
    while (nAt < text.size() && text[nAt] != u'\n' && text[nAt] != u'\r')
        ++nAt;
    return nAt;
}

// The import statements at the outermost level: each one's keyword and ';'.
std::vector<std::pair<qsizetype, qsizetype>> Imports(const QString& text,
                                                     const std::vector<bool>& code)
{
    std::vector<std::pair<qsizetype, qsizetype>> imports;
    const std::vector<int> depths = BraceDepths(text, code);
    for (qsizetype nAt : JavaWordOffsets(text, QStringLiteral("import"))) {
        if (depths[nAt] != 0)
            continue;
        const qsizetype nEnd = StatementEnd(text, code, nAt);
        if (nEnd > 0)
            imports.emplace_back(nAt, nEnd);
    }
    return imports;
}
} // namespace

QString ApplySourceEdits(const QString& text, std::vector<SourceEdit> edits)
{
    std::stable_sort(edits.begin(), edits.end(),
                     [](const SourceEdit& a, const SourceEdit& b) { return a.nStart < b.nStart; });
    QString out;
    qsizetype nDone = 0;
    for (const SourceEdit& edit : edits) {
        if (edit.nStart < nDone || edit.nStart + edit.nLength > text.size())
            continue;
        out += QStringView(text).mid(nDone, edit.nStart - nDone);
        out += edit.text;
        nDone = edit.nStart + edit.nLength;
    }
    out += QStringView(text).mid(nDone);
    return out;
}

std::vector<bool> JavaCodeMask(const QString& text)
{
    const qsizetype n = text.size();
    std::vector<bool> code(n, true);
    const auto mark = [&code, n](qsizetype nFrom, qsizetype nTo) {
        for (qsizetype k = nFrom; k < std::min(nTo, n); ++k)
            code[k] = false;
    };
    const QStringView view(text);
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        qsizetype j = i + 1;
        if (view.mid(i, 2) == u"//") {
            j = LineEndAt(text, i);
        } else if (view.mid(i, 2) == u"/*") {
            const qsizetype nClose = text.indexOf(QLatin1String("*/"), i + 2);
            j = nClose < 0 ? n : nClose + 2;
        } else if (view.mid(i, 3) == u"\"\"\"") {
            j = i + 3;
            while (j < n && view.mid(j, 3) != u"\"\"\"")
                j += text[j] == u'\\' ? 2 : 1;
            j = std::min(j + 3, n);
        } else if (c == u'"' || c == u'\'') {
            // A literal ends at its quote, or at the line's end when it is not closed.
            while (j < n && text[j] != c && text[j] != u'\n' && text[j] != u'\r')
                j += text[j] == u'\\' ? 2 : 1;
            j = std::min(j + 1, n);
        } else {
            ++i;
            continue;
        }
        mark(i, j);
        i = j;
    }
    return code;
}

std::vector<qsizetype> JavaWordOffsets(const QString& text, const QString& word)
{
    std::vector<qsizetype> offsets;
    if (word.isEmpty())
        return offsets;
    const std::vector<bool> code = JavaCodeMask(text);
    for (qsizetype nAt = text.indexOf(word); nAt >= 0; nAt = text.indexOf(word, nAt + 1)) {
        const qsizetype nEnd = nAt + word.size();
        if (!code[nAt] || (nAt > 0 && IsIdentifierPart(text[nAt - 1])) ||
            (nEnd < text.size() && IsIdentifierPart(text[nEnd])))
            continue;
        offsets.push_back(nAt);
    }
    return offsets;
}

std::optional<qsizetype> TopLevelTypeNameOffset(const QString& text, const QString& name)
{
    const std::vector<bool> code = JavaCodeMask(text);
    const std::vector<int> depths = BraceDepths(text, code);
    for (qsizetype nAt : JavaWordOffsets(text, name)) {
        if (depths[nAt] != 0)
            continue;
        const qsizetype nBefore = PreviousCode(text, code, nAt);
        if (nBefore < 0)
            continue;
        const QString keyword = WordEndingAt(text, nBefore);
        if (keyword == u"class" || keyword == u"interface" || keyword == u"enum" ||
            keyword == u"record")
            return nAt;
    }
    return std::nullopt;
}

std::vector<qsizetype> ConstructorNameOffsets(const QString& text, const QString& name)
{
    std::vector<qsizetype> offsets;
    const std::vector<bool> code = JavaCodeMask(text);
    const std::vector<int> depths = BraceDepths(text, code);
    for (qsizetype nAt : JavaWordOffsets(text, name)) {
        if (depths[nAt] != 1)
            continue;
        const qsizetype nAfter = NextCode(text, code, nAt + name.size());
        if (nAfter < 0 || text[nAfter] != u'(')
            continue;
        const qsizetype nBefore = PreviousCode(text, code, nAt);
        if (nBefore >= 0 && (text[nBefore] == u'.' || WordEndingAt(text, nBefore) == u"new"))
            continue;
        offsets.push_back(nAt);
    }
    return offsets;
}

std::optional<PackageDeclaration> FindPackageDeclaration(const QString& text)
{
    const std::vector<bool> code = JavaCodeMask(text);
    for (qsizetype nAt : JavaWordOffsets(text, QStringLiteral("package"))) {
        // Only annotations may come before it.
        const QString before = CodeWithoutSpace(text, code, 0, nAt);
        if (before.contains(u';') || before.contains(u'{'))
            return std::nullopt;
        const qsizetype nEnd = StatementEnd(text, code, nAt);
        if (nEnd < 0)
            return std::nullopt;
        return PackageDeclaration{nAt, nEnd + 1 - nAt, CodeWithoutSpace(text, code, nAt + 7, nEnd)};
    }
    return std::nullopt;
}

std::optional<SourceEdit> PackageEdit(const QString& text, const QString& package)
{
    const std::optional<PackageDeclaration> declaration = FindPackageDeclaration(text);
    const QString lineEnd = LineEndOf(text);
    if (declaration && declaration->name == package)
        return std::nullopt;
    if (declaration && package.isEmpty()) {
        // The declaration goes with its line and the empty line after it.
        qsizetype nEnd = declaration->nStart + declaration->nLength;
        for (int nLines = 0; nLines < 2 && QStringView(text).mid(nEnd).startsWith(lineEnd);
             ++nLines)
            nEnd += lineEnd.size();
        return SourceEdit{declaration->nStart, nEnd - declaration->nStart, QString()};
    }
    const QString line = QStringLiteral("package %1;").arg(package);
    if (declaration)
        return SourceEdit{declaration->nStart, declaration->nLength, line};
    if (package.isEmpty())
        return std::nullopt;
    return SourceEdit{0, 0, line + lineEnd + lineEnd};
}

bool ImportsType(const QString& text, const QString& qualifiedName)
{
    const std::vector<bool> code = JavaCodeMask(text);
    for (const auto& [nStart, nEnd] : Imports(text, code)) {
        if (CodeWithoutSpace(text, code, nStart + 6, nEnd) == qualifiedName)
            return true;
    }
    return false;
}

SourceEdit ImportEdit(const QString& text, const QString& qualifiedName)
{
    const std::vector<bool> code = JavaCodeMask(text);
    const QString lineEnd = LineEndOf(text);
    const QString line = QStringLiteral("import %1;").arg(qualifiedName);
    const auto imports = Imports(text, code);
    if (!imports.empty())
        return SourceEdit{LineEndAt(text, imports.back().second), 0, lineEnd + line};
    if (const std::optional<PackageDeclaration> declaration = FindPackageDeclaration(text)) {
        return SourceEdit{LineEndAt(text, declaration->nStart + declaration->nLength), 0,
                          lineEnd + lineEnd + line};
    }
    return SourceEdit{0, 0, line + lineEnd + lineEnd};
}

QString LineEndOf(const QString& text)
{
    const qsizetype nAt = LineEndAt(text, 0);
    if (nAt >= text.size() || text[nAt] == u'\n')
        return QStringLiteral("\n");
    return nAt + 1 < text.size() && text[nAt + 1] == u'\n' ? QStringLiteral("\r\n")
                                                           : QStringLiteral("\r");
}
