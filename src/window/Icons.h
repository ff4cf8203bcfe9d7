#pragma once
// Pictures of the toolbar buttons, drawn at start, and the program's icon.
#include <QIcon>

enum class ToolIcon { New, Open, Save, Print, Exit, Insert, Delete, Edit, SortAlpha, SortUnchecked, SortChecked };

QIcon toolIcon(ToolIcon which);
QIcon appIcon();
