#pragma once

class QEvent;
class QWidget;

// A field above a list, as in a "go to" dialog, keeps the keyboard while the list's
// moving keys (Up, Down, Page Up, Page Down) pressed in it move the list's current row.
// Called from the field's event filter: true when pEvent was such a key, now sent to
// pList.
bool ForwardListNavigationKey(QEvent* pEvent, QWidget* pList);
