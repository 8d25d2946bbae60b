#pragma once

// What the clipboard holds, as the update handlers of Paste ask it: kept from the
// clipboard's change signal, so that the update pass, which runs after every key, never
// reads the clipboard itself.

// Whether the clipboard holds text (the framework's rule for enabling Paste).
bool ClipboardHasText();
