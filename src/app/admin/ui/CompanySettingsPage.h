#pragma once

#include "app/admin/CompanySettingsForm.h"

#include <QWidget>

class FormInput;
class FormSelect;
class PageSession;
class QLabel;
class QPushButton;
struct RouteLocation;

// "Company Settings": the shop's name and logo, money decimals and currency, and the details
// printed on invoices. Nothing is written before Save.
class CompanySettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit CompanySettingsPage(PageSession &session, QWidget *parent = nullptr);

    CompanySettingsForm &form() { return m_form; }
    // What a chosen file does: scaled into the logo and previewed.
    void chooseLogo(const QString &path);
    void removeLogo();
    void save();
    QLabel *preview() const { return m_preview; }

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

private:
    FormInput *text(const QString &name, const QString &label, QString CompanySettingsForm::*member);
    void showLogo();

    PageSession &m_session;
    CompanySettingsForm m_form;
    FormSelect *m_digits;
    QLabel *m_preview;
    QPushButton *m_remove;
};
