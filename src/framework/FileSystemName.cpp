#include "FileSystemName.h"

#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace
{
constexpr char16_t kEscapeBase = 0xDC00;

bool IsEscapedByte(char16_t c)
{
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at p (n bytes left), 0 if there is none.
// Overlong forms, surrogates and code points above U+10FFFF are not valid.
int SequenceLength(const unsigned char* p, qsizetype n)
{
    // Reads a byte before looking at n, so at least one must be left; DecodeFileName tests j < n
    // first.
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int len = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        // The limits on the second byte shut out the bad forms: E0 80 80 would be an overlong
        // zero, and ED A0 80 a surrogate.
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (n < len || p[1] < lo || p[1] > hi)
        return 0;
    for (int i = 2; i < len; ++i) {
        if (!IsContinuation(p[i]))
            return 0;
    }
    return len;
}
} // namespace

QString DecodeFileName(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        int len = 0;
        // Collects the longest valid run. The bytes 61 FF 62 give "a", then U+DCFF, then "b".
        while (j < n && (len = SequenceLength(p + j, n - j)) > 0)
            j += len;
        if (j > i)
            text += QString::fromUtf8(reinterpret_cast<const char*>(p + i), j - i);
        if (j < n) {
            // Only bytes from 0x80 up get here, as smaller ones are valid alone, so the result
            // lies in the escape range.
            text += QChar(char16_t(kEscapeBase + p[j]));
            ++j;
        }
        i = j;
    }
    return text;
}

QByteArray EncodeFileName(QStringView name)
{
    bool bEscaped = false;
    // A low surrogate after a high one belongs to a real character: U+1F480 is D83D DC80, and its
    // second half is no escape.
    for (qsizetype i = 0; i < name.size() && !bEscaped; ++i)
        bEscaped = IsEscapedByte(name[i].unicode()) && (i == 0 || !name[i - 1].isHighSurrogate());
    if (!bEscaped)
        return name.toUtf8();
    QByteArray bytes;
    // One UTF-16 unit needs at most three bytes of UTF-8.
    bytes.reserve(name.size() * 3);
    qsizetype from = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (!IsEscapedByte(c) || (i > 0 && name[i - 1].isHighSurrogate()))
            continue;
        bytes += name.sliced(from, i - from).toUtf8();
        // U+DCE9 becomes the single byte E9 again.
        bytes += char(c - kEscapeBase);
        from = i + 1;
    }
    bytes += name.sliced(from).toUtf8();
    return bytes;
}

QString DisplayFileName(QStringView name)
{
    QString shown = name.toString();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // One unit replaces one unit, so positions in the name do not shift.
        if (IsEscapedByte(shown[i].unicode()) && (i == 0 || !shown[i - 1].isHighSurrogate()))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

QString CurrentFolderName()
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE || buffer.size() > (1 << 20))
            return QString();
        buffer.resize(buffer.size() * 2);
    }
    return DecodeFileName(QByteArrayView(buffer.constData()));
}
