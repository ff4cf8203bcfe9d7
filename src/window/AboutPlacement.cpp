#include "window/AboutPlacement.h"

QPoint aboutPosition(const QRect& mainFrame, const QSize& dialogFrame)
{
    // C++ integer division truncates toward zero, as the rule asks.
    return {mainFrame.left() + (mainFrame.width() - dialogFrame.width()) / 2,
            mainFrame.top() + (mainFrame.height() - dialogFrame.height()) / 2};
}
