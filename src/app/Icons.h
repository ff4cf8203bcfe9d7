#pragma once
// Pictures of the toolbar buttons and the program, drawn at start.
#include <QIcon>

enum class ToolIcon { New, Open, Save, Print, Exit, Insert, Delete, Edit, SortAlpha, SortUnchecked, SortChecked };

QIcon toolIcon(ToolIcon which);
QIcon appIcon();
