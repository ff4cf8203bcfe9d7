#pragma once
// The font shipped with the tests (DejaVu Serif, tests/data), so measured
// layout figures do not depend on the fonts of the machine.
#include <QFont>

QFont testFont(int pointSize);
