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
    // With the line under the title ("View the record details below").
    DialogShow(const QString &title, const QString &subtitle, QWidget *parent);
    void addRow(const QString &label, const QString &value);
    void addWidgetRow(const QString &label, QWidget *value);
    // A widget as wide as the dialog under its label (a table of lines), so it is never
    // squeezed into the value column.
    void addWideRow(const QString &label, QWidget *value);
    // Two label/value pairs a row (a document with many figures and its lines), before the
    // first row is added; one on a phone.
    void setPairsPerRow(int pairs);
    // A widget centred above the rows (a record's picture), in the order added.
    void addTopWidget(QWidget *widget);
    int rowCount() const { return m_rows; }

private:
    void build(const QString &title, const QString &subtitle);
    void placeRow(const QString &label, QWidget *value, Qt::Alignment alignment);

    QVBoxLayout *m_body = nullptr;
    QGridLayout *m_grid = nullptr;
    int m_tops = 0;
    int m_rows = 0;
    int m_pairsPerRow = 1;
    int m_gridRow = 0;
    int m_gridColumn = 0;
};
