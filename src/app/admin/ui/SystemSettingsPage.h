#pragma once

#include "app/admin/SystemSettingsForm.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class CatalogPreviewView;
class FormField;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class PageSession;
class SettingCard;
class SettingsHeader;
class ShortcutBindingEditor;
struct RouteLocation;

// "System Settings": the feature switches and defaults of the whole shop in ten sections
// chosen from a side navigation (a row above the cards on a small screen), with a search
// over every setting shown. It edits a private copy (SystemSettingsForm) and writes it all
// on Save; a user with only the right to view sees every control disabled.
class SystemSettingsPage : public QWidget
{
    Q_OBJECT
public:
    SystemSettingsPage(PageSession &session, const QString &tab, bool smallScreen, QWidget *parent = nullptr);

    SystemSettingsForm &form() { return m_form; }
    QString currentSection() const { return m_section; }
    bool isReadOnly() const { return m_readOnly; }
    void openSection(const QString &section);
    // Opens the setting's section, clears the search, scrolls its card to the middle and
    // outlines it for a moment.
    void reveal(const QString &section, const QString &cardId);
    SettingCard *card(const QString &cardId);
    QLineEdit *searchBox() const { return m_search; }
    QWidget *navigation() const { return m_nav; }
    QWidget *searchResults() const { return m_results; }
    QScrollArea *sectionArea(const QString &section) const { return m_areas.value(section); }
    ShortcutBindingEditor *shortcutEditor() const { return m_shortcuts; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *taxRatesLink() const { return m_taxLink; }
    CatalogPreviewView *preview() const { return m_preview; }
    int previewRenders() const { return m_previewRenders; }
    // A change of the form from a control: conditional fields follow, the preview waits.
    void formChanged();
    void save();

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildSection(const QString &section);
    void buildSwitches(QVBoxLayout *column, const QString &section);
    // A choice or short field on the card's end side (under the texts on a small screen).
    void placeField(SettingCard *card, FormField *field);
    SettingCard *addCard(QVBoxLayout *column, const QString &key);
    SettingCard *switchCard(const QString &key);
    void buildMap(QVBoxLayout *column);
    void buildProducts(QVBoxLayout *column);
    void buildCatalog(QVBoxLayout *column);
    void buildNumbering(QVBoxLayout *column);
    void buildShortcuts(QVBoxLayout *column);
    void buildBackups(QVBoxLayout *column);
    void showSearch(const QString &text);
    void refreshNavigation();
    void refresh();
    void renderPreview();
    void sizePreview();
    void lock(QWidget *content);

    PageSession &m_session;
    SystemSettingsForm m_form;
    bool m_small;
    bool m_readOnly;
    bool m_branchesOn;
    QString m_section;
    SettingsHeader *m_header = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_taxLink = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_nav = nullptr;
    QWidget *m_results = nullptr;
    QVBoxLayout *m_resultList = nullptr;
    QHash<QString, QPushButton *> m_navButtons;
    QStackedWidget *m_stack = nullptr;
    QHash<QString, QScrollArea *> m_areas;
    QHash<QString, SettingCard *> m_cards;
    QList<std::function<void()>> m_refreshers;
    ShortcutBindingEditor *m_shortcuts = nullptr;
    CatalogPreviewView *m_preview = nullptr;
    QLabel *m_previewHint = nullptr;
    QTimer *m_previewTimer;
    QTimer *m_highlightTimer;
    QPointer<SettingCard> m_highlighted;
    int m_previewRenders = 0;
};
