#pragma once

// The words of the Java language itself: its keywords (also those reserved only in some
// places, such as var and record), its primitive types and its literals. A help index of
// the class library has nothing to say of them.

#include <QString>

bool IsJavaLanguageWord(const QString& word);
