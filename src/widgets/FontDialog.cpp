#include "widgets/FontDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>

bool execFontDialog(QWidget* parent, FontDialogRequest& request)
{
    // Qt's own dialog, so its parts can be reached: the effects group goes,
    // and the script box tells the script that was picked.
    QFontDialog dlg(request.font, parent);
    dlg.setOption(QFontDialog::DontUseNativeDialog, true);
    int effectsHeight = 0;
    for (QCheckBox* effect : dlg.findChildren<QCheckBox*>()) {
        effect->setChecked(false);
        if (auto* group = qobject_cast<QGroupBox*>(effect->parentWidget())) {
            effectsHeight = qMax(effectsHeight, group->sizeHint().height());
            group->hide();
        }
        effect->hide();
    }
    // The sample shares its rows with the effects and asks for no height of
    // its own: without them it would shrink to nothing. It keeps theirs.
    for (QLineEdit* sample : dlg.findChildren<QLineEdit*>())
        if (auto* group = qobject_cast<QGroupBox*>(sample->parentWidget()))
            group->setMinimumHeight(effectsHeight);
    QComboBox* scripts = nullptr;
    const QString latin = QFontDatabase::writingSystemName(QFontDatabase::Latin);
    for (QComboBox* box : dlg.findChildren<QComboBox*>())
        if (box->findText(latin) >= 0)
            scripts = box;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    request.font = dlg.selectedFont();
    // No effects are offered, so none are chosen.
    request.font.setUnderline(false);
    request.font.setStrikeOut(false);
    request.writingSystem = QFontDatabase::Any;
    if (scripts) {
        for (int i = QFontDatabase::Any + 1; i < QFontDatabase::WritingSystemsCount; ++i) {
            const auto ws = QFontDatabase::WritingSystem(i);
            if (scripts->currentText() == QFontDatabase::writingSystemName(ws))
                request.writingSystem = ws;
        }
    }
    return true;
}
