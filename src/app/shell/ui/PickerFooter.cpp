/*
 * Builds a row of two buttons, appends it to the caller's layout and returns both pointers;
 * connecting their clicks is left to the caller.
 */
#include "app/shell/ui/PickerFooter.h"

#include "app/i18n/Translator.h"

#include <QHBoxLayout>
#include <QPushButton>

PickerFooter PickerFooter::addTo(QBoxLayout *column, const QString &namePrefix)
{
    auto *bar = new QHBoxLayout;
    PickerFooter footer;
    footer.clear = new QPushButton(t("Clear"));
    footer.clear->setObjectName(namePrefix + QStringLiteral("Clear"));
    footer.clear->setProperty("variant", "outlined");
    footer.apply = new QPushButton(t("Apply"));
    footer.apply->setObjectName(namePrefix + QStringLiteral("Apply"));
    footer.apply->setProperty("variant", "primary");
    bar->addWidget(footer.clear);
    bar->addStretch();
    bar->addWidget(footer.apply);
    // Once the column is installed on a widget, that widget becomes the buttons' parent and owns
    // them.
    column->addLayout(bar);
    return footer;
}
