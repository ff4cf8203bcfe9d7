#pragma once
// A document's items as the tests read them, in the order shown: each
// caption, with "[x] " before a checked one.
#include "checklist/ListItem.h"
#include "document/ChecklistDocument.h"

#include <QStringList>

namespace testsupport {

inline QStringList shown(const ChecklistDocument& doc)
{
    QStringList out;
    for (int i = 0; i < doc.items()->Count(); ++i) {
        const ListItem* item = doc.items()->Item(i);
        out << (item->Checked() ? QStringLiteral("[x] ") : QString()) + item->Caption();
    }
    return out;
}

} // namespace testsupport
