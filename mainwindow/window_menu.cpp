// The window's own menu, opened by a right click on its background or below
// the list's rows: the language of the interface, switched at once and
// remembered, and the window's settings.

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>

#include "app_settings.h"
#include "interface_texts.h"
#include "mainwindow/language_choice.h"
#include "mainwindow/tarnwick_dlg.h"

std::unique_ptr<QMenu> CTarnwickDlg::MakeWindowMenu() {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("windowMenu"));
    QMenu* languages = menu->addMenu(InterfaceText(lang::kMenuLanguage));
    languages->setObjectName(QStringLiteral("languageMenu"));
    auto* group = new QActionGroup(languages);
    for (const LanguageFile& language : AvailableLanguages()) {
        QAction* action = languages->addAction(language.name);
        action->setCheckable(true);
        action->setChecked(language.file == LanguageFileName());
        action->setData(language.file);
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, file = language.file] { UseLanguage(file); });
    }
    languages->setEnabled(!languages->isEmpty());
    menu->addSeparator();
    AddSettingsActions(*menu);
    return menu;
}

void CTarnwickDlg::UseLanguage(const QString& languageFile) {
    if (languageFile == LanguageFileName()) return;
    WriteSetting(kLanguageFile, languageFile);
    SetLanguageFileName(languageFile);
    // Every text the window shows is set again; the progress dialog reads
    // its own each time it opens.
    LoadInterfaceTexts();
    FitControlsToContent();
    KeepPlacesOfRefittedControls();
}

void CTarnwickDlg::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu = MakeWindowMenu();
    menu->exec(event->globalPos());
    event->accept();
}
