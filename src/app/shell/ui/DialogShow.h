#pragma once

#include <QDialog>

class QGridLayout;
class QVBoxLayout;

// The read-only view of one record: a grid of label/value pairs under the "Show Record"
// header and a Close button.
//
//   auto *dialog = new DialogShow(t("Show Record"), this);
//   dialog->addRow(t("Name"), row.text("name"));
//   dialog->addWidgetRow(t("Status"), new ActiveState(row.value("is_active")));
//   dialog->open();
class DialogShow : public QDialog
{
    Q_OBJECT

public:
    explicit DialogShow(const QString &title = {}, QWidget *parent = nullptr);
    void addRow(const QString &label, const QString &value);
    void addWidgetRow(const QString &label, QWidget *value);
    // A widget centred above the rows (a record's picture), in the order added.
    void addTopWidget(QWidget *widget);
    int rowCount() const { return m_rows; }

private:
    QVBoxLayout *m_body;
    QGridLayout *m_grid;
    int m_tops = 0;
    int m_rows = 0;
};
