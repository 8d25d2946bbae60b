#pragma once

// The editors' settings of the Options menu as the application keeps them in its
// profile: the editor font, Java syntax colouring, line numbers and the tabs. Setting
// one keeps it and gives it to every open editor.

#include "Indentation.h"

#include "framework/CFont.h"

class IEditorOptions
{
public:
    virtual ~IEditorOptions() = default;

    virtual LOGFONT EditorFont() const = 0;
    // Of the font chosen only the face name and the height are kept.
    virtual void SetEditorFont(const LOGFONT& chosen) = 0;
    virtual bool SyntaxColouring() const = 0;
    virtual void SetSyntaxColouring(bool bOn) = 0;
    virtual bool LineNumbers() const = 0;
    virtual void SetLineNumbers(bool bOn) = 0;
    virtual IndentStyle Tabs() const = 0;
    virtual void SetTabs(const IndentStyle& style) = 0;
};
