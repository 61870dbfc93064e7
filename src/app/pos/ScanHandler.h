#pragma once

#include "app/pos/Cart.h"
#include "app/pos/DigitalScale.h"
#include "app/pos/SaleProduct.h"
#include "app/pos/ScanResult.h"

#include <functional>
#include <optional>

// Turns a scanned or typed code into a cart line: a scale label of the branch's scales
// first, then a product's barcode or SKU, then a pack unit's. A variation parent opens the
// variant picker instead. Failures leave the cart as it was.
class ScanHandler
{
public:
    using Finder = std::function<std::optional<SaleProduct>(const QString &)>;
    using VariantPickerOpener = std::function<void(const SaleProduct &parent)>;

    explicit ScanHandler(Cart &cart, Finder finder = {});

    void setScales(QList<DigitalScale> scales) { m_scales = std::move(scales); }
    const QList<DigitalScale> &scales() const { return m_scales; }
    void setVariantPickerOpener(VariantPickerOpener opener) { m_openVariantPicker = std::move(opener); }

    ScanResult handleScannedCode(const QString &code);

private:
    ScanResult handleScale(const ScaleBarcode &decoded);
    bool opensVariantPicker(const SaleProduct &product);
    static ScanResult failure(const QString &summary, const QString &message, int toastMs = 2500);

    Cart &m_cart;
    Finder m_find;
    QList<DigitalScale> m_scales;
    VariantPickerOpener m_openVariantPicker;
};
