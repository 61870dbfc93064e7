#include "app/payments/LedgerFixture.h"

#include "app/i18n/Translator.h"
#include "app/payments/DocumentPayments.h"
#include "app/payments/ui/ManagePaymentsDialog.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/theme/ThemeManager.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

class TestManagePaymentsDialog : public QObject
{
    Q_OBJECT

    static void savePicture(QWidget &widget, const QString &name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/renders");
        QDir().mkpath(dir);
        widget.resize(widget.sizeHint().expandedTo(QSize(760, 560)));
        widget.show();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private slots:
    void listAddEditAndRender_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void listAddEditAndRender()
    {
        QFETCH(QString, locale);
        LedgerFixture fx;
        // After the session, which sets the device's language.
        Translator::instance().setLocale(locale);
        QGuiApplication::setLayoutDirection(locale == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ToastService toasts;
        ToastService::setCurrent(&toasts);
        fx.session->settings().load();
        const qint64 customer = LedgerFixture::addContact("customer", 100, 0, "Nour Hassan");
        const qint64 sale = LedgerFixture::addDocument("sale", customer, 100, 0);
        const qint64 voucher = QueryBuilder::table("vouchers")
                                   .insert({{"voucher_number", 7}, {"type", "receipt"}, {"payable_type", "sale"},
                                            {"contact_id", customer}, {"amount", 20}})
                                   .lastInsertId;
        QueryBuilder::table("payments").insert({{"payable_type", "sale"}, {"payable_id", sale}, {"direction", "in"},
                                                {"amount", 20}, {"payment_method", "cash"}, {"voucher_id", voucher},
                                                {"paid_at", "2026-03-01 10:00:00"}});
        QueryBuilder::table("sales").where("id", sale).update({{"paid_amount", 20}});
        const SqlRow document = QueryBuilder::table("sales as s")
                                    .select("s.*", "c.name AS customer_name")
                                    .leftJoin("contacts as c", "c.id", "=", "s.customer_id")
                                    .where("s.id", sale)
                                    .first()
                                    .first();

        ManagePaymentsDialog dialog(*fx.session, DocumentKind::Sale, document, "INV-00001");
        QCOMPARE(dialog.table()->rowCount(), 1);
        QVERIFY(dialog.table()->cellWidget(0, 4)->findChild<QLabel *>()->text().contains("VCH-00007"));
        QVERIFY(dialog.table()->cellWidget(0, 4)->findChildren<QPushButton *>().isEmpty());
        QCOMPARE(dialog.amountField()->value().toDouble(), 80.0);

        // A typed amount above what is due is held at the due amount.
        dialog.amountField()->lineEdit()->setText("150");
        emit dialog.amountField()->edited();
        QCOMPARE(dialog.amountField()->value().toDouble(), 80.0);
        dialog.amountField()->setValue(30);
        dialog.submit();
        QCOMPARE(dialog.paidAmount(), 50.0);
        QCOMPARE(dialog.table()->rowCount(), 2);
        QCOMPARE(LedgerFixture::balanceOf(customer), 70.0);

        const SqlRow direct = payments::listPayments(DocumentKind::Sale, sale).first();
        dialog.startEditing(direct);
        dialog.amountField()->setValue(80);
        dialog.submit();
        QCOMPARE(dialog.paidAmount(), 100.0);
        QVERIFY(!dialog.submitButton()->isEnabled()); // nothing left due
        dialog.startEditing(payments::listPayments(DocumentKind::Sale, sale).first());
        savePicture(dialog, "manage-payments-" + locale);
        dialog.removePayment(payments::listPayments(DocumentKind::Sale, sale).first());
        QCOMPARE(dialog.paidAmount(), 20.0);
        QCOMPARE(LedgerFixture::balanceOf(customer), 100.0);
        ToastService::setCurrent(nullptr);
    }

    // With the shop's theme, as the sales list opens it at 1366 x 768: a payment's row is tall
    // enough for its "Edit" and "Delete" buttons and its date is not cut.
    void paymentRowShowsItsButtonsWhole_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void paymentRowShowsItsButtonsWhole()
    {
        QFETCH(QString, locale);
        LedgerFixture fx;
        Translator::instance().setLocale(locale);
        QGuiApplication::setLayoutDirection(locale == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ThemeManager::apply(fx.session->tool().effectiveTheme(), fx.session->tool().effectiveColorName(), "light");
        ToastService toasts;
        ToastService::setCurrent(&toasts);
        fx.session->settings().load();
        const qint64 customer = LedgerFixture::addContact("customer", 100, 0, "Nour Hassan");
        const qint64 sale = LedgerFixture::addDocument("sale", customer, 122.54, 50);
        QueryBuilder::table("payments").insert({{"payable_type", "sale"}, {"payable_id", sale}, {"direction", "in"},
                                                {"amount", 30}, {"payment_method", "transfer"},
                                                {"paid_at", "2026-12-18 07:22:16"}});
        ManagePaymentsDialog dialog(*fx.session, DocumentKind::Sale, LedgerFixture::document("sale", sale), "INV-00001");
        dialog.resize(720, 650);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableWidget *table = dialog.table();
        QCOMPARE(table->rowCount(), 1);
        for (QPushButton *button : table->cellWidget(0, 4)->findChildren<QPushButton *>()) {
            QVERIFY2(button->height() >= button->sizeHint().height(), qPrintable(button->text()));
            const QRect inTable(button->mapTo(table->viewport(), QPoint(0, 0)), button->size());
            QVERIFY2(table->visualRect(table->model()->index(0, 4)).contains(inTable), qPrintable(button->text()));
        }
        const QString date = table->item(0, 0)->text();
        QVERIFY2(table->columnWidth(0) >= table->fontMetrics().horizontalAdvance(date), qPrintable(date));
        ToastService::setCurrent(nullptr);
    }

    // A sale paid its rounded due keeps 0.004 open: the dialog shows nothing due and offers
    // no payment, rather than a preset of 0.00 that its own check refuses.
    void residueBelowACentOffersNoPayment()
    {
        LedgerFixture fx;
        fx.session->settings().load();
        const qint64 sale = LedgerFixture::addDocument("sale", {}, 13.504, 13.5);
        ManagePaymentsDialog dialog(*fx.session, DocumentKind::Sale, LedgerFixture::document("sale", sale), "INV-00001");
        QCOMPARE(dialog.amountField()->value().toDouble(), 0.0);
        QVERIFY(!dialog.submitButton()->isEnabled());
    }
};

QTEST_MAIN(TestManagePaymentsDialog)
#include "tst_ManagePaymentsDialog.moc"
