#pragma once

#include "app/printing/PurchaseLabelLine.h"

#include <QList>

#include <functional>

class PageSession;
class QWidget;

// The barcode labels of one purchase, started from the purchases list. The labels screens
// install their dialog here; until they do, the purchase's "Print Barcode Labels" stays
// disabled.
class PurchaseLabelsOpener
{
public:
    using Opener = std::function<void(PageSession &session, qint64 purchaseId, const QList<PurchaseLabelLine> &lines, QWidget *parent)>;

    static void install(Opener opener);
    static bool installed();
    // False when no labels dialog is installed.
    static bool open(PageSession &session, qint64 purchaseId, const QList<PurchaseLabelLine> &lines, QWidget *parent);
};
