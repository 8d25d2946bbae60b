#pragma once

// Splits a path into drive (always empty here), directory (with its trailing '/'),
// file name and extension (with its dot), the way the system splits file names
// everywhere.

#include <QString>

struct SplitPathResult {
    QString drive;
    QString dir;
    QString fname;
    QString ext;

    QString NameWithExt() const { return fname + ext; }
    QString DriveDir() const { return drive + dir; }
};

SplitPathResult SplitPath(const QString& path);

// Extension comparison without regard to case.
bool ExtEquals(const QString& ext, const char* expected);
