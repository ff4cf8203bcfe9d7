/*
 * Builds the key list for one standard command from the desktop's bindings, dropping four reserved
 * keys and then appending one optional sequence.
 */
#include "window/StandardKeys.h"

#include <algorithm>
#include <iterator>

QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, const QKeySequence& also)
{
    static const QKeySequence kOwn[] = {QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_F2),
                                        QKeySequence(Qt::Key_Insert), QKeySequence(Qt::SHIFT | Qt::Key_Delete)};
    QList<QKeySequence> keys;
    for (const QKeySequence& k : QKeySequence::keyBindings(key)) {
        if (std::find(std::begin(kOwn), std::end(kOwn), k) == std::end(kOwn))
            keys << k;
    }
    // The default empty sequence adds nothing, and a key already listed is not repeated.
    if (!also.isEmpty() && !keys.contains(also))
        keys << also;
    return keys;
}
