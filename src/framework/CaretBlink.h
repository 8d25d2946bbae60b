#pragma once

// A Scintilla widget's caret blinks as the desktop says (Qt's cursor flash time, a whole
// on and off cycle; 0 for a caret that does not blink), also when the desktop's setting
// changes while the widget is shown.

class QsciScintillaBase;

void FollowDesktopCaretBlink(QsciScintillaBase* pWidget);
