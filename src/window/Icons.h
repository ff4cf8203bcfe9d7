#pragma once
// Pictures of the toolbar buttons, drawn from the palette, and the program's icon.
#include <QIcon>

class QWidget;

enum class ToolIcon { New, Open, Save, Print, Exit, Insert, Delete, Edit, SortAlpha, SortUnchecked, SortChecked };

// Drawn in the colours of `paletteOf`'s palette at the time it is shown (the
// application's when there is no widget): ink in the window text's colour,
// paper in the base colour.
QIcon toolIcon(ToolIcon which, const QWidget* paletteOf = nullptr);
QIcon appIcon();
