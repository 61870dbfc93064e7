#pragma once

#include "host/sql/SqlRow.h"

#include <QDialog>

#include <memory>

class FormTextarea;
class PageSession;
class QPushButton;
class VoucherStore;

// Cancels a voucher with a reason: everything it settled is undone and it stays on record.
class DialogCancel : public QDialog
{
    Q_OBJECT

public:
    // `store` the vouchers page's; null: the dialog keeps its own.
    DialogCancel(PageSession &session, VoucherStore *store, SqlRow voucher, QWidget *parent = nullptr);
    ~DialogCancel() override;

    FormTextarea *reasonField() const { return m_reason; }
    QPushButton *confirmButton() const { return m_confirm; }
    void submit();

signals:
    void cancelled(qint64 id);

private:
    std::unique_ptr<VoucherStore> m_ownStore;
    VoucherStore *m_store;
    SqlRow m_voucher;
    FormTextarea *m_reason;
    QPushButton *m_confirm;
};
