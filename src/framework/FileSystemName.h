#pragma once

// Names of files as the file system has them: bytes, in no encoding of their own. A
// QString holds them without loss: bytes that are valid UTF-8 decode as usual, and each
// byte that is not becomes the lone surrogate U+DC00 + byte, which no decoded text can
// hold, so encoding gives back exactly the bytes that were decoded. Qt's own
// QFile::encodeName/decodeName turn such bytes into U+FFFD, which names another file.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QString DecodeFileName(QByteArrayView bytes);
QByteArray EncodeFileName(QStringView name);

// A name for showing: each byte that is not UTF-8 as U+FFFD, as the system shows it.
QString DisplayFileName(QStringView name);

// The current folder's name, from the system's bytes; empty when it has none.
QString CurrentFolderName();
